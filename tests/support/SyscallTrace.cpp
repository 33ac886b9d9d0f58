#include "tests/support/SyscallTrace.h"

#include <map>
#include <regex>
#include <sstream>

namespace testing_support {
namespace {

struct Entry {
    bool folder = false;
    bool nameKept = false;  // the name is on disk in its parent folder
    bool dataKept = true;   // the content is on disk (a folder's content is its names)
};

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool isBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// The quoted strings and the descriptor paths ("<...>") of a call's arguments, in order.
std::vector<std::string> quotedArguments(const std::string& arguments) {
    std::vector<std::string> found;
    static const std::regex quoted("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(arguments.begin(), arguments.end(), quoted);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

// The path strace shows for the first descriptor argument ("4</a/b>"), or empty.
std::string descriptorPath(const std::string& arguments) {
    static const std::regex descriptor("^\\s*-?[0-9A-Z_]+<([^>]*)>");
    std::smatch match;
    return std::regex_search(arguments, match, descriptor) ? std::string(match[1]) : std::string();
}

class Replay {
public:
    explicit Replay(std::string folder) : watched(withoutTrailingSlash(std::move(folder))) {}

    void call(const std::string& name, const std::string& arguments, const std::string& result) {
        if (result.rfind("-1", 0) == 0 || result.empty())
            return;  // a failed call changes nothing
        const std::vector<std::string> strings = quotedArguments(arguments);
        if (name == "mkdir" || name == "mkdirat") {
            if (!strings.empty())
                made(absolute(arguments, strings.back()), true);
        } else if (name == "openat" || name == "open") {
            static const std::regex opened("<([^>]*)>$");
            std::smatch match;
            if (!std::regex_search(result, match, opened))
                return;
            const std::string path = match[1];
            if (arguments.find("O_CREAT") != std::string::npos && !entries.count(path))
                made(path, false);
            if (arguments.find("O_TRUNC") != std::string::npos && entries.count(path))
                entries[path].dataKept = false;
        } else if (name == "write" || name == "pwrite64" || name == "writev" ||
                   name == "ftruncate") {
            auto found = entries.find(descriptorPath(arguments));
            if (found != entries.end() && !found->second.folder)
                found->second.dataKept = false;
        } else if (name == "fsync" || name == "fdatasync") {
            synced(descriptorPath(arguments));
        } else if (name == "rename" || name == "renameat" || name == "renameat2") {
            if (strings.size() >= 2)
                renamed(withoutTrailingSlash(strings[0]), withoutTrailingSlash(strings[1]));
        } else if (name == "unlink" || name == "unlinkat" || name == "rmdir") {
            if (!strings.empty())
                entries.erase(withoutTrailingSlash(strings.back()));
        }
    }

    DurabilityReport finish() {
        for (const auto& [path, entry] : entries) {
            if (!kept(path))
                report.faults.push_back("at the end, " + path + " could be lost by a power cut");
        }
        return std::move(report);
    }

private:
    // A path given to a call, made absolute against the folder of its descriptor argument.
    std::string absolute(const std::string& arguments, const std::string& path) {
        if (!path.empty() && path[0] == '/')
            return withoutTrailingSlash(path);
        return withoutTrailingSlash(descriptorPath(arguments) + "/" + path);
    }

    void made(const std::string& path, bool folder) {
        if (!isBelow(path, watched))
            return;
        Entry entry;
        entry.folder = folder;
        entries[path] = entry;
    }

    void synced(const std::string& path) {
        auto found = entries.find(path);
        if (found != entries.end())
            found->second.dataKept = true;
        for (auto& [child, entry] : entries) {
            if (parentOf(child) == path)
                entry.nameKept = true;
        }
    }

    // Whether `path` is on disk whole: its content, its name and the names of every folder
    // above it that the trace made.
    bool kept(const std::string& path) const {
        for (std::string at = path; isBelow(at, watched); at = parentOf(at)) {
            auto found = entries.find(at);
            if (found == entries.end())
                continue;
            if (!found->second.nameKept || (at == path && !found->second.dataKept))
                return false;
        }
        return true;
    }

    void renamed(const std::string& from, const std::string& to) {
        if (!isBelow(to, watched))
            return;
        report.renames.push_back(from + " -> " + to);
        auto found = entries.find(from);
        if (found == entries.end())
            return;
        // What takes the new name must be on disk before it does: a file's content, and a
        // folder's names with everything in it.
        if (!found->second.dataKept)
            report.faults.push_back("renamed " + from + " to " + to + " before syncing it");
        std::map<std::string, Entry> moved;
        for (auto it = entries.begin(); it != entries.end();) {
            if (isBelow(it->first, from)) {
                if (!kept(it->first))
                    report.faults.push_back("renamed " + from + " to " + to + " before " +
                                            it->first + " was on disk");
                moved[to + it->first.substr(from.size())] = it->second;
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
        Entry entry = found->second;
        entries.erase(from);
        entry.nameKept = false;  // the new name waits for a sync of its folder
        entries[to] = entry;
        for (auto& [path, child] : moved) entries[path] = child;
    }

    std::string watched;
    std::map<std::string, Entry> entries;
    DurabilityReport report;
};

}  // namespace

std::string durabilityTraceCommand(const std::string& traceFile) {
    return "strace -f -qq -yy -s 256 -o " + traceFile +
           " -e trace=open,openat,write,pwrite64,writev,ftruncate,fsync,fdatasync,rename,"
           "renameat,renameat2,mkdir,mkdirat,unlink,unlinkat,rmdir ";
}

DurabilityReport checkDurability(const std::string& traceText, const std::string& folder) {
    Replay replay(folder);
    // "PID name(arguments) = result", with calls of several threads cut into an unfinished
    // start and a resumed end.
    static const std::regex call("^(\\d+)\\s+([a-z0-9_]+)\\((.*)\\)\\s+=\\s+(.*)$");
    static const std::regex unfinished("^(\\d+)\\s+(.*) <unfinished \\.\\.\\.>$");
    static const std::regex resumed("^(\\d+)\\s+<\\.\\.\\. [a-z0-9_]+ resumed>(.*)$");
    std::map<std::string, std::string> started;
    std::istringstream lines(traceText);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, unfinished)) {
            started[match[1]] = match[2];
            continue;
        }
        if (std::regex_match(line, match, resumed)) {
            // The match points into `line`: its parts are copied before `line` is replaced.
            const std::string process = match[1];
            const std::string rest = match[2];
            line = process + " " + started[process] + rest;
            started.erase(process);
        }
        if (std::regex_match(line, match, call))
            replay.call(match[2], match[3], match[4]);
    }
    return replay.finish();
}

}  // namespace testing_support

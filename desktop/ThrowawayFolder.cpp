/*
 * Creates a uniquely named folder and deletes it with its contents on destruction. An empty path
 * marks failure, and the destructor then removes nothing.
 */
#include "desktop/ThrowawayFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/base/Log.h"

ThrowawayFolder::ThrowawayFolder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data())) {
        folder = std::string(name.data()) + "/";
    } else {
        ENGINE_LOG_ERROR("demo", "cannot make a folder like \"%s\"", pattern.c_str());
    }
}

ThrowawayFolder::~ThrowawayFolder() {
    if (folder.empty())
        return;
    std::error_code failure;
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    std::filesystem::remove_all(folder, failure);
    if (failure)
        ENGINE_LOG_WARN("demo", "cannot remove \"%s\": %s", folder.c_str(),
                        failure.message().c_str());
}

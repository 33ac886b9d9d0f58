#pragma once
// What a loader could not read from one file, gathered so that a damaged file gives one clear
// log line (the first problem and how many more) instead of one per bad element; the others
// follow at debug level, so that a developer can see every one.

#include <string>
#include <utility>
#include <vector>

class LoadProblems {
public:
    explicit LoadProblems(std::string fileName) : file(std::move(fileName)) {}

    void add(const std::string& what);
    bool empty() const { return count == 0; }
    // One warning under the "data" tag: "<file>: <first problem> (and N more problems, listed
    // at debug level); <consequence>", then one debug line per further problem (the first
    // kMaxListed of them).
    void log(const char* consequence) const;

    static constexpr int kMaxListed = 50;

private:
    std::string file;
    std::string first;
    std::vector<std::string> more;  // after the first, up to kMaxListed
    int count = 0;
};

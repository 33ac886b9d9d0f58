#pragma once
// What a loader could not read from one file, gathered so that a damaged file gives one clear
// log line (the first problem and how many more) instead of one per bad element.

#include <string>
#include <utility>

class LoadProblems {
public:
    explicit LoadProblems(std::string fileName) : file(std::move(fileName)) {}

    void add(const std::string& what);
    bool empty() const { return count == 0; }
    // One warning under the "data" tag: "<file>: <first problem> (and N more); <consequence>".
    void log(const char* consequence) const;

private:
    std::string file;
    std::string first;
    int count = 0;
};

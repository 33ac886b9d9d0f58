#pragma once
// A fresh temporary folder for one test, removed with everything in it when the test ends.

#include <string>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's path, ending with '/'.
    const std::string& path() const { return folder; }
    // Writes `text` to `name` inside the folder; returns the full path.
    std::string write(const std::string& name, const std::string& text) const;
    // Reads a file of the folder; empty when it does not exist.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string folder;
};

}  // namespace testing_support

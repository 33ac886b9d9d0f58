/*
 * Creates a uniquely named folder under the system's temporary directory, resolves the names given
 * to its methods against that path, and deletes the whole tree on destruction.
 */
#include "tests/support/TempDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jigsaw-test-XXXXXX").string();
    // mkdtemp fills in the trailing X characters in place, so it needs the string's own writable
    // buffer.
    const char* made = ::mkdtemp(pattern.data());
    folder = std::string(made ? made : pattern.c_str()) + "/";
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which matters inside a
    // destructor.
    std::filesystem::remove_all(folder, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    std::string full = folder + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << text;
    return full;
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(folder + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::exists(const std::string& name) const {
    struct stat info {};
    return ::stat((folder + name).c_str(), &info) == 0;
}

}  // namespace testing_support

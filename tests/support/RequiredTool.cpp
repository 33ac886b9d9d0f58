/*
 * Asks the shell whether a program is installed and words the line shown when it is not.
 */
#include "tests/support/RequiredTool.h"

#include <cstdlib>

namespace testing_support {

bool haveTool(const std::string& command) {
    // The name is put between single quotes, so it must not contain one itself; the probe's output
    // is discarded and only its exit status counts.
    const std::string probe = "command -v '" + command + "' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && (std::string(ci) == "true" || std::string(ci) == "1");
}

std::string missingToolLine(const std::string& command, const std::string& package) {
    if (haveTool(command))
        return "";
    return command + " is missing: install the package " + package +
           " (bash tools/deps.sh test installs every tool the tests use)";
}

}  // namespace testing_support

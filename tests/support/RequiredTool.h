#pragma once
// Tests that need a program of the system (Xvfb, ImageMagick, the desktop file validators) say
// so with REQUIRE_TOOL. On a developer's machine a missing one skips the test with the package
// to install; under CI (CI=true, as CI services set it) it fails the test, so that a machine
// set up without it can never pass by checking less. `tools/deps.sh test` installs them all.

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

// Whether the shell finds `command`.
bool haveTool(const std::string& command);
// Whether the tests run under CI (the CI variable set to true, as CI services do).
bool underCi();
// Empty when `command` is there, else the line saying which package brings it.
std::string missingToolLine(const std::string& command, const std::string& package);

}  // namespace testing_support

// Ends the test here when `command` is missing: skipped outside CI, failed under CI, with one
// line naming the Debian `package` that brings it.
#define REQUIRE_TOOL(command, package)                                                          \
    do {                                                                                        \
        const std::string requireToolLine = testing_support::missingToolLine(command, package); \
        if (!requireToolLine.empty()) {                                                         \
            if (testing_support::underCi())                                                     \
                FAIL() << requireToolLine;                                                      \
            GTEST_SKIP() << requireToolLine;                                                    \
        }                                                                                       \
    } while (false)

// The real binary's --credits: who made the pictures and under which licences, from the content's
// CREDITS file, and a clear failure where that file says nothing of them.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/Processes.h"
#include "tests/support/TempDir.h"

namespace {

const std::string binary = JIGSAW_BINARY;

}  // namespace

TEST(Credits, ListThePhotographsAuthorsAndLicencesOrSayWhyNot) {
    e2e::CommandResult r = e2e::run(binary + " --credits");
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char* expected : {"pictures/wilds/03.jpg", "Timothy Schellhase", "Jens Ansorg",
                                 "GPL-2+", "GNU General Public"}) {
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
    }
    // The font's licence is not a picture's.
    EXPECT_EQ(r.output.find("Bitstream"), std::string::npos) << r.output;

    testing_support::TempDir content;
    content.write("CREDITS", "Jigsaw content\n==============\nNothing here.\n");
    r = e2e::run(binary + " --content " + content.path() + " --credits");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no credits for the photographs"), std::string::npos) << r.output;
}

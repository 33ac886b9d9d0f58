// The command line: every option lands in its own field, and --help lists what the parser takes.

#include <gtest/gtest.h>

#include <sstream>

#include "desktop/HostOptions.h"

namespace {

// Calls parseHostOptions with argument lists that leave out the program name, and checks both of
// its results: the returned options, empty on refusal, and the error string that then holds the
// reason. The last test joins the parser to hostUsage by passing it the option names read out of
// the help text.
TEST(HostOptions, EveryOptionSetsItsField) {
    std::string error;
    // One call takes all the options, so a value stored in the wrong field shows up. The seed is
    // the largest 32-bit unsigned number, which a signed 32-bit parse could not hold.
    const std::optional<HostOptions> parsed = parseHostOptions(
        {"--content",    "c",     "--data-dir",     "d",  "--offscreen", "--demo",
         "--screenshot", "s.png", "--frames",       "12", "--play",      "p.jpg",
         "--level",      "2",     "--add-pictures", "a",  "--name",      "n",
         "--open",       "menu",  "--list",         "-h", "--seed",      "4294967295",
         "--no-effects"},
        error);
    ASSERT_TRUE(parsed) << error;
    const HostOptions& o = *parsed;
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.dataDir, "d");
    EXPECT_TRUE(o.offscreen);
    EXPECT_TRUE(o.demo);
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.frames, 12u);
    EXPECT_EQ(o.playPicture, "p.jpg");
    EXPECT_EQ(o.playLevel, 2);
    EXPECT_EQ(o.addPictures, "a");
    EXPECT_EQ(o.packageName, "n");
    EXPECT_EQ(o.openScreen, "menu");
    EXPECT_TRUE(o.list);
    EXPECT_TRUE(o.help);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_TRUE(o.noEffects);

    // An empty command line is valid: it gives options with their defaults, not a refusal.
    const std::optional<HostOptions> none = parseHostOptions({}, error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->offscreen || none->help || none->seed);
}

// The parser must read a number to its end, so "12x" is refused rather than taken as 12.
// --offscreen takes no value, so the "menu" after it is read as an option of its own.
TEST(HostOptions, BadValuesAreRefusedWithTheReason) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--level", "3"}, "--level needs 0, 1 or 2, not \"3\""},
        {{"--frames", "0"}, "--frames needs a whole number of at least 1, not \"0\""},
        {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295, not \"-1\""},
        {{"--seed", "12x"}, "--seed needs a whole number from 0 to 4294967295, not \"12x\""},
        {{"--open"}, "--open needs a value"},
        {{"--offscreen", "menu"}, "unknown option \"menu\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error;
        EXPECT_FALSE(parseHostOptions(c.args, error));
        EXPECT_EQ(error, c.error);
    }
}

// Each option line of --help ("  --name VALUE  text") names an option the parser takes, with a
// value exactly when the help shows one.
TEST(HostOptions, HelpListsWhatTheParserTakes) {
    std::istringstream lines(hostUsage());
    std::string line;
    int options = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("  --", 0) != 0)
            continue;
        std::istringstream words(line);
        std::string name, next;
        words >> name >> next;
        // The second word counts as a value only if it is all capitals: "--level N" shows one,
        // "--demo runs" does not. A flag's description therefore must not start with a word in
        // capitals.
        const bool shownWithValue =
            !next.empty() &&
            next.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
        SCOPED_TRACE(line);
        std::string error;
        if (shownWithValue) {
            // "1" fits the numeric limits of --level, --frames and --seed and also serves as plain
            // text, so one value does for all options.
            EXPECT_TRUE(parseHostOptions({name, "1"}, error)) << error;
            EXPECT_FALSE(parseHostOptions({name}, error));
            EXPECT_EQ(error, name + " needs a value");
        } else {
            EXPECT_TRUE(parseHostOptions({name}, error)) << error;
        }
        ++options;
    }
    EXPECT_GT(options, 0);  // the option lines were found at all
}

}  // namespace

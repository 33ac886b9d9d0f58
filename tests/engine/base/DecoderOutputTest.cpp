// What third-party code prints while a decoder's output is captured goes to the log, not the
// terminal; the log's own lines written meanwhile (by any thread) still reach the terminal.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/DecoderOutput.h"
#include "engine/base/Log.h"

using namespace engine;

TEST(DecoderOutputTest, ThirdPartyLinesAreCapturedAndTheLogsOwnStillReachTheTerminal) {
    std::vector<std::string> captured;
    const int handle =
        addLogHook([&](LogLevel level, const std::string& tag, const std::string& text) {
            if (level == LogLevel::Debug && tag == "test")
                captured.push_back(text);
        });
    testing::internal::CaptureStderr();
    {
        DecoderOutput capture("test");
        std::fprintf(stderr, "library warning: one\nlibrary warning: two\n");
        ENGINE_LOG_WARN("test", "the log's own line");
    }
    std::fprintf(stderr, "after the capture\n");
    const std::string terminal = testing::internal::GetCapturedStderr();
    removeLogHook(handle);
    EXPECT_EQ(captured, (std::vector<std::string>{"decoder said: library warning: one",
                                                  "decoder said: library warning: two"}));
    EXPECT_NE(terminal.find("W/test: the log's own line"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("after the capture"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("library warning"), std::string::npos) << terminal;
}

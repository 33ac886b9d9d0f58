#pragma once
// Keeps what a third-party decoder prints on its own (libpng and libjpeg write warnings straight
// to the standard error stream) out of the player's terminal: while a DecoderOutput lives, the
// stream goes to a temporary file, and what was written there comes back when it ends, as debug
// log lines under `tag`, or into `lines` for a decode on a thread of its own (whose lines the
// thread that waits for it logs: the log is the main thread's). One capture at a time: a second
// one, on another thread, waits for the first to end. The log's own lines still reach the
// terminal meanwhile; what third-party code on another thread writes meanwhile lands in the
// capture.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class DecoderOutput {
public:
    explicit DecoderOutput(std::string tag, std::vector<std::string>* lines = nullptr);
    ~DecoderOutput();
    DecoderOutput(const DecoderOutput&) = delete;
    DecoderOutput& operator=(const DecoderOutput&) = delete;

    // Logs `lines` (from a capture on another thread) as debug lines under `tag`.
    static void log(const std::string& tag, const std::vector<std::string>& lines);

private:
    struct Turn;
    std::unique_ptr<Turn> turn;
    std::string tag;
    std::vector<std::string>* lines = nullptr;
    int savedStream = -1;
    int captured = -1;
};

}  // namespace engine

#pragma once
// Keeps what a third-party decoder prints on its own (libpng and libjpeg write warnings straight
// to the standard error stream) out of the player's terminal: while a DecoderOutput lives, the
// stream goes to a temporary file, and what was written there comes back as debug log lines
// under `tag` when it ends. Decoders on several threads share one capture: it lasts from the
// first one's start to the last one's end, whose tag the lines get. The log's own lines still
// reach the terminal meanwhile; what third-party code writes meanwhile lands in the capture.

#include <string>

namespace engine {

class DecoderOutput {
public:
    explicit DecoderOutput(std::string tag);
    ~DecoderOutput();
    DecoderOutput(const DecoderOutput&) = delete;
    DecoderOutput& operator=(const DecoderOutput&) = delete;

private:
    std::string tag;
};

}  // namespace engine

#include "engine/base/DecoderOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/base/Log.h"

namespace engine {

// Held for the life of a capture, so that two captures never swap the stream under each other.
struct DecoderOutput::Turn {
    static std::mutex& mutex() {
        static std::mutex captures;
        return captures;
    }
    std::lock_guard<std::mutex> lock{mutex()};
};

DecoderOutput::DecoderOutput(std::string tagIn, std::vector<std::string>* linesOut)
    : turn(std::make_unique<Turn>()), tag(std::move(tagIn)), lines(linesOut) {
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/decoder-XXXXXX";
    captured = ::mkstemp(pattern.data());
    if (captured < 0)
        return;  // the decoder's lines stay where they were going
    ::unlink(pattern.c_str());
    std::fflush(stderr);
    savedStream = ::dup(STDERR_FILENO);
    if (savedStream < 0 || ::dup2(captured, STDERR_FILENO) < 0) {
        if (savedStream >= 0)
            ::close(savedStream);
        ::close(captured);
        savedStream = captured = -1;
        return;
    }
    setLogStream(savedStream);
}

DecoderOutput::~DecoderOutput() {
    if (captured < 0)
        return;
    std::fflush(stderr);
    ::dup2(savedStream, STDERR_FILENO);
    setLogStream(STDERR_FILENO);
    ::close(savedStream);
    std::string text;
    char buffer[4096];
    ssize_t got;
    ::lseek(captured, 0, SEEK_SET);
    while ((got = ::read(captured, buffer, sizeof buffer)) > 0 && text.size() < 65536)
        text.append(buffer, static_cast<size_t>(got));
    ::close(captured);
    std::vector<std::string> said;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            said.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines)
        lines->insert(lines->end(), said.begin(), said.end());
    else
        log(tag, said);
}

void DecoderOutput::log(const std::string& tag, const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        ENGINE_LOG_DEBUG(tag.c_str(), "decoder said: %s", line.c_str());
}

}  // namespace engine

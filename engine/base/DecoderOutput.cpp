/*
 * Redirects file descriptor 2 to a temporary file and replays its contents through the log. The
 * constructor and destructor meet in one process-wide Capture, whose mutex guards the user count
 * and both descriptors. The first user swaps the stream, and the last restores it, reads the file
 * back and logs it line by line.
 */
#include "engine/base/DecoderOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "engine/base/Log.h"

namespace engine {
namespace {

// One capture for all the decoders that run at once: the first to start sends the stream to the
// file, the last to end puts it back.
struct Capture {
    std::mutex mutex;
    int users = 0;
    int savedStream = -1;
    int file = -1;
};

Capture& capture() {
    static Capture shared;
    return shared;
}

}  // namespace

DecoderOutput::DecoderOutput(std::string tagIn) : tag(std::move(tagIn)) {
    Capture& c = capture();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Counted even if the setup below fails, so that each destructor's decrement has its match.
    if (c.users++ > 0)
        return;
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = std::string(folder && *folder ? folder : "/tmp") + "/decoder-XXXXXX";
    c.file = ::mkstemp(pattern.data());
    if (c.file < 0)
        return;  // the decoder's lines stay where they were going
    ::unlink(pattern.c_str());
    // Text already buffered must go to the old destination before the descriptor changes.
    std::fflush(stderr);
    c.savedStream = ::dup(STDERR_FILENO);
    if (c.savedStream < 0 || ::dup2(c.file, STDERR_FILENO) < 0) {
        if (c.savedStream >= 0)
            ::close(c.savedStream);
        ::close(c.file);
        c.savedStream = c.file = -1;
        return;
    }
    setLogStream(c.savedStream);
}

DecoderOutput::~DecoderOutput() {
    std::string text;
    {
        Capture& c = capture();
        std::lock_guard<std::mutex> lock(c.mutex);
        // A negative file means the redirection never took effect, so there is nothing to restore.
        if (--c.users > 0 || c.file < 0)
            return;
        std::fflush(stderr);
        ::dup2(c.savedStream, STDERR_FILENO);
        // The log must leave savedStream before it is closed.
        setLogStream(STDERR_FILENO);
        ::close(c.savedStream);
        char buffer[4096];
        ssize_t got;
        ::lseek(c.file, 0, SEEK_SET);
        while ((got = ::read(c.file, buffer, sizeof buffer)) > 0 && text.size() < 65536)
            text.append(buffer, static_cast<size_t>(got));
        ::close(c.file);
        c.savedStream = c.file = -1;
    }
    // Runs after the capture lock is dropped, so log hooks are not called under it. Blank lines
    // are skipped: "a\n\nb" logs "a" and "b".
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            ENGINE_LOG_DEBUG(tag.c_str(), "decoder said: %s",
                             text.substr(start, end - start).c_str());
        }
        start = end + 1;
    }
}

}  // namespace engine

#include "engine/base/Log.h"

#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace engine {
namespace {

// Pictures are decoded on worker threads, which log too: one line at a time.
std::recursive_mutex& logMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

LogHook& hookSlot() {
    static LogHook hook;
    return hook;
}

std::map<int, LogHook>& extraHooks() {
    static std::map<int, LogHook> hooks;
    return hooks;
}

// A player sees warnings and errors only; JIGSAW_LOG=info or debug shows more (error: less).
LogLevel initialLevel() {
    const char* env = std::getenv("JIGSAW_LOG");
    if (env && std::strcmp(env, "debug") == 0)
        return LogLevel::Debug;
    if (env && std::strcmp(env, "info") == 0)
        return LogLevel::Info;
    if (env && std::strcmp(env, "error") == 0)
        return LogLevel::Error;
    return LogLevel::Warning;
}

std::atomic<int>& streamSlot() {
    static std::atomic<int> stream{STDERR_FILENO};
    return stream;
}

LogLevel& levelSlot() {
    static LogLevel level = initialLevel();
    return level;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

}  // namespace

void log(LogLevel level, const char* tag, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    if (hookSlot())
        hookSlot()(level, tag, text);
    for (const auto& [handle, hook] : extraHooks()) hook(level, tag, text);
    if (level < levelSlot())
        return;
    // To the terminal even while a decoder's output is captured (see DecoderOutput).
    char line[sizeof text + 128];
    const int length = std::snprintf(line, sizeof line, "%s/%s: %s\n", levelName(level), tag, text);
    if (length <= 0)
        return;
    size_t size = static_cast<size_t>(length);
    if (size >= sizeof line) {
        size = sizeof line - 1;
        line[size - 1] = '\n';
    }
    std::fflush(stderr);
    (void)!::write(streamSlot().load(), line, size);
}

void setLogHook(LogHook hook) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    hookSlot() = std::move(hook);
}

int addLogHook(LogHook hook) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    static int lastHandle = 0;
    extraHooks()[++lastHandle] = std::move(hook);
    return lastHandle;
}

void removeLogHook(int handle) {
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    extraHooks().erase(handle);
}

void setLogLevel(LogLevel level) {
    levelSlot() = level;
}

void setLogStream(int descriptor) {
    // Not while a line is being written to the stream that is about to be closed.
    std::lock_guard<std::recursive_mutex> lock(logMutex());
    streamSlot().store(descriptor);
}

}  // namespace engine

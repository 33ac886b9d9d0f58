#pragma once
// The engine's log: one line per event, with a level and a subsystem tag
// ("audio: cannot open device ..."). Tests can capture the lines.

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

// Writes one line to stderr (and to the capture hook, if set).
void log(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#define ENGINE_LOG_DEBUG(tag, ...) ::engine::log(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define ENGINE_LOG_INFO(tag, ...) ::engine::log(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ENGINE_LOG_WARN(tag, ...) ::engine::log(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define ENGINE_LOG_ERROR(tag, ...) ::engine::log(::engine::LogLevel::Error, tag, __VA_ARGS__)

using LogHook = std::function<void(LogLevel, const std::string& tag, const std::string& text)>;
// Installs a hook that sees every line (an empty function removes it).
void setLogHook(LogHook hook);
// Adds a further hook beside the one of setLogHook, for a watcher that must not be replaced by
// it (the test fixture's check for error lines); returns the handle that removes it.
int addLogHook(LogHook hook);
void removeLogHook(int handle);
// Lines below this level are dropped (Warning by default; JIGSAW_LOG=error|warning|info|debug
// sets it).
void setLogLevel(LogLevel level);
// The file descriptor the lines are written to: the standard error stream, or, while a
// DecoderOutput has that stream captured, the one it was going to.
void setLogStream(int descriptor);

}  // namespace engine

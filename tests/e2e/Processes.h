#pragma once
// For the tests that run the real binary: shell commands with their output, stopping a child
// process, and a private X server.

#include <sys/types.h>

#include <string>

namespace e2e {

struct CommandResult {
    int status = -1;
    std::string output;
};

// Runs a shell command and collects its exit status and combined output.
CommandResult run(const std::string& command);
// Whether the shell finds `name`.
bool haveCommand(const char* name);
// Sends SIGTERM to a child and waits for it.
void stopProcess(pid_t pid);

// An Xvfb server (1024 x 1024) on a free display of its own for the life of the object; the
// display name is empty when the server could not start.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return name; }

private:
    std::string name;
    pid_t pid = -1;
};

}  // namespace e2e

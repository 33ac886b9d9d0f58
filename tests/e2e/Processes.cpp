#include "tests/e2e/Processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

namespace e2e {

CommandResult run(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer{};
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), got);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool haveCommand(const char* name) {
    return run(std::string("command -v ") + name + " >/dev/null").status == 0;
}

void stopProcess(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

XvfbServer::XvfbServer(int base, int spread)
    : name(":" + std::to_string(base + getpid() % spread)) {
    pid = fork();
    if (pid == 0) {
        execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // Time for the server to take connections.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
}

XvfbServer::~XvfbServer() {
    if (pid > 0)
        stopProcess(pid);
}

}  // namespace e2e

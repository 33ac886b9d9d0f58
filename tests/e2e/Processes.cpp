#include "tests/e2e/Processes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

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

void stopProcess(pid_t pid) {
    kill(pid, SIGTERM);
    // A child that does not end on SIGTERM (a server caught while starting, on a loaded machine)
    // is killed after 5 s, so that no test waits for it for ever.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) != 0)
            return;
        usleep(50 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

namespace {

// Children start with no signal blocked, whatever the test's threads had blocked.
void unblockSignals() {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

pid_t startInWindow(const std::string& binary, const std::vector<std::string>& args,
                    const std::string& display, const std::string& logPath) {
    pid_t pid = fork();
    if (pid == 0) {
        unblockSignals();
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("JIGSAW_LOG", "info", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

bool GameWindow::find(const std::string& displayName, std::string& error) {
    display = displayName;
    const std::string env = "env DISPLAY=" + display + " ";
    CommandResult found = run(env + "xdotool search --sync --name Jigsaw");
    if (found.status != 0) {
        error = "no window: " + found.output;
        return false;
    }
    id = found.output.substr(0, found.output.find('\n'));
    CommandResult geometry = run(env + "xdotool getwindowgeometry " + id);
    const size_t at = geometry.output.find("Geometry: ");
    if (at == std::string::npos ||
        std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &width, &height) != 2) {
        error = "no window size: " + geometry.output;
        return false;
    }
    return true;
}

std::string GameWindow::pixel(engine::Vec2 p) const {
    long x = std::lround(p.x * static_cast<float>(width) / 720.0f);
    long y = std::lround((1280.0f - p.y) * static_cast<float>(height) / 1280.0f);
    return std::to_string(x) + " " + std::to_string(y);
}

CommandResult GameWindow::drag(engine::Vec2 from, engine::Vec2 to, int steps) const {
    std::string command = "env DISPLAY=" + display + " xdotool mousemove --window " + id + " " +
                          pixel(from) + " sleep 0.1 mousedown 1 sleep 0.1";
    for (int step = 1; step <= steps; ++step) {
        engine::Vec2 p =
            from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps));
        command += " mousemove --window " + id + " " + pixel(p) + " sleep 0.05";
    }
    return run(command + " sleep 0.1 mouseup 1 sleep 0.2");
}

CommandResult GameWindow::click(engine::Vec2 point) const {
    return run("env DISPLAY=" + display + " xdotool mousemove --window " + id + " " + pixel(point) +
               " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1 sleep 0.2");
}

CommandResult GameWindow::capture(const std::string& path) const {
    return run("env DISPLAY=" + display + " import -window " + id + " " + path);
}

XvfbServer::XvfbServer(int width, int height) {
    // Xvfb picks a free display itself and writes its number to the pipe once it takes
    // connections, so servers of test binaries running side by side never meet.
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid = fork();
    if (pid == 0) {
        unblockSignals();
        close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    char c;
    while (read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    if (!number.empty())
        name = ":" + number;
}

XvfbServer::~XvfbServer() {
    if (pid > 0)
        stopProcess(pid);
}

}  // namespace e2e

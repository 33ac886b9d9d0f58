#include "tests/e2e/Processes.h"

#include <SDL.h>
#include <SDL_image.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <poll.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

std::string describeProcess(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        if (WIFEXITED(status))
            return "ended with status " + std::to_string(WEXITSTATUS(status));
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    std::string state = "?", waiting = "?";
    std::ifstream statusFile("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(statusFile, line);) {
        if (line.rfind("State:", 0) == 0)
            state = line.substr(line.find_first_not_of(" \t", 6));
    }
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::getline(wchan, waiting);
    return "running, state " + state + ", waiting in " + waiting;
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
                    const std::string& display, const std::string& logPath,
                    const std::string& logLevel) {
    pid_t pid = fork();
    if (pid == 0) {
        unblockSignals();
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        setenv("DISPLAY", display.c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("JIGSAW_LOG", logLevel.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(binary.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

size_t countOf(const std::string& in, const std::string& text) {
    size_t count = 0;
    for (size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++count;
    return count;
}

bool GameWindow::find(const std::string& displayName, std::string& error) {
    display = displayName;
    // xdotool's search reads the properties of every window, and gives up on a BadWindow error
    // when one goes away meanwhile (a game starting makes and drops windows): searched again.
    constexpr double kWindowWait = 60;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kWindowWait);
    for (;;) {
        CommandResult found = run(xdotool(display, kWindowWait) + "search --sync --name Jigsaw");
        CommandResult geometry;
        if (found.status == 0) {
            id = found.output.substr(0, found.output.find('\n'));
            geometry = run(xdotool(display) + "getwindowgeometry " + id);
            const size_t at = geometry.output.find("Geometry: ");
            if (at != std::string::npos &&
                std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &width, &height) == 2)
                return true;
        }
        const std::string& said = found.status == 0 ? geometry.output : found.output;
        if (said.find("BadWindow") == std::string::npos ||
            std::chrono::steady_clock::now() >= deadline) {
            error = (found.status == 0     ? "no window size: "
                     : found.status == 124 ? "no window within 60 s"
                                           : "no window: ") +
                    said;
            return false;
        }
        usleep(100 * 1000);
    }
}

std::string GameWindow::pixel(engine::Vec2 p) const {
    long x = std::lround(p.x * static_cast<float>(width) / 720.0f);
    long y = std::lround((1280.0f - p.y) * static_cast<float>(height) / 1280.0f);
    return std::to_string(x) + " " + std::to_string(y);
}

CommandResult GameWindow::drag(engine::Vec2 from, engine::Vec2 to, int steps) const {
    std::string command = xdotool(display) + "mousemove --window " + id + " " + pixel(from) +
                          " sleep 0.1 mousedown 1 sleep 0.1";
    for (int step = 1; step <= steps; ++step) {
        engine::Vec2 p =
            from + (to - from) * (static_cast<float>(step) / static_cast<float>(steps));
        command += " mousemove --window " + id + " " + pixel(p) + " sleep 0.05";
    }
    return run(command + " sleep 0.1 mouseup 1 sleep 0.2");
}

CommandResult GameWindow::click(engine::Vec2 point) const {
    return run(xdotool(display) + "mousemove --window " + id + " " + pixel(point) +
               " sleep 0.1 mousedown 1 sleep 0.1 mouseup 1 sleep 0.2");
}

CommandResult GameWindow::capture(const std::string& path) const {
    return run("env DISPLAY=" + display + " import -window " + id + " " + path);
}

std::string xdotool(const std::string& display, double seconds) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return "env DISPLAY=" + display + " timeout " + limit + " xdotool ";
}

namespace {

// Reads one line from `fd` within `seconds`; false when none came (the writer gone or late).
bool readLineWithin(int fd, double seconds, std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char c;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return false;
        if (read(fd, &c, 1) != 1)
            return false;
        if (c == '\n')
            return true;
        line += c;
    }
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool waitForText(const std::string& path, const std::string& text, size_t times, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (countOf(readFile(path), text) < times) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        usleep(50 * 1000);
    }
    return true;
}

namespace {

// The pixels of a picture file as RGBA rows; empty when it cannot be read.
std::vector<uint8_t> picturePixels(const std::string& path, int& width, int& height) {
    std::vector<uint8_t> pixels;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return pixels;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return pixels;
    width = rgba->w;
    height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        pixels.insert(pixels.end(), row, row + rgba->w * 4);
    }
    SDL_FreeSurface(rgba);
    return pixels;
}

}  // namespace

namespace {

// Whether two captures of one size show the same thing: fewer than 1 pixel in 400 differs. The
// puzzle's clock ticks every second, and on a loaded machine two captures may be a second apart;
// anything that moves (a piece, a page, a panel) changes far more.
bool nearlySame(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty())
        return false;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2])
            ++differing;
    }
    return differing * 400 < a.size() / 4;
}

}  // namespace

bool samePicture(const std::string& a, const std::string& b) {
    int widthA = 0, heightA = 0, widthB = 0, heightB = 0;
    const std::vector<uint8_t> first = picturePixels(a, widthA, heightA);
    const std::vector<uint8_t> second = picturePixels(b, widthB, heightB);
    return !first.empty() && first == second && widthA == widthB && heightA == heightB;
}

bool GameWindow::captureStill(const std::string& path, std::string& error, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::vector<uint8_t> previous;
    int previousWidth = 0, previousHeight = 0;
    int captures = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        CommandResult captured = capture(path);
        if (captured.status != 0) {
            error = "cannot capture the window: " + captured.output;
            return false;
        }
        ++captures;
        int width = 0, height = 0;
        std::vector<uint8_t> pixels = picturePixels(path, width, height);
        if (pixels.empty()) {
            error = "cannot read the capture " + path + ": " + IMG_GetError();
            return false;
        }
        if (width == previousWidth && height == previousHeight && nearlySame(pixels, previous))
            return true;
        previous = std::move(pixels);
        previousWidth = width;
        previousHeight = height;
        // About two frames apart, so that a frame on its way has time to land.
        usleep(40 * 1000);
    }
    error = "the window never stood still in " + std::to_string(captures) + " captures";
    return false;
}

XvfbServer::XvfbServer(int width, int height) {
    char folder[] = "/tmp/jigsaw-xvfb-XXXXXX";
    if (!mkdtemp(folder)) {
        why = "no temporary folder for the Xvfb log";
        return;
    }
    logPath = std::string(folder) + "/xvfb.log";
    // A second server when the first cannot be used: Xvfb may pick a display whose sockets
    // another X server of the machine (another container, another user's lock folder) holds.
    std::string first;
    if (start(width, height))
        return;
    first = why;
    if (!start(width, height))
        why = "first server: " + first + "\nsecond server: " + why;
}

bool XvfbServer::start(int width, int height) {
    int ready[2];
    if (pipe(ready) != 0) {
        why = "no pipe";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid = fork();
    if (pid == 0) {
        unblockSignals();
        close(ready[0]);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        const std::string fd = std::to_string(ready[1]);
        // -noreset: by default the server resets when its last client leaves, and a game
        // started right after the previous one ended (one server, several games) finds no
        // display to connect to for that moment.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::string number;
    const bool told = readLineWithin(ready[0], 30, number);
    close(ready[0]);
    if (!told || number.empty()) {
        why = "Xvfb named no display within 30 s:\n" + readFile(logPath);
        stop();
        return false;
    }
    // The server took the display: a client connects to it as the game will.
    const std::string display = ":" + number;
    CommandResult probe = run(xdotool(display, 10) + "getdisplaygeometry");
    if (probe.status != 0) {
        why = "Xvfb named display " + display + " but a client could not connect to it (" +
              probe.output + "); Xvfb said:\n" + readFile(logPath);
        stop();
        return false;
    }
    name = display;
    return true;
}

void XvfbServer::stop() {
    if (pid > 0)
        stopProcess(pid);
    pid = -1;
}

XvfbServer::~XvfbServer() {
    stop();
    if (!logPath.empty()) {
        unlink(logPath.c_str());
        rmdir(logPath.substr(0, logPath.rfind('/')).c_str());
    }
}

}  // namespace e2e

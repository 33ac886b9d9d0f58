#pragma once
// The base of the game's application object: the platform asks it for the GL context attributes,
// calls it at launch, and when the app goes to the background and comes back. `run` drives the
// frame loop until the game ends.

#include <cstdint>

#include <string>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object, or null before it exists.
    static Application* getInstance();

    // Asked before the window exists; sets the GL context attributes with
    // Window::setContextSettings.
    virtual void chooseContextSettings() {}
    // Sets up the window and the first scene; false aborts the run.
    virtual bool onLaunched() = 0;
    virtual void onBackground() {}
    virtual void onForeground() {}

    // Options of the host: quit after this many frames (0 = no limit), write a screenshot of the
    // last frame, a hook run before every frame (the demo player uses it).
    void setFrameLimit(unsigned frames) { frameLimit = frames; }
    void setScreenshotPath(const std::string& path) { screenshotPath = path; }
    void setFixedFrameTime(bool fixed) { fixedFrameTime = fixed; }
    // For a host that ends the process as soon as `run` returns, without running destructors:
    // the last frame's screenshot is still written, but the scenes, textures, GL context and
    // window are left for the process's end to free. Only safe where everything the game keeps
    // is on disk when it is made (as the records and the player's pictures are). Off by default.
    void setProcessEndsAfterRun(bool ends) { processEndsAfterRun = ends; }

    // Whether the game can leave by itself (the back key on its first screen): not in a browser,
    // whose page stays open, black, once the game ends.
    static constexpr bool canLeave() {
#if defined(__EMSCRIPTEN__)
        return false;
#else
        return true;
#endif
    }

    // Launches and runs frames until the game ends; returns the process exit code (non-zero when
    // the launch failed or no window could be opened). In the browser the page's animation frames
    // drive the game: `run` returns 0 once the game is launched, and the frames go on after it.
    int run();

private:
    // Runs the frame that begins at `now` (performance counter ticks); false when the game ends
    // or the frame limit is reached.
    bool runFrame(uint64_t now);
    // After the last frame: the screenshot, then everything shuts down (unless the process ends
    // at once); the exit code.
    int finish();
    static void browserFrame(void* application);

    uint64_t previousFrame = 0;
    unsigned framesRun = 0;
    unsigned frameLimit = 0;
    std::string screenshotPath;
    bool fixedFrameTime = false;
    bool processEndsAfterRun = false;
};

}  // namespace engine

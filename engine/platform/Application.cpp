#include "engine/platform/Application.h"

#include <SDL.h>

#include <cassert>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"

namespace engine {
namespace {

Application*& instanceSlot() {
    static Application* instance = nullptr;
    return instance;
}

}  // namespace

Application::Application() {
    assert(instanceSlot() == nullptr && "there is one application object per process");
    instanceSlot() = this;
}

Application::~Application() {
    instanceSlot() = nullptr;
}

Application* Application::getInstance() {
    return instanceSlot();
}

int Application::run() {
    chooseContextSettings();
    Controller* controller = Controller::getInstance();
    if (!onLaunched() || !controller->getWindow()) {
        controller->shutdown();
        return 1;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    Uint64 previous = SDL_GetPerformanceCounter();
    unsigned frames = 0;
    while (!controller->isEnding()) {
        const double interval = controller->getFrameInterval();
        Uint64 now = SDL_GetPerformanceCounter();
        double seconds = static_cast<double>(now - previous) / static_cast<double>(frequency);
        if (fixedFrameTime || frames == 0)
            seconds = interval;
        // A long stall (a debugger, a suspended laptop) must not jump the game clock by minutes.
        if (seconds > 0.25)
            seconds = 0.25;
        previous = now;
        controller->mainLoop(static_cast<float>(seconds));
        ++frames;
        if (frameLimit && frames >= frameLimit)
            break;
        // Sleep what is left of the frame interval.
        double spent =
            static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(frequency);
        if (!fixedFrameTime && spent < interval) {
            SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
        }
    }
    int status = 0;
    if (!screenshotPath.empty()) {
        if (controller->captureScreen(screenshotPath)) {
            ENGINE_LOG_INFO("app", "screenshot written to %s", screenshotPath.c_str());
        } else {
            status = 1;
        }
    }
    // A normal end: the sound output is left for the process's end to close.
    AudioEngine::getInstance()->leaveOpenAtExit();
    controller->shutdown();
    return status;
}

}  // namespace engine

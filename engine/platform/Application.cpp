#include "engine/platform/Application.h"

#include <SDL.h>

#include <cassert>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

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
    framesRun = 0;
    previousFrame = SDL_GetPerformanceCounter();
#if defined(__EMSCRIPTEN__)
    // The browser calls the frames on its animation frames; the page must get control back.
    emscripten_set_main_loop_arg(&Application::browserFrame, this, 0, 0);
    return 0;
#else
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    for (;;) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (!runFrame(now))
            break;
        // Sleep what is left of the frame interval.
        const double interval = controller->getFrameInterval();
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
        if (!fixedFrameTime && spent < interval)
            SDL_Delay(static_cast<Uint32>((interval - spent) * 1000.0));
    }
    return finish();
#endif
}

bool Application::runFrame(uint64_t now) {
    Controller* controller = Controller::getInstance();
    if (controller->isEnding())
        return false;
    const double interval = controller->getFrameInterval();
    double seconds = static_cast<double>(now - previousFrame) /
                     static_cast<double>(SDL_GetPerformanceFrequency());
    if (fixedFrameTime || framesRun == 0)
        seconds = interval;
    // A long stall (a debugger, a suspended laptop, a hidden browser tab) must not jump the game
    // clock by minutes.
    if (seconds > 0.25)
        seconds = 0.25;
    previousFrame = now;
    controller->runFrame(static_cast<float>(seconds));
    ++framesRun;
    return !(frameLimit && framesRun >= frameLimit) && !controller->isEnding();
}

void Application::browserFrame(void* application) {
#if defined(__EMSCRIPTEN__)
    auto* app = static_cast<Application*>(application);
    if (!app->runFrame(SDL_GetPerformanceCounter())) {
        emscripten_cancel_main_loop();
        app->finish();
    }
#else
    (void)application;
#endif
}

int Application::finish() {
    Controller* controller = Controller::getInstance();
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
    // Destroying the GL context joins the driver's threads and frees its memory one piece at a
    // time (tens of milliseconds); a process that ends now has that done by the kernel at once.
    if (!processEndsAfterRun)
        controller->shutdown();
    return status;
}

}  // namespace engine

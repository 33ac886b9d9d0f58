/*
 * Opens an offscreen window sized to the design area and installs it in the controller, or reports
 * success at once when a window is already there.
 */
#include "engine/platform/Headless.h"

#include <cstdlib>

#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"

namespace engine {

bool startHeadless(const std::string& title, Size designSize) {
    Controller* controller = Controller::getInstance();
    if (controller->getWindow())
        return true;
    // The final 0 leaves a driver already set in the environment alone, so a caller can still
    // choose another.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    WindowConfig config;
    config.width = static_cast<int>(designSize.width);
    config.height = static_cast<int>(designSize.height);
    config.designSize = designSize;
    config.offscreen = true;
    config.resizable = false;
    Window::setConfig(config);
    Window* window = Window::create(title);
    if (!window)
        return false;
    window->setDesignSize(designSize.width, designSize.height);
    controller->setWindow(window);
    return true;
}

}  // namespace engine

#include "engine/platform/Headless.h"

#include <cstdlib>

#include "engine/platform/Controller.h"
#include "engine/platform/View.h"

namespace engine {

bool startHeadless(const std::string& title, Size designSize) {
    Controller* controller = Controller::getInstance();
    if (controller->getView())
        return true;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ViewConfig config;
    config.width = static_cast<int>(designSize.width);
    config.height = static_cast<int>(designSize.height);
    config.designSize = designSize;
    config.offscreen = true;
    config.resizable = false;
    View::setConfig(config);
    View* view = View::create(title);
    if (!view)
        return false;
    view->setDesignSize(designSize.width, designSize.height, ResolutionPolicy::ExactFit);
    controller->setView(view);
    return true;
}

}  // namespace engine

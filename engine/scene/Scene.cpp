#include "engine/scene/Scene.h"

#include "engine/platform/Controller.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = makeAutoreleased<Scene>();
    scene->init();
    return scene;
}

bool Scene::init() {
    setContentSize(Controller::getInstance()->getDesignSize());
    return true;
}

}  // namespace engine

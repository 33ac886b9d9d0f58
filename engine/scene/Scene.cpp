/*
 * Builds an autoreleased node and, in init, sizes it from the design size in the node services.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/NodeServices.h"

namespace engine {

Scene* Scene::create() {
    Scene* scene = makeAutoreleased<Scene>();
    scene->init();
    return scene;
}

bool Scene::init() {
    setContentSize(nodeServices().designSize);
    return true;
}

}  // namespace engine

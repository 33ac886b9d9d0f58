/*
 * Hands out the menu scene autoreleased and with its `init` already run.
 */
#include "app/MainScene.h"

MainScene* MainScene::create() {
    MainScene* scene = engine::makeAutoreleased<MainScene>();
    scene->init();
    return scene;
}

bool MainScene::init() {
    return Scene::init();
}

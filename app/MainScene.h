#pragma once
// The main menu: the first screen of the game and the bottom of the scene stack.

#include "engine/scene/Scene.h"

class MainScene : public engine::Scene {
public:
    static MainScene* create();
    bool init() override;
};

#pragma once
// The package screen: the pictures of one package at one difficulty, four to a page in two
// columns, each a button on a white card with the stars of its stored result at this difficulty
// in its lower right corner. Tapping a picture starts its puzzle; "close" goes back. The stars
// are drawn again whenever the screen comes back on top, so a result just stored shows at once.

#include <vector>

#include "data/GameLevel.h"
#include "data/Package.h"
#include "engine/scene/Scene.h"

namespace engine {
class Button;
class Widget;
}  // namespace engine

class PackageScene : public engine::Scene {
public:
    // Pictures per page.
    static constexpr int kPicturesPerPage = 4;

    // A new autoreleased screen of a copy of `package` at `level`.
    static PackageScene* create(const Package& package, GameLevel level);
    // Builds the screen; the pages are built as the player reaches them. A scene file without
    // the children the screen uses is named in one log line; the screen shows what it can.
    void initWith(const Package& package, GameLevel level);
    // Draws the stars of every picture button built so far from the records store.
    void updateStar();

    // The picture buttons in the order of the package copy: button i shows picture i.
    const std::vector<engine::Button*>& getImageButtons() const { return imageButtons; }
    // The package as it was when the screen was made; its order never changes while it lives.
    const Package& getPackage() const { return package; }
    GameLevel getLevel() const { return level; }

    void onEnter() override;

private:
    engine::Widget* buildPage(const engine::Size& areaSize, int page);

    std::vector<engine::Button*> imageButtons;  // not owned: they belong to the pages
    Package package;
    GameLevel level = kGameLevelEasy;
};

#include "screens/PackageScene.h"

#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/Thumbnails.h"
#include "engine/platform/Controller.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "screens/BrowseScreen.h"
#include "screens/GridLayout.h"
#include "screens/PuzzleScene.h"
#include "sound/Sound.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "package";
constexpr const char* kCardPicture = "img/white.png";

// A page: the grid and its cells.
constexpr float kTopMargin = 20.0f;
constexpr float kRowSpacing = 20.0f;
constexpr float kColumnSpacing = 5.0f;
const Size kCellSize(300, 300);
// The picture's side on screen and where its centre sits, relative to the cell centre.
constexpr float kPictureSide = 255.0f;
const Vec2 kPictureAt(-5, 10);

}  // namespace

PackageScene* PackageScene::create(const Package& package, GameLevel level) {
    PackageScene* scene = engine::makeAutoreleased<PackageScene>();
    scene->initWith(package, level);
    return scene;
}

void PackageScene::initWith(const Package& packageIn, GameLevel levelIn) {
    Scene::init();
    package = packageIn;
    level = levelIn;
    engine::Node* area = loadBrowseScreen(this, kTag, package.name);
    if (!area)
        return;
    const Size areaSize = area->getContentSize();
    const auto pages =
        static_cast<int>((package.images.size() + kPicturesPerPage - 1) / kPicturesPerPage);
    addPagedView(area, pages, [this, areaSize](int page) { return buildPage(areaSize, page); });
}

engine::Widget* PackageScene::buildPage(const Size& areaSize, int page) {
    GridLayout* grid = createPageGrid(areaSize, kCellSize, kTopMargin, kRowSpacing, kColumnSpacing);
    if (!grid)
        return nullptr;

    const auto count = static_cast<unsigned>(package.images.size());
    const auto first = static_cast<unsigned>(kPicturesPerPage * page);
    // The page's pictures and card, decoded side by side.
    std::vector<std::string> pictures = {kCardPicture};
    for (unsigned i = first; i < count && i < first + kPicturesPerPage; ++i)
        pictures.push_back(cellPicture(package.images[i]));
    engine::nodeServices().textureCache->setShownSquare({pictures.begin() + 1, pictures.end()});
    engine::nodeServices().textureCache->preload(pictures);
    for (unsigned i = first; i < count && i < first + kPicturesPerPage; ++i) {
        const std::string& name = package.images[i];
        const std::string shown = squarePicture(cellPicture(name));
        engine::Button* button = engine::Button::create(shown, shown, "");
        button->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The handler refers to the screen's own copy of the package, which lives as long as
        // the screen and so as long as the puzzle screen above it.
        button->setClickHandler(clickWithSound([this, i](engine::RefCounted*) {
            engine::Controller::getInstance()->pushScene(
                [this, i] { return PuzzleScene::create(package, level, i); });
        }));
        // A picture that cannot load (logged by the texture cache) still gets its square, so
        // its card, its stars and its tap stay where they belong.
        if (button->getContentSize().width <= 0 || button->getContentSize().height <= 0)
            button->setContentSize(Size(kPictureSide, kPictureSide));
        button->setPosition(kPictureAt);
        button->setScale(kPictureSide / button->getContentSize().width,
                         kPictureSide / button->getContentSize().height);
        button->setPressedZoomEnabled(false);

        engine::Layout* cell = engine::Layout::create();
        cell->setContentSize(kCellSize);
        cell->addChild(engine::ImageView::create(kCardPicture));
        cell->addChild(button);
        grid->addWidget(cell);
        imageButtons.push_back(button);
    }
    updateStar();
    return grid;
}

void PackageScene::updateStar() {
    GameData* records = GameData::getInstance();
    for (size_t i = 0; i < imageButtons.size(); ++i) {
        engine::Button* button = imageButtons[i];
        button->removeAllChildren();
        if (const GameRecord* record = records->getGameRecord(level, package.images[i]))
            addResultStars(button, record->stars);
    }
}

void PackageScene::onEnter() {
    Scene::onEnter();
    updateStar();
}

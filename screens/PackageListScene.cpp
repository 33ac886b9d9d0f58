#include "screens/PackageListScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/PackageDataManager.h"
#include "data/Thumbnails.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/NodeServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "screens/BrowseScreen.h"
#include "screens/GridLayout.h"
#include "screens/PackageScene.h"
#include "sound/Sound.h"

using engine::Layout;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "packages";
constexpr const char* kFont = "fonts/puzzle.fnt";

// The white border around every framed picture, on each side, and how much further right and up
// each picture behind the front one lies, for a picture of kPictureSide pixels; a picture of
// another size (a cell's small copy) gets them in proportion, so that every stack looks the same.
constexpr float kPictureSide = 640.0f;
constexpr float kBorder = 10.0f;
constexpr float kStackStep = 30.0f;

// kPictureSide over the longer side of `size` (1 for an empty size).
float pictureUnit(const Size& size) {
    const float side = std::max(size.width, size.height);
    return side > 0.0f ? side / kPictureSide : 1.0f;
}
// Pictures in a stack, the front one included.
constexpr int kStackDepth = 3;

// A page of the list: the grid and its cells.
constexpr float kTopMargin = 20.0f;
constexpr float kRowSpacing = 50.0f;
constexpr float kColumnSpacing = 50.0f;
const Size kCellSize(220, 300);
// The box the preview is fitted into, and where its centre and the name's top edge sit,
// relative to the cell centre.
const Size kPreviewBox(200, 220);
const Vec2 kPreviewAt(0, 40);
const Vec2 kNameAt(0, -90);
// A name wider than this is drawn smaller, so that it never runs into the next column's.
constexpr float kNameWidth = 260.0f;

// The package list's title: its difficulty.
std::string levelTitle(GameLevel level) {
    switch (level) {
        case kGameLevelMedium:
            return "Medium";
        case kGameLevelInsane:
            return "Insane";
        default:
            return "Easy";
    }
}

// Opens the package screen of package `index` of `level`, as the catalogue has it now.
void openPackage(GameLevel level, int index) {
    engine::Controller::getInstance()->pushScene([level, index] {
        const Package& package = PackageDataManager::getInstance()->getPackage(level, index);
        return PackageScene::create(package, level);
    });
}

// Page `page` of the list of `level`, for an area of `areaSize`.
engine::Widget* buildPage(GameLevel level, const Size& areaSize, int page) {
    GridLayout* grid = createPageGrid(areaSize, kCellSize, kTopMargin, kRowSpacing, kColumnSpacing);
    if (!grid)
        return nullptr;

    PackageDataManager* catalogue = PackageDataManager::getInstance();
    const int count = catalogue->getPackageCount(level);
    const int first = PackageListScene::kPackagesPerPage * page;
    const int end = std::min(count, first + PackageListScene::kPackagesPerPage);
    // The page's pictures, decoded side by side.
    std::vector<std::string> pictures;
    for (int i = first; i < end; ++i) {
        const Package& package = catalogue->getPackage(level, i);
        for (int k = 0; k < kStackDepth && k < static_cast<int>(package.images.size()); ++k)
            pictures.push_back(cellPicture(package.images[static_cast<size_t>(k)]));
    }
    engine::nodeServices().textureCache->setShownSquare(pictures);
    engine::nodeServices().textureCache->preload(pictures);
    for (int i = first; i < end; ++i) {
        const Package& package = catalogue->getPackage(level, i);
        Layout* preview = createPreview(package);
        engine::Label* name = engine::Label::createWithFont(kFont, package.name);
        name->setColor(engine::RgbColor{255, 255, 255});
        if (auto* front = dynamic_cast<engine::Widget*>(preview->getChildByTag(0))) {
            front->setClickHandler(
                clickWithSound([level, i](engine::RefCounted*) { openPackage(level, i); }));
        }

        Layout* cell = Layout::create();
        cell->setContentSize(kCellSize);
        cell->addChild(preview);
        cell->addChild(name);
        const Size& previewSize = preview->getContentSize();
        preview->setPosition(kPreviewAt);
        preview->setScale(kPreviewBox.width / previewSize.width,
                          kPreviewBox.height / previewSize.height);
        name->setAnchorPoint(Vec2(0.5f, 1.0f));
        name->setPosition(kNameAt);
        // A long name goes on two lines before it is drawn smaller.
        name->setString(inTwoLinesIfLong(package.name, name->getContentSize().width, kNameWidth));
        if (name->getContentSize().width > kNameWidth)
            name->setScale(kNameWidth / name->getContentSize().width);
        grid->addWidget(cell);
    }
    return grid;
}

// Whether `widget` shows a JPEG picture, which has no alpha.
bool isOpaquePicture(engine::Widget* widget) {
    std::string name;
    if (auto* button = dynamic_cast<engine::Button*>(widget)) {
        name = button->getNormalFile();
    } else if (auto* image = dynamic_cast<engine::ImageView*>(widget)) {
        name = image->getTextureFile();
    }
    const size_t dot = name.rfind('.');
    const std::string ending = dot == std::string::npos ? "" : name.substr(dot);
    return ending == ".jpg" || ending == ".jpeg" || ending == ".JPG" || ending == ".JPEG";
}

// Whether `widget` shows a picture: one that could not be loaded has no size.
bool hasPicture(const engine::Widget* widget) {
    return widget->getContentSize().width > 0 && widget->getContentSize().height > 0;
}

// `widget` framed by createWithWhiteBorder; without a picture it first gets `size`, and its
// frame is white all over.
Layout* framePicture(engine::Widget* widget, Size size) {
    const bool missing = !hasPicture(widget);
    if (missing)
        widget->setContentSize(size);
    Layout* frame = createWithWhiteBorder(widget);
    if (missing)
        frame->setBackgroundFrame(0);
    return frame;
}

}  // namespace

PackageListScene* PackageListScene::create(GameLevel level) {
    PackageListScene* scene = engine::makeAutoreleased<PackageListScene>();
    scene->initWith(level);
    return scene;
}

void PackageListScene::initWith(GameLevel level) {
    if (!Scene::init())
        return;
    engine::Node* area = loadBrowseScreen(this, kTag, levelTitle(level));
    if (!area)
        return;
    const Size areaSize = area->getContentSize();
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    addPagedView(area, catalogue->getPageCount(level),
                 [level, areaSize](int page) { return buildPage(level, areaSize, page); });
}

Layout* createWithWhiteBorder(engine::Widget* widget) {
    const Size& size = widget->getContentSize();
    const float border = kBorder * pictureUnit(size);
    Layout* frame = Layout::create();
    frame->setContentSize(Size(size.width + 2 * border, size.height + 2 * border));
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->addChild(widget, 0, 0);
    widget->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
    frame->setBackgroundColor(engine::RgbColor{255, 255, 255});
    // A picture without alpha covers the middle: only the border is drawn under it.
    if (size.width > 0 && size.height > 0 && isOpaquePicture(widget))
        frame->setBackgroundFrame(border);
    return frame;
}

Layout* createPreview(const Package& package) {
    if (package.images.empty()) {
        ENGINE_LOG_WARN(kTag, "package \"%s\" has no pictures; no preview", package.name.c_str());
        // An empty box of the usual shape keeps the cell's layout and scale sound.
        Layout* empty = Layout::create();
        empty->setContentSize(kPreviewBox);
        empty->setAnchorPoint(Vec2(0.5f, 0.5f));
        return empty;
    }
    std::vector<engine::Widget*> pictures{
        engine::Button::create(squarePicture(cellPicture(package.images[0])), "", "")};
    for (int i = 1; i < kStackDepth && i < static_cast<int>(package.images.size()); ++i)
        pictures.push_back(
            engine::ImageView::create(squarePicture(cellPicture(package.images[i]))));
    // A picture that cannot be loaded (logged by the texture cache) takes the size of the
    // stack's first one that can, so that the stack keeps its shape and the front its tap.
    Size shared(kPictureSide, kPictureSide);
    const auto shown = std::find_if(pictures.begin(), pictures.end(), hasPicture);
    if (shown != pictures.end())
        shared = (*shown)->getContentSize();
    Layout* preview = framePicture(pictures[0], shared);
    const Size stack = preview->getContentSize();
    const float unit = pictureUnit(shared);
    for (int i = 1; i < static_cast<int>(pictures.size()); ++i) {
        Layout* behind = framePicture(pictures[static_cast<size_t>(i)], shared);
        const float step = kStackStep * unit * static_cast<float>(i);
        behind->setPosition(stack.width / 2 + step, stack.height / 2 + step);
        preview->addChild(behind, -i, i);
    }
    return preview;
}

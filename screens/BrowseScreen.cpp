#include "screens/BrowseScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextWidget.h"
#include "screens/ChildFinder.h"
#include "screens/GridLayout.h"
#include "sound/Sound.h"

namespace {

// A drag longer than this fraction of the paged area's width turns the page.
constexpr float kTurnFraction = 1.0f / 7.0f;

// The result stars: their picture, and their insets and gap in screen pixels.
constexpr const char* kStarPicture = "img/star.png";
constexpr int kStarRight = 15;
constexpr int kStarBottom = 25;
constexpr int kStarGap = 5;

// The widest and highest title, in design units: what its backing holds with a margin.
constexpr float kTitleWidth = 270.0f;
constexpr float kTitleHeight = 80.0f;
// A text this many times wider than its room goes on two lines.
constexpr float kTwoLinesFrom = 1.3f;

}  // namespace

engine::Node* loadBrowseScreen(engine::Scene* screen, const char* tag, const std::string& title) {
    engine::Node* root = engine::SceneReader::loadFile(kBrowseSceneFile);
    if (!root)
        return nullptr;  // logged by the reader
    screen->addChild(root);

    ChildFinder finder(tag, kBrowseSceneFile);
    engine::Node* panel = finder.find<engine::Node>(root, "", "Panel_1");
    if (auto* close = finder.find<engine::Widget>(panel, "Panel_1", "close")) {
        close->setClickHandler(clickWithSound(
            [](engine::RefCounted*) { engine::Controller::getInstance()->popScene(); }));
    }
    // The title is the scene file's to give or to leave out; only an empty one is filled.
    auto* text =
        panel ? dynamic_cast<engine::TextWidget*>(panel->getChildByName("title")) : nullptr;
    if (text && text->getString().empty()) {
        text->setString(title);
        text->setString(inTwoLinesIfLong(title, text->getContentSize().width, kTitleWidth));
        const engine::Size drawn = text->getContentSize();
        const float scale =
            std::min({1.0f, kTitleWidth / drawn.width, kTitleHeight / drawn.height});
        if (scale < 1.0f)
            text->setScale(scale);
    }
    engine::Node* frame = finder.find<engine::Node>(panel, "Panel_1", "Panel_2");
    engine::Node* area = finder.find<engine::Node>(frame, "Panel_1/Panel_2", "packages");
    finder.report();
    return area;
}

std::string inTwoLinesIfLong(const std::string& text, float drawnWidth, float width) {
    if (drawnWidth <= width * kTwoLinesFrom)
        return text;
    size_t best = std::string::npos;
    auto offCentre = [&](size_t at) {
        return std::abs(2.0 * static_cast<double>(at) - static_cast<double>(text.size()));
    };
    for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        if (best == std::string::npos || offCentre(at) < offCentre(best))
            best = at;
    }
    return best == std::string::npos ? text : text.substr(0, best) + "\n" + text.substr(best + 1);
}

PageWithIndex* addPagedView(engine::Node* area, int pageCount, PageWithIndex::PageBuilder builder) {
    const engine::Size& size = area->getContentSize();
    engine::PageView* view = engine::PageView::create();
    view->setTurnDistance(size.width * kTurnFraction);
    view->setContentSize(size);
    view->setClippingEnabled(true);
    PageWithIndex* pages = PageWithIndex::create(view, size, pageCount, std::move(builder));
    area->addChild(pages);
    return pages;
}

std::string squarePicture(const std::string& picture) {
    engine::nodeServices().textureCache->getOrLoadSquare(picture);
    return picture;
}

void addResultStars(engine::Node* picture, uint32_t stars) {
    engine::Texture* star = engine::nodeServices().textureCache->getOrLoad(kStarPicture);
    if (!star || stars == 0)
        return;  // a missing star picture is logged by the texture cache
    // Stars keep their own pixel size on screen: positions and scales undo the picture's.
    const int w = star->getPixelWidth();
    const int h = star->getPixelHeight();
    const float sx = picture->getScaleX();
    const float sy = picture->getScaleY();
    const float y = static_cast<float>(h / 2 + kStarBottom) / sy;
    float x = picture->getContentSize().width - static_cast<float>(w / 2 + kStarRight) / sx;
    for (uint32_t s = 0; s < stars; ++s) {
        engine::ImageView* view = engine::ImageView::create(kStarPicture);
        view->setPosition(x, y);
        x -= static_cast<float>(w + kStarGap) / sx;
        picture->addChild(view);
        view->setScale(1 / sx, 1 / sy);
    }
}

GridLayout* createPageGrid(const engine::Size& areaSize, const engine::Size& cell, float topMargin,
                           float rowSpacing, float columnSpacing) {
    GridLayout* grid = GridLayout::create();
    if (!grid)
        return nullptr;
    grid->setColumns(2);
    grid->setMargin(topMargin, rowSpacing, columnSpacing);
    grid->setItemSize(cell);
    grid->setContentSize(areaSize);
    grid->setPosition(0, areaSize.height);
    return grid;
}

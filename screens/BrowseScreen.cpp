#include "screens/BrowseScreen.h"

#include "app/Sound.h"
#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "screens/ChildFinder.h"
#include "screens/GridLayout.h"

namespace {

// A drag longer than this fraction of the paged area's width turns the page.
constexpr float kTurnFraction = 1.0f / 7.0f;

}  // namespace

engine::Node* loadBrowseScreen(engine::Scene* screen, const char* tag) {
    engine::Node* root = engine::SceneReader::createNodeWithSceneFile(kBrowseSceneFile);
    if (!root)
        return nullptr;  // logged by the reader
    screen->addChild(root);

    ChildFinder finder(tag, kBrowseSceneFile);
    engine::Node* panel = finder.find<engine::Node>(root, "", "Panel_1");
    if (auto* close = finder.find<engine::Widget>(panel, "Panel_1", "close")) {
        close->setClickHandler(
            clickWithSound([](engine::Object*) { engine::Controller::getInstance()->popScene(); }));
    }
    engine::Node* frame = finder.find<engine::Node>(panel, "Panel_1", "Panel_2");
    engine::Node* area = finder.find<engine::Node>(frame, "Panel_1/Panel_2", "packages");
    finder.report();
    return area;
}

PageWithIndex* addPagedView(engine::Node* area, int pageCount, PageWithIndex::PageBuilder builder) {
    const engine::Size& size = area->getContentSize();
    engine::PageView* view = engine::PageView::create();
    view->setCustomScrollThreshold(size.width * kTurnFraction);
    view->setContentSize(size);
    view->setClippingType(engine::Layout::ClippingType::SCISSOR);
    view->setClippingEnabled(true);
    PageWithIndex* pages = PageWithIndex::create(view, size, pageCount, std::move(builder));
    area->addChild(pages);
    return pages;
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

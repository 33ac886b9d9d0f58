#include "screens/PageWithIndex.h"

#include <cassert>

#include "engine/base/Log.h"
#include "engine/ui/PageView.h"
#include "screens/CircleIndex.h"

namespace {

constexpr const char* kDotPicture = "img/Dot.png";
constexpr const char* kSelectedDotPicture = "img/Dot_selected.png";

}  // namespace

PageWithIndex* PageWithIndex::create(engine::PageView* pageView, const engine::Size& size,
                                     int pageCount, PageBuilder builder) {
    PageWithIndex* widget = engine::makeAutoreleased<PageWithIndex>();
    widget->initWith(pageView, size, pageCount, std::move(builder));
    return widget;
}

void PageWithIndex::initWith(engine::PageView* view, const engine::Size& size, int count,
                             PageBuilder builder) {
    assert(view && "PageWithIndex: give it the paged view to fill");
    Layout::init();
    setContentSize(size);
    pageBuilder = std::move(builder);
    pageCount = count;
    pageView = view;

    // Past about twenty pages the dots would run off the screen: a page number stands in.
    dots = CircleIndex::create(pageCount, kDotPicture, kSelectedDotPicture,
                               size.width - 2 * kDotsMargin);
    dots->setPosition(size.width / 2, kDotsHeight);
    dots->setCurIndex(0);

    // The dots come after the pages, so they are drawn over them.
    addChild(pageView);
    addChild(dots);
    // The view is a child of this widget and the handler a part of the view: plain pointers,
    // so that nothing holds itself alive.
    pageView->setPageTurnedHandler([this](engine::PageView*) { onPageTurned(); });

    if (pageCount > 0)
        buildPage(0);
    if (pageCount > 1)
        scheduleUpdate();
}

void PageWithIndex::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform) {
    Layout::visit(renderer, parentTransform);
    drawn = true;
}

void PageWithIndex::update(float seconds) {
    Layout::update(seconds);
    if (!drawn)
        return;
    unscheduleUpdate();
    if (pageView->getPages().size() < 2)
        buildPage(static_cast<int>(pageView->getPages().size()));
}

void PageWithIndex::buildPage(int index) {
    engine::Widget* page = pageBuilder ? pageBuilder(index) : nullptr;
    if (!page) {
        ENGINE_LOG_WARN("screens", "paged view: page %d could not be built", index);
        return;
    }
    pageView->addPage(page);
}

void PageWithIndex::onPageTurned() {
    const int current = pageView->getCurrentPageIndex();
    const auto built = static_cast<int>(pageView->getPages().size());
    if (current == built - 1 && built < pageCount)
        buildPage(built);
    dots->setCurIndex(pageView->getCurrentPageIndex());
}

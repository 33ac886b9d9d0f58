/*
 * Lays pages side by side in a container and shows one by sliding the container to minus its index
 * times the view's width. Each page sits in its own slot node, and the page and slot lists share
 * their indices. Touches on the view and those reported by child widgets feed the same beginDrag,
 * moveDrag and endDrag steps, with touchId naming the one finger followed. endDrag picks the page
 * and starts a scroll that update carries out, while setCurrentPageIndex jumps at once. The
 * container is moved only through setOffset, which also decides which slots are visible.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/Touch.h"

namespace engine {

PageView* PageView::create() {
    PageView* view = makeAutoreleased<PageView>();
    view->init();
    return view;
}

PageView::PageView() = default;
PageView::~PageView() = default;

bool PageView::init() {
    if (!Layout::init())
        return false;
    container = Node::create();
    addChild(container.get());
    setTouchEnabled(true);
    setClippingEnabled(true);
    scheduleUpdate();
    return true;
}

// ---- pages ------------------------------------------------------------------------------------

void PageView::addPage(Widget* page) {
    insertPage(page, static_cast<int>(pages.size()));
}

void PageView::insertPage(Widget* page, int index) {
    // Null and a page already in the view are ignored, so a page is listed once at most.
    if (!page || pages.contains(page))
        return;
    if (page->getParent()) {
        ENGINE_LOG_WARN("ui", "page view: a page that has a parent is taken from it");
        page->detach();
    }
    // An index out of range is pulled in: with three pages, -1 inserts first and 9 appends.
    const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), pages.size());
    // The slot carries the position and visibility used for paging, which leaves the page's own
    // untouched.
    Node* slot = Node::create();
    slot->addChild(page);
    container->addChild(slot);
    pages.insert(at, page);
    slots.insert(at, slot);
    // Inserting before the shown page keeps the same page on screen.
    if (pages.size() > 1 && static_cast<int>(at) <= currentPage)
        ++currentPage;
    layoutSlots();
    if (!autoScrolling && touchId < 0)
        setOffset(offsetOfPage(currentPage));
}

Widget* PageView::getPage(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= pages.size())
        return nullptr;
    return pages[static_cast<size_t>(index)];
}

void PageView::layoutSlots() {
    const Size& size = getContentSize();
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i]->setContentSize(size);
        slots[i]->setPosition(static_cast<float>(i) * size.width, 0);
    }
}

void PageView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // Without a container, before init has made it, there is nothing to lay out yet.
    if (!container)
        return;
    layoutSlots();
    setOffset(offsetOfPage(currentPage));
}

// ---- current page -----------------------------------------------------------------------------

float PageView::offsetOfPage(int index) const {
    return -static_cast<float>(index) * getContentSize().width;
}

void PageView::setOffset(float x) {
    container->setPosition(x, 0);
    // Only the pages that reach into the view are drawn: the others would be clipped away
    // whole, after their vertices and draw calls.
    const float width = getContentSize().width;
    // With a width of 400 and x at -600, pages 1 and 2 start at -200 and 200 and are shown; page 0
    // ends at -200 and page 3 starts at 600, so both are hidden.
    for (size_t i = 0; i < slots.size(); ++i) {
        const float left = x + static_cast<float>(i) * width;
        slots[i]->setVisible(left < width && left + width > 0.0f);
    }
}

void PageView::setCurrentPageIndex(int index) {
    // With no pages, last is 0, which keeps the clamp's range valid and the index at 0.
    const int last = std::max(0, static_cast<int>(pages.size()) - 1);
    currentPage = std::clamp(index, 0, last);
    // Stops a running scroll, which would otherwise move the pages away again on the next update.
    // The page-turned handler is not called for such a jump.
    autoScrolling = false;
    setOffset(offsetOfPage(currentPage));
}

void PageView::startAutoScroll() {
    scrollFrom = container->getPositionX();
    scrollTo = offsetOfPage(currentPage);
    scrollElapsed = 0;
    // Already in place means no scroll, so update has nothing to do.
    autoScrolling = scrollFrom != scrollTo;
}

void PageView::update(float seconds) {
    if (!autoScrolling)
        return;
    scrollElapsed += seconds;
    // Capped at 1, so a long frame ends exactly on scrollTo. Halfway through the time, eased is
    // 0.75.
    const float t = std::min(1.0f, scrollElapsed / kScrollDuration);
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);  // fast start, gentle stop
    setOffset(scrollFrom + (scrollTo - scrollFrom) * eased);
    if (t >= 1.0f)
        autoScrolling = false;
}

// ---- touches ----------------------------------------------------------------------------------

void PageView::beginDrag(Touch* touch, bool dragNow) {
    touchId = touch->getId();
    dragging = dragNow;
    touchStartX = touch->getLocation().x;
    autoScrolling = false;  // a finger stops the pages where they are
    offsetAtTouchStart = container->getPositionX();
}

void PageView::moveDrag(Touch* touch) {
    const float width = getContentSize().width;
    const float dx = touch->getLocation().x - touchStartX;
    // The pages follow the finger, a quarter page beyond either end at most.
    const float lowest = offsetOfPage(std::max(0, static_cast<int>(pages.size()) - 1)) - width / 4;
    // With three pages 400 wide, the offset stays between -900 and 100.
    const float highest = width / 4;
    setOffset(std::clamp(offsetAtTouchStart + dx, lowest, highest));
}

void PageView::endDrag(Touch* touch) {
    // The touch state is cleared before the handler runs, so the handler finds the drag already
    // over.
    const bool wasDragging = dragging;
    touchId = -1;
    dragging = false;
    const float threshold = turnDistance.value_or(getContentSize().width / 2);
    // A cancelled touch comes as null and counts as no movement, so the pages settle back on the
    // current one.
    const float dx = touch ? touch->getLocation().x - touchStartX : 0.0f;
    const int before = currentPage;
    // However long the swipe, it turns one page at most, and none past either end.
    if (wasDragging && std::fabs(dx) > threshold) {
        if (dx < 0 && currentPage + 1 < static_cast<int>(pages.size()))
            ++currentPage;
        if (dx > 0 && currentPage > 0)
            --currentPage;
    }
    // Needed without a turn too, since the drag may have left the pages between two stops. It
    // comes before the handler, so a jump made there replaces this scroll.
    startAutoScroll();
    if (currentPage != before && pageTurnedHandler) {
        // The handler may drop the last outside reference to the view or set another handler, so
        // both the view and the running handler are held until it returns.
        RefPtr<PageView> keep(this);
        PageTurnedHandler handler = pageTurnedHandler;
        handler(this);
    }
}

bool PageView::onTouchBegan(Touch* touch, Event* event) {
    // A new touch takes over from an earlier one, which may never end here (its widget left).
    if (!Layout::onTouchBegan(touch, event))
        return false;
    // No child has a press to lose here, so the pages follow the finger from the first move.
    beginDrag(touch, true);
    return true;
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (touch->getId() == touchId)
        moveDrag(touch);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    // endDrag may call the page-turned handler, and the view must outlive it for the Layout call
    // below.
    RefPtr<PageView> keep(this);
    if (touch->getId() == touchId)
        endDrag(touch);
    Layout::onTouchEnded(touch, event);
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    if (touch->getId() == touchId)
        endDrag(nullptr);
    Layout::onTouchCancelled(touch, event);
}

void PageView::onChildTouch(TouchPhase phase, Widget* sender, Touch* touch) {
    switch (phase) {
        case TouchPhase::Began:
            // Starts undecided: until the finger has moved more than kTapSlop sideways, the touch
            // may still be a tap on the child.
            beginDrag(touch, false);
            break;
        case TouchPhase::Moved:
            if (touch->getId() != touchId)
                break;
            if (!dragging && std::fabs(touch->getLocation().x - touchStartX) > kTapSlop) {
                // The finger is swiping the pages, not tapping the child.
                dragging = true;
                // Ends the child's press once, when the swipe is recognised; later moves find
                // dragging set and skip this.
                sender->cancelPress();
            }
            if (dragging)
                moveDrag(touch);
            break;
        case TouchPhase::Ended:
            if (touch->getId() == touchId)
                endDrag(touch);
            break;
        case TouchPhase::Cancelled:
            if (touch->getId() == touchId)
                endDrag(nullptr);
            break;
    }
}

}  // namespace engine

#pragma once
// A horizontally paged view: pages side by side, each in a slot of the view's own size, one shown
// at a time and clipped to the view's box; pages wholly outside the box are not drawn. A horizontal
// drag moves the pages with the finger; on release the view turns one page in the drag's direction
// when the drag was longer than the turn distance, otherwise it springs back. Each turn is reported
// to the page-event listener.
//
// Children that take touches (buttons on a page) keep working: the view watches their touches
// (Widget::onChildTouch) and, once the finger has travelled more than Widget::kTapSlop
// from where it pressed, cancels the child's press (no click) and scrolls instead. A short press
// and release on a child is that child's click and leaves the pages where they are.

#include <functional>
#include <optional>

#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/ui/Layout.h"

namespace engine {

class PageView : public Layout {
public:
    using PageTurnedHandler = std::function<void(PageView* sender)>;

    // Seconds the pages take to settle after a release.
    static constexpr float kScrollDuration = 0.25f;

    static PageView* create();
    PageView();
    ~PageView() override;
    bool init() override;

    // ---- pages --------------------------------------------------------------------------------
    // Appends a page (held by the view; its own position is kept inside its slot).
    void addPage(Widget* page);
    // Puts a page before the page at `index` (at the end when `index` is past the last page).
    void insertPage(Widget* page, int index);
    const RefVector<Widget>& getPages() const { return pages; }
    Widget* getPage(int index) const;

    // ---- current page -------------------------------------------------------------------------
    // The page shown (or being scrolled to); 0 when there are no pages.
    int getCurrentPageIndex() const { return currentPage; }
    // Shows page `index` at once (clamped to the pages there are).
    void setCurrentPageIndex(int index);

    // ---- turning --------------------------------------------------------------------------------
    // The drag distance (design units) beyond which a release turns the page; nothing stands for
    // half the view's width.
    void setTurnDistance(std::optional<float> distance) { turnDistance = distance; }
    std::optional<float> getTurnDistance() const { return turnDistance; }
    // Replaces the page-turned handler; it is called after each page turn, with the view as
    // sender (getCurrentPageIndex is already the new page).
    void setPageTurnedHandler(PageTurnedHandler handler) { pageTurnedHandler = std::move(handler); }

    // Whether the pages are still moving after a release.
    bool isAutoScrolling() const { return autoScrolling; }

    void setContentSize(const Size& size) override;
    void update(float seconds) override;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onChildTouch(TouchPhase phase, Widget* sender, Touch* touch) override;

private:
    void beginDrag(Touch* touch, bool dragNow);
    void moveDrag(Touch* touch);
    void endDrag(Touch* touch);
    void layoutSlots();
    void setOffset(float x);
    float offsetOfPage(int index) const;
    void startAutoScroll();

    RefVector<Widget> pages;
    RefVector<Node> slots;   // slot i holds page i; children of `container`
    RefPtr<Node> container;  // moves with the scroll
    int currentPage = 0;

    std::optional<float> turnDistance;
    PageTurnedHandler pageTurnedHandler;

    // The touch being followed (-1: none), where it started and the offset at that moment.
    int touchId = -1;
    bool dragging = false;
    float touchStartX = 0.0f;
    float offsetAtTouchStart = 0.0f;

    bool autoScrolling = false;
    float scrollFrom = 0.0f;
    float scrollTo = 0.0f;
    float scrollElapsed = 0.0f;
};

}  // namespace engine

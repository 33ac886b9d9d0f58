#pragma once
// A paged view with a row of page dots under it, whose pages are built on demand by a function:
// the first when it is created, the second right after the first frame that shows it (so that the
// first frame costs one page), and one more each time the player reaches the last page built so
// far, so the page after the current one is ready to be swiped to. The list
// screens use it for their pages of grid cells.

#include <functional>

#include "engine/ui/Layout.h"

namespace engine {
class PageView;
}  // namespace engine

class CircleIndex;

class PageWithIndex : public engine::Layout {
public:
    // Builds the widget that fills page `index`.
    using PageBuilder = std::function<engine::Widget*(int index)>;

    // Height of the dots' centre above the bottom edge, in design units.
    static constexpr float kDotsHeight = 50.0f;
    // Room kept free of the index at either side.
    static constexpr float kDotsMargin = 20.0f;

    // A new autoreleased widget of `size` around `pageView` (sized and set up by the caller)
    // with `pageCount` pages made by `builder`.
    static PageWithIndex* create(engine::PageView* pageView, const engine::Size& size,
                                 int pageCount, PageBuilder builder);
    void initWith(engine::PageView* pageView, const engine::Size& size, int pageCount,
                  PageBuilder builder);

    // The paged view and the dots (children of this widget), for the screens and tests.
    engine::PageView* getPageView() const { return pageView; }
    CircleIndex* getCircleIndex() const { return dots; }

    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform) override;
    void update(float seconds) override;

private:
    // Builds page `index` and adds it to the paged view.
    void buildPage(int index);
    // A page turned: build the next page if the player stands on the last one, move the dot.
    void onPageTurned();

    PageBuilder pageBuilder;
    int pageCount = 0;
    engine::PageView* pageView = nullptr;  // not owned: a child of this widget
    CircleIndex* dots = nullptr;           // not owned: a child of this widget
    bool drawn = false;                    // a frame has shown the widget
};

#pragma once
// The package list: the picture packages of one difficulty, four to a page in two columns, each
// shown as a small stack of up to three framed pictures with the package's name under it.
// Tapping the front picture opens the package screen of that package; "close" goes back.

#include "data/GameLevel.h"
#include "data/Package.h"
#include "engine/scene/Scene.h"

namespace engine {
class Layout;
class Widget;
}  // namespace engine

class PackageListScene : public engine::Scene {
public:
    // Packages per page.
    static constexpr int kPackagesPerPage = 4;

    // A new autoreleased list of the packages of `level`.
    static PackageListScene* create(GameLevel level);
    // Builds the screen; the pages are built as the player reaches them. A scene file without
    // the children the screen uses is named in one log line; the screen shows what it can.
    void initWith(GameLevel level);
};

// `widget` framed in a white border of 10 on each side: a new layout, anchored at its centre,
// that holds the widget at its middle with tag 0.
engine::Layout* createWithWhiteBorder(engine::Widget* widget);

// The stacked preview of `package`: its first picture framed in front, as a button (the child
// with tag 0, the only part that reacts to taps), its second and third behind it, each 30
// further right and up. A package without pictures gives an empty frame (logged) and no button.
engine::Layout* createPreview(const Package& package);

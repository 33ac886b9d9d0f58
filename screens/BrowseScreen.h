#pragma once
// What the browsing screens (the package list, the package screen, the records screen) share:
// their scene file "PackageListScene.csb" with its close button and paged area, and the paged
// view with dots set up in that area.

#include "engine/base/Types.h"
#include "screens/PageWithIndex.h"

#include <cstdint>
#include <string>

namespace engine {
class Node;
class Scene;
}  // namespace engine

class GridLayout;

// The scene file of every browsing screen.
constexpr const char* kBrowseSceneFile = "PackageListScene.csb";

// Builds the tree of "PackageListScene.csb" onto `screen`, makes "Panel_1"/"close" pop the
// screen (with the button sound) and returns the paged area "Panel_1"/"Panel_2"/"packages".
// Where the scene file leaves the text of "Panel_1"/"title" empty, it becomes `title` (where the
// player is), drawn smaller when it is wider than the title's backing. Missing children are
// named in one log line under `tag`; the area is then null, and the screen shows what it has
// (the back key still leaves it).
engine::Node* loadBrowseScreen(engine::Scene* screen, const char* tag, const std::string& title);

// `text` on two lines, split at the space nearest its middle, when drawn at `drawnWidth` it is
// more than 1.3 times as wide as `width` and has a space; else `text` as it is. A long name then
// needs less shrinking to fit.
std::string inTwoLinesIfLong(const std::string& text, float drawnWidth, float width);

// Fills `area` with pages: a paged view of the area's size that turns a page after a drag of a
// seventh of its width and clips its pages, inside a PageWithIndex of `pageCount` pages made by
// `builder`, at the area's origin. Returns the PageWithIndex.
PageWithIndex* addPagedView(engine::Node* area, int pageCount, PageWithIndex::PageBuilder builder);

// `picture` (a content name) after loading it as its centred square, so that the widgets made
// from that name show the square the board is cut from.
std::string squarePicture(const std::string& picture);

// Puts `stars` result stars in the lower-right corner of `picture` (a picture button of a
// browsing screen, scaled to its cell), right to left, each at the star picture's own pixel size
// on screen whatever the picture's scale: the first one's centre half a star plus 15 pixels in
// from the right edge and half a star plus 25 up from the bottom, the next ones 5 pixels apart.
void addResultStars(engine::Node* picture, uint32_t stars);

// The grid of one page of an area of `areaSize`: two columns of `cell` cells with the given
// margins, hanging from the area's top-left corner and centred across its width.
GridLayout* createPageGrid(const engine::Size& areaSize, const engine::Size& cell, float topMargin,
                           float rowSpacing, float columnSpacing);

#pragma once
// The page dots under a paged view: one dot per page in a row centred on the node's origin, the
// dot of the current page drawn with a second picture. With one page or none there are no dots.
// When the row would be wider than the room it is given, a compact "page 3 / 27" stands in for
// it, centred on the origin, so that the index never leaves the screen.

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace engine {
class Label;
}  // namespace engine

class CircleIndex : public engine::Node {
public:
    // Gap between two dots, in design units.
    static constexpr int kDotGap = 5;

    // Name of the compact index's label.
    static constexpr const char* kCompactName = "pageNumber";

    // A new autoreleased row of `count` dots of the pictures `dot` and `selected`, at most
    // `width` design units wide (0: no limit).
    static CircleIndex* create(int count, const std::string& dot, const std::string& selected,
                               float width = 0);
    // Builds the dots (sprites tagged 0 to count - 1 from left to right), or the compact index
    // when they do not fit `width`; nothing for one page or none. A dot picture that cannot load
    // leaves the row without dots (logged).
    void initWith(int count, const std::string& dot, const std::string& selected, float width = 0);
    // Shows page `index` as current; an index outside the row leaves every dot unselected.
    void setCurIndex(int index);

    int getDotCount() const { return dotCount; }
    // Whether the compact "page k / n" stands in for the dots.
    bool isCompact() const { return compact != nullptr; }

    CircleIndex() = default;
    ~CircleIndex() override;

private:
    int dotCount = 0;
    engine::Label* compact = nullptr;  // not owned: a child, when the dots do not fit
    engine::RefPtr<engine::Texture> dotTexture;
    engine::RefPtr<engine::Texture> selectedTexture;
};

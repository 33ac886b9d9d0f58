#pragma once
// The page dots under a paged view: one dot per page in a row centred on the node's origin, the
// dot of the current page drawn with a second picture. With one page or none there are no dots.

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

class CircleIndex : public engine::Node {
public:
    // Gap between two dots, in design units.
    static constexpr int kDotGap = 5;

    // A new autoreleased row of `count` dots of the pictures `dot` and `selected`.
    static CircleIndex* create(int count, const std::string& dot, const std::string& selected);
    // Builds the dots (sprites tagged 0 to count - 1 from left to right); nothing for one page
    // or none. A dot picture that cannot load leaves the row without dots (logged).
    void initWith(int count, const std::string& dot, const std::string& selected);
    // Shows page `index` as current; an index outside the row leaves every dot unselected.
    void setCurIndex(int index);

    int getDotCount() const { return dotCount; }

    CircleIndex() = default;
    ~CircleIndex() override;

private:
    int dotCount = 0;
    engine::RefPtr<engine::Texture> dotTexture;
    engine::RefPtr<engine::Texture> selectedTexture;
};

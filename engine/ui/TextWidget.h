#pragma once
// A text widget drawn with a bitmap font: a Label that can also take part in widget touch
// handling. Its content size follows the text; it is anchored at its centre.

#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine {

class TextWidget : public Widget {
public:
    static TextWidget* create();
    static TextWidget* create(const std::string& text, const std::string& fontFile);
    bool init() override;

    // Switches to the font file `fontFile`; false (logged) when it cannot load.
    bool setFontFile(const std::string& fontFile);
    const std::string& getFontFile() const { return label->getFontFile(); }
    void setString(const std::string& value);
    const std::string& getString() const { return label->getString(); }

    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    RefPtr<Label> label;
};

}  // namespace engine

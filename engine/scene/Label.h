#pragma once
// A line (or lines, split at '\n') of text drawn with a bitmap font, left-aligned. Its content
// size is the widest line's pen advance (advances plus kerning) by the font's line height times
// the number of lines; it is anchored at its centre and tinted by its colour and opacity.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Texture.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Node.h"

namespace engine {

class Label : public Node {
public:
    // A label of `text` in the font file `fontPath`; a font that cannot load gives an empty label
    // (logged) rather than none, so a screen still builds.
    static Label* createWithFont(const std::string& fontPath, const std::string& text);
    static Label* create();
    Label();

    // Switches to another font file; false (logged) when it cannot load.
    bool setFontFile(const std::string& fontPath);
    const std::string& getFontFile() const { return fontFile; }
    void setString(const std::string& value);
    const std::string& getString() const { return text; }

    void draw(Renderer* renderer, const Mat4& transform) override;

private:
    void updateLayout();

    std::string fontFile;
    std::string text;
    std::shared_ptr<const BitmapFont> font;
    RefPtr<Texture> pageTexture;
    std::vector<VertexQuad> quads;
    QuadDrawCommand command;
};

}  // namespace engine

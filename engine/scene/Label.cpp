/*
 * Lays out a string as one textured quad per visible character and submits the quads for drawing.
 * A change of font or text rebuilds the quads and the content size in updateLayout; draw only
 * colours the finished quads and queues them. Positions are in the label's own space with y up and
 * the bottom of the last line at 0, while font offsets and page rows count downwards.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"

namespace engine {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes UTF-8; a malformed sequence becomes U+FFFD and decoding goes on after its first byte.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    std::vector<uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        // The lead byte's high bits tell how many continuation bytes follow.
        size_t extra = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The last continuation byte would lie past the end of the text.
        if (i + extra >= n) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits, then each further byte adds six. For E2 82 AC: E2
        // gives 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, which is U+20AC.
        uint32_t cp = c & (0x3Fu >> extra);
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        if (!ok) {
            out.push_back(kReplacement);
            // Only the lead byte is dropped, so C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

}  // namespace

Label* Label::createWithFont(const std::string& fontPath, const std::string& value) {
    // The label is returned even when the font cannot be loaded; it then has no size and draws
    // nothing.
    Label* label = create();
    label->setFontFile(fontPath);
    label->setString(value);
    return label;
}

Label* Label::create() {
    return makeAutoreleased<Label>();
}

Label::Label() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

bool Label::setFontFile(const std::string& fontPath) {
    fontFile = fontPath;
    font = BitmapFont::load(fontPath);
    // Index 0 exists in every loaded font, as parse refuses one without page 0. A failed load
    // drops the previous font and picture too.
    pageTexture = font ? nodeServices().textureCache->getOrLoad(font->getPageFiles()[0]) : nullptr;
    updateLayout();
    return font != nullptr && pageTexture;
}

void Label::setString(const std::string& value) {
    // The same text is laid out again if it produced no quads, for instance because it was set
    // before the font.
    if (value == text && (!quads.empty() || text.empty()))
        return;
    text = value;
    updateLayout();
}

void Label::updateLayout() {
    quads.clear();
    if (!font) {
        setContentSize(Size());
        return;
    }
    const std::vector<uint32_t> codepoints = decodeUtf8(text);
    const float lineHeight = static_cast<float>(font->getLineHeight());
    const int lineCount =
        1 + static_cast<int>(std::count(codepoints.begin(), codepoints.end(), '\n'));
    const float height = lineHeight * static_cast<float>(lineCount);
    // Without a picture, 1 stands in to keep the divisions below valid; draw skips such quads, but
    // the label still gets its size.
    const float texW = pageTexture ? pageTexture->getContentSize().width : 1.0f;
    const float texH = pageTexture ? pageTexture->getContentSize().height : 1.0f;

    float widest = 0;
    float penX = 0;
    // With a line height of 20 and two lines, the height is 40 and the line tops are at 40 and 20.
    float lineTop = height;
    uint32_t previous = 0;
    uint32_t firstMissing = 0;
    for (uint32_t cp : codepoints) {
        if (cp == '\n') {
            widest = std::max(widest, penX);
            penX = 0;
            lineTop -= lineHeight;
            // Kerning must not reach across a line break.
            previous = 0;
            continue;
        }
        const BitmapFont::Glyph* glyph = font->getGlyph(cp);
        if (!glyph) {
            // Said once per font and character, not at every change of the text.
            static std::set<std::pair<std::string, uint32_t>> reported;
            // One character is reported per layout. The test stops before the set is touched once
            // one is found, so other missing characters stay unrecorded and can be reported by a
            // later layout.
            if (!firstMissing && reported.emplace(fontFile, cp).second)
                firstMissing = cp;
            continue;
        }
        if (previous)
            penX += static_cast<float>(font->getKerning(previous, cp));
        previous = cp;
        // Only page 0 is loaded, so glyphs on other pages get no quad. They and empty glyphs such
        // as spaces still move the pen.
        if (glyph->width > 0 && glyph->height > 0 && glyph->page == 0) {
            const float x0 = penX + static_cast<float>(glyph->xOffset);
            const float x1 = x0 + static_cast<float>(glyph->width);
            // With a line top of 40, an offset of 3 and a height of 10, the quad spans y 27 to 37.
            const float y1 = lineTop - static_cast<float>(glyph->yOffset);
            const float y0 = y1 - static_cast<float>(glyph->height);
            const float u0 = static_cast<float>(glyph->x) / texW;
            const float u1 = static_cast<float>(glyph->x + glyph->width) / texW;
            const float v0 = static_cast<float>(glyph->y) / texH;  // v = 0: the page's top row
            const float v1 = static_cast<float>(glyph->y + glyph->height) / texH;
            VertexQuad quad;
            // Bottom corners take v1, because v grows down the page while y grows up.
            quad.bl = {{x0, y0, 0}, {}, {u0, v1}};
            quad.tl = {{x0, y1, 0}, {}, {u0, v0}};
            quad.br = {{x1, y0, 0}, {}, {u1, v1}};
            quad.tr = {{x1, y1, 0}, {}, {u1, v0}};
            quads.push_back(quad);
        }
        penX += static_cast<float>(glyph->xAdvance);
    }
    // The last line has no newline after it, so its width is counted here.
    widest = std::max(widest, penX);
    if (firstMissing) {
        ENGINE_LOG_WARN("font", "%s has no glyph for U+%04X; it is left out", fontFile.c_str(),
                        static_cast<unsigned>(firstMissing));
    }
    setContentSize(Size(widest, text.empty() ? 0.0f : height));
}

void Label::draw(Renderer* renderer, const Mat4& transform) {
    if (!pageTexture || quads.empty())
        return;
    const RgbColor c = getColor();
    const uint8_t a = getOpacity();
    // The blend function expects premultiplied colour: red 200 at opacity 128 becomes 200 * 128 /
    // 255 = 100.
    const RgbaColor tint{static_cast<uint8_t>(c.r * a / 255), static_cast<uint8_t>(c.g * a / 255),
                         static_cast<uint8_t>(c.b * a / 255), a};
    // Coloured at each draw, so a change of colour or opacity needs no new layout.
    for (VertexQuad& quad : quads)
        quad.bl.color = quad.tl.color = quad.br.color = quad.tr.color = tint;
    command.init(getGlobalDrawOrder(), pageTexture->getName(), ShaderProgram::getBuiltin(),
                 BlendFunc::alphaPremultiplied(), quads.data(), static_cast<int>(quads.size()),
                 transform);
    renderer->addCommand(&command);
}

}  // namespace engine

// The bitmap font: parsing the text format (a small font written here and the shipped one), the
// label's size from advances and kerning, and glyphs on screen by read-back.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Controller.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/RenderTexture.h"
#include "engine/ui/TextWidget.h"
#include "tests/engine/ui/UiTestScene.h"

using namespace engine;

namespace {

// Three glyphs on an 8 x 8 page: 'A' and 'V' (4 x 6, advance 5), ' ' (advance 3); "AV" kerns -1.
const char* kTinyFont =
    "info face=\"Tiny Sans\" size=8 bold=0 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=10 base=8 scaleW=8 scaleH=8 pages=1 packed=0\n"
    "page id=0 file=\"tiny.png\"\n"
    "chars count=3\n"
    "char id=65   x=0 y=0 width=4 height=6 xoffset=0 yoffset=2 xadvance=5 page=0 chnl=15\n"
    "char id=86   x=4 y=0 width=4 height=6 xoffset=1 yoffset=2 xadvance=5 page=0 chnl=15\n"
    "char id=32   x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0 chnl=15\n"
    "char id=oops x=0\n"
    "kernings count=1\n"
    "kerning first=65 second=86 amount=-1\n";

// Label tests that can draw a node into a texture and read its pixels back, on top of the scene,
// data folder and warning list of the base.
class LabelTest : public ui_test::UiTestScene {
protected:
    void TearDown() override {
        // The cache is static and outlives a test. Emptying it makes the next test load its fonts
        // afresh.
        BitmapFont::clearCache();
        UiTestScene::TearDown();
    }

    // Renders `node` into a 256 x 128 transparent picture.
    testing_support::Pixels render(Node* node) {
        RenderTexture* rt = RenderTexture::create(256, 128);
        // Cleared to zero alpha, so an alpha above zero in the result marks a pixel the node has
        // drawn.
        rt->beginWithClear(0, 0, 0, 0);
        // With the identity matrix a node's position is its pixel position, with y counted from
        // the bottom.
        node->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
        rt->end();
        return testing_support::readPixels(rt);
    }
};

}  // namespace

TEST_F(LabelTest, ParsesTheTextFormat) {
    // The path is not opened, as the text is passed in. It serves to place the page file and to
    // name the font in warnings.
    std::optional<BitmapFont> font = BitmapFont::parse(kTinyFont, "/fonts/tiny.fnt");
    ASSERT_TRUE(font.has_value());
    EXPECT_EQ(font->getFace(), "Tiny Sans");
    EXPECT_EQ(font->getSize(), 8);
    EXPECT_EQ(font->getLineHeight(), 10);
    EXPECT_EQ(font->getBase(), 8);
    ASSERT_EQ(font->getPageFiles().size(), 1u);
    EXPECT_EQ(font->getPageFiles()[0], "/fonts/tiny.png");  // next to the font file
    // The text has four char lines. The one with id=oops is skipped with a warning and does not
    // make the whole font fail.
    EXPECT_EQ(font->getGlyphCount(), 3u);
    const BitmapFont::Glyph* v = font->getGlyph('V');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 4);
    EXPECT_EQ(v->width, 4);
    EXPECT_EQ(v->xOffset, 1);
    EXPECT_EQ(v->yOffset, 2);
    EXPECT_EQ(v->xAdvance, 5);
    // Kerning belongs to an ordered pair: 65 then 86 is listed with -1, while the reverse is not
    // listed and gives 0.
    EXPECT_EQ(font->getKerning('A', 'V'), -1);
    EXPECT_EQ(font->getKerning('V', 'A'), 0);
    EXPECT_EQ(font->getGlyph('B'), nullptr);
    ASSERT_EQ(warnings.size(), 1u);  // the broken char line
    EXPECT_NE(warnings[0].find("tiny.fnt"), std::string::npos);
}

TEST_F(LabelTest, RefusesTextThatIsNoFont) {
    // In order: no text, no common line, no page, no glyph, a page file that climbs out of the
    // font's folder, and a line height too large for an integer. Unlike one bad char line, each of
    // these refuses the font.
    const char* broken[] = {
        "",
        "info face=x\npage id=0 file=\"a.png\"\nchar id=65 x=0 y=0 width=1 height=1\n",
        "common lineHeight=10\nchar id=65 x=0 y=0 width=1 height=1\n",
        "common lineHeight=10\npage id=0 file=\"a.png\"\n",
        "common lineHeight=10\npage id=0 file=\"../../secret.png\"\n"
        "char id=65 x=0 y=0 width=1 height=1\n",
        "common lineHeight=99999999999999999999\npage id=0 file=\"a.png\"\n"
        "char id=65 x=0 y=0 width=1 height=1\n",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        warnings.clear();
        EXPECT_FALSE(BitmapFont::parse(text, "bad.fnt").has_value());
        // The number of lines is left open here; what matters is that a refusal is not silent.
        EXPECT_FALSE(warnings.empty());
    }
}

TEST_F(LabelTest, ShippedFontLoadsWithItsPage) {
    std::shared_ptr<const BitmapFont> font = BitmapFont::load("fonts/puzzle.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getPageFiles()[0], "fonts/puzzle.png");
    EXPECT_NE(Controller::getInstance()->getTextureCache()->getOrLoad(font->getPageFiles()[0]),
              nullptr);
    // Printable ASCII and the clock's characters are all there.
    for (char c : std::string("0123456789:ABCxyz ")) {
        // The cast keeps the character code from being negative where char is signed; getGlyph is
        // asked by code.
        EXPECT_NE(font->getGlyph(static_cast<unsigned char>(c)), nullptr) << c;
    }
    EXPECT_GT(font->getKerningCount(), 0u);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(LabelTest, SizeIsTheSumOfAdvancesAndKerning) {
    std::shared_ptr<const BitmapFont> font = BitmapFont::load("fonts/puzzle.fnt");
    ASSERT_NE(font, nullptr);
    const std::string text = "AVA 12:05";
    int expected = 0;
    // Zero stands for "no character yet", so the first glyph gets no kerning.
    unsigned char previous = 0;
    for (unsigned char c : text) {
        if (previous)
            expected += font->getKerning(previous, c);
        // The sum is built from the font's own numbers, so it holds for whatever metrics the font
        // has. With the tiny font "AV" would give 5 - 1 + 5 = 9.
        expected += font->getGlyph(c)->xAdvance;
        previous = c;
    }
    Label* label = Label::createWithFont("fonts/puzzle.fnt", text);
    EXPECT_FLOAT_EQ(label->getContentSize().width, static_cast<float>(expected));
    EXPECT_FLOAT_EQ(label->getContentSize().height, static_cast<float>(font->getLineHeight()));

    // Lines stack by the line height; the widest sets the width.
    label->setString("A\nAVA 12:05");
    // The first line is narrower and adds nothing, and no kerning may carry over the line break:
    // the width is that of the second line alone.
    EXPECT_FLOAT_EQ(label->getContentSize().width, static_cast<float>(expected));
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2.0f * font->getLineHeight());
}

TEST_F(LabelTest, TinyFontLaysGlyphsOutWithOffsetsAndKerning) {
    const std::string folder = dataDir.path();
    // Font and page go into the same folder because the page name "tiny.png" is resolved next to
    // the font file.
    dataDir.write("tiny.fnt", kTinyFont);
    // The page: 'A' is the left half (red), 'V' the right half (blue).
    std::vector<uint8_t> rgba(8 * 8 * 4);
    // Green is left at the zero the vector starts with. All rows are alike, so the result does not
    // depend on which row comes first in the picture.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = &rgba[(y * 8 + x) * 4];
            p[0] = x < 4 ? 255 : 0;
            p[2] = x < 4 ? 0 : 255;
            p[3] = 255;
        }
    // The page has to be on disk before the label that uses it is drawn.
    ASSERT_TRUE(savePixelsAsPng(rgba, 8, 8, folder + "tiny.png"));
    Label* label = Label::createWithFont(folder + "tiny.fnt", "AV");
    EXPECT_EQ(label->getContentSize(), Size(9, 10));  // 5 - 1 + 5
    // This puts the lower left corner of the label's box at the origin, so the pixels below can be
    // read as label coordinates.
    label->setAnchorPoint(Vec2(0, 0));
    testing_support::Pixels pixels = render(label);
    // 'A': x 0..4, y 2..8 (line top 10, yoffset 2); 'V': pen 4 + xoffset 1 = x 5..9.
    EXPECT_EQ(pixels.at(0, 2).r, 255);
    EXPECT_EQ(pixels.at(3, 7).r, 255);
    EXPECT_EQ(pixels.at(0, 8).a, 0);
    EXPECT_EQ(pixels.at(0, 1).a, 0);
    // Column 4 is the gap between the glyphs. Without the kerning 'V' would start at 6, and the
    // blue pixel expected at x 5 would be empty.
    EXPECT_EQ(pixels.at(4, 5).a, 0);
    EXPECT_EQ(pixels.at(5, 5).b, 255);
    EXPECT_EQ(pixels.at(8, 5).b, 255);
    EXPECT_EQ(pixels.at(9, 5).a, 0);
}

TEST_F(LabelTest, TextWidgetDrawsTintedGlyphsWhereTheTextIs) {
    TextWidget* text = TextWidget::create("88:88", "fonts/puzzle.fnt");
    text->setColor({255, 0, 0});
    text->setAnchorPoint(Vec2(0, 0));
    text->setPosition(10, 10);
    const Size size = text->getContentSize();
    // A label without glyphs would have no width and make the pixel counts below meaningless.
    ASSERT_GT(size.width, 50);
    testing_support::Pixels pixels = render(text);
    int inside = 0, outside = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            RgbaColor p = pixels.at(x, y);
            if (p.a == 0)
                continue;
            EXPECT_EQ(p.g, 0);  // white glyphs tinted red
            // The box includes its left and bottom edge but not its right and top one, so it
            // covers exactly size.width by size.height units from (10, 10).
            const bool inBox = x >= 10 && x < 10 + size.width && y >= 10 && y < 10 + size.height;
            (inBox ? inside : outside) += 1;
        }
    }
    // A lower bound and not an exact count, since the number of covered pixels depends on the
    // shapes in the font.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
}

TEST_F(LabelTest, MissingGlyphsAndBrokenTextAreLeftOutWithOneLine) {
    Label* label = Label::createWithFont("fonts/puzzle.fnt", "A");
    const float width = label->getContentSize().width;
    warnings.clear();
    // E2 82 AC is one character, U+20AC. FF cannot occur in UTF-8, and C3 opens a two-byte
    // sequence that the end of the text cuts off. None of them may add to the width of "A".
    label->setString("A\xE2\x82\xAC\xFF\xC3");  // a euro sign, then broken UTF-8
    EXPECT_FLOAT_EQ(label->getContentSize().width, width);
    EXPECT_EQ(warnings.size(), 1u);
    // The same missing character again, in this label or another, is not said again; another
    // missing character is.
    label->setString("\xE2\x82\xAC A");
    Label::createWithFont("fonts/puzzle.fnt", "\xE2\x82\xAC");
    EXPECT_EQ(warnings.size(), 1u);
    // The three bytes decode to 0x2000 + 0x600 + 0x3A = U+263A, the code looked for in the second
    // warning.
    label->setString("\xE2\x98\xBA");  // a smiling face
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[1].find("U+263A"), std::string::npos) << warnings[1];

    warnings.clear();
    // A missing font still gives a label that can be used, with no size and one warning, so
    // callers get an object and not null.
    Label* none = Label::createWithFont("fonts/none.fnt", "12:00");
    EXPECT_EQ(none->getContentSize(), Size(0, 0));
    EXPECT_EQ(warnings.size(), 1u);
    render(none);  // draws nothing, and does not fail
}

#pragma once
// A bitmap font in the text BMFont format (".fnt": "info", "common", "page", "char" and
// "kerning" lines of key=value pairs), with its glyph rectangles, advances and kerning pairs.
// Fonts are parsed once per file and shared; the page picture is loaded by whoever draws.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class BitmapFont {
public:
    // One character: its rectangle on the page picture (pixels, origin top-left), where its
    // top-left corner goes relative to the pen (offsets, y down from the line top) and how far
    // the pen moves after it.
    struct Glyph {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int xOffset = 0;
        int yOffset = 0;
        int xAdvance = 0;
        int page = 0;
    };

    // Parses the text of a ".fnt" file; `fontPath` (content name or absolute path of that file)
    // is used to find the page pictures next to it and to name the file in log lines. Nothing
    // (and one log line) when the text has no "common" line, no page or no character.
    static std::optional<BitmapFont> parse(const std::string& text, const std::string& fontPath);
    // The font of a file, read and parsed on first use; null (and one log line) when the file
    // cannot be read or parsed.
    static std::shared_ptr<const BitmapFont> load(const std::string& fontPath);
    // Forgets the parsed fonts (tests that rewrite a font file).
    static void clearCache();

    const std::string& getFace() const { return face; }
    int getSize() const { return size; }
    int getLineHeight() const { return lineHeight; }
    int getBase() const { return base; }
    // Page pictures, resolved next to the font file (page id = index).
    const std::vector<std::string>& getPageFiles() const { return pageFiles; }
    const Glyph* getGlyph(uint32_t codepoint) const;
    // Extra pen movement between `first` and `second` (0 when the pair has none).
    int getKerning(uint32_t first, uint32_t second) const;
    size_t getGlyphCount() const { return glyphs.size(); }
    size_t getKerningCount() const { return kernings.size(); }

private:
    std::string face;
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    std::vector<std::string> pageFiles;
    std::map<uint32_t, Glyph> glyphs;
    std::map<std::pair<uint32_t, uint32_t>, int> kernings;
};

}  // namespace engine

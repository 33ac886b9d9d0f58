/*
 * Turns the text of a font file into glyph, kerning and page tables and shares one parsed font per
 * path. load looks in a process-wide cache first and, on a miss, hands the file's text to parse.
 * parse splits each line into a tag and its values, fills the tables by tag, and only after the
 * last line decides whether the font is usable. A bad line is skipped and counted instead of
 * failing the whole font. The cache has no lock, so load and clearCache belong on one thread.
 */
#include "engine/scene/BitmapFont.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/io/Files.h"

namespace engine {
namespace {

// Coordinates and sizes beyond this are not a font's, whatever the file says.
constexpr long kMaxMetric = 1 << 15;

// The key=value pairs of one line; quoted values may hold spaces.
struct Line {
    std::string tag;
    std::map<std::string, std::string> values;
};

// The first word is the tag and the rest are pairs: "char id=65 x=10" gives the tag "char" with id
// "65" and x "10". Values stay text until readInt converts them, and a repeated key keeps its last
// value.
Line splitLine(const std::string& text) {
    Line line;
    size_t i = 0;
    const size_t n = text.size();
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r')) ++i;
    };
    skipSpace();
    while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') line.tag += text[i++];
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        std::string key;
        while (i < n && text[i] != '=' && text[i] != ' ' && text[i] != '\t') key += text[i++];
        // The key loop stopped at a space or at the end, so the next pass moves on and the loop
        // cannot stall here.
        if (i >= n || text[i] != '=')
            continue;  // a word without a value: ignored
        ++i;
        std::string value;
        // A quoted value runs to the next quote, with no escapes; without a closing quote it takes
        // the rest of the line.
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n && text[i] != '"') value += text[i++];
            if (i < n)
                ++i;
        } else {
            while (i < n && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                value += text[i++];
        }
        line.values[key] = value;
    }
    return line;
}

// Reads an integer value of `line`; false when it is missing, not a number or out of range.
bool readInt(const Line& line, const char* key, long& out) {
    auto found = line.values.find(key);
    if (found == line.values.end() || found->second.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(found->second.c_str(), &end, 10);
    // The end check makes the whole value count: "12" is read as 12, while "12px" stops at the "p"
    // and is refused. On failure `out` keeps what it held.
    if (errno != 0 || *end != '\0' || value < -kMaxMetric || value > kMaxMetric)
        return false;
    out = value;
    return true;
}

// For values a font can do without: a malformed or out-of-range value gets the fallback just as a
// missing one does, and is not counted as a bad line.
int readIntOr(const Line& line, const char* key, int fallback) {
    long value = 0;
    return readInt(line, key, value) ? static_cast<int>(value) : fallback;
}

// The folder part of a font path, with its slash ("" for a bare name).
std::string folderOf(const std::string& path) {
    // "fonts/a.fnt" gives "fonts/", ready to have a page name appended.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A page name must stay next to its font: no absolute paths, no "..".
bool isSafePageName(const std::string& name) {
    if (name.empty() || name[0] == '/')
        return false;
    // Whole path parts are compared, so "../a.png" is refused while "a..b.png" passes.
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == "..")
            return false;
    return true;
}

// Built on first use. A null entry means the file was read but parse refused it; a path with no
// entry has not been parsed since the last clear.
std::map<std::string, std::shared_ptr<const BitmapFont>>& fontCache() {
    static std::map<std::string, std::shared_ptr<const BitmapFont>> cache;
    return cache;
}

}  // namespace

std::optional<BitmapFont> BitmapFont::parse(const std::string& text, const std::string& fontPath) {
    BitmapFont font;
    bool haveCommon = false;
    int badLines = 0;
    std::stringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw)) {
        const Line line = splitLine(raw);
        if (line.tag == "info") {
            auto face = line.values.find("face");
            if (face != line.values.end())
                font.face = face->second;
            font.size = readIntOr(line, "size", 0);
        } else if (line.tag == "common") {
            long lineHeight = 0;
            // Label steps down by this height for each new line, so zero or less is refused.
            // haveCommon is set only past this check.
            if (!readInt(line, "lineHeight", lineHeight) || lineHeight <= 0) {
                ++badLines;
                continue;
            }
            font.lineHeight = static_cast<int>(lineHeight);
            font.base = readIntOr(line, "base", font.lineHeight);
            haveCommon = true;
        } else if (line.tag == "page") {
            long id = 0;
            auto file = line.values.find("file");
            // The upper limit on the id also bounds the resize below to 256 names.
            if (!readInt(line, "id", id) || id < 0 || id > 255 || file == line.values.end() ||
                !isSafePageName(file->second)) {
                ++badLines;
                continue;
            }
            // Pages may come in any order. If id 2 comes first, the list grows to three names with
            // 0 and 1 empty, and an empty name counts as a page that was not given.
            if (font.pageFiles.size() <= static_cast<size_t>(id))
                font.pageFiles.resize(id + 1);
            font.pageFiles[id] = folderOf(fontPath) + file->second;
        } else if (line.tag == "char") {
            long id = 0, x = 0, y = 0, w = 0, h = 0;
            // The id and the rectangle are required. A zero width or height is allowed, since a
            // space has nothing to draw but still moves the pen.
            if (!readInt(line, "id", id) || id < 0 || !readInt(line, "x", x) || x < 0 ||
                !readInt(line, "y", y) || y < 0 || !readInt(line, "width", w) || w < 0 ||
                !readInt(line, "height", h) || h < 0) {
                ++badLines;
                continue;
            }
            Glyph glyph;
            glyph.x = static_cast<int>(x);
            glyph.y = static_cast<int>(y);
            glyph.width = static_cast<int>(w);
            glyph.height = static_cast<int>(h);
            glyph.xOffset = readIntOr(line, "xoffset", 0);
            glyph.yOffset = readIntOr(line, "yoffset", 0);
            // Without an advance the pen moves by the glyph's own width, so characters do not pile
            // up on each other.
            glyph.xAdvance = readIntOr(line, "xadvance", glyph.width);
            glyph.page = readIntOr(line, "page", 0);
            // A second line for the same id replaces the first.
            font.glyphs[static_cast<uint32_t>(id)] = glyph;
        } else if (line.tag == "kerning") {
            long first = 0, second = 0, amount = 0;
            if (!readInt(line, "first", first) || first < 0 || !readInt(line, "second", second) ||
                second < 0 || !readInt(line, "amount", amount)) {
                ++badLines;
                continue;
            }
            // The key is an ordered pair, so "AV" and "VA" are separate entries. The amount may be
            // negative, which pulls the two together.
            font.kernings[{static_cast<uint32_t>(first), static_cast<uint32_t>(second)}] =
                static_cast<int>(amount);
        }
        // "chars", "kernings" (counts) and unknown lines carry nothing we need.
    }
    // Glyphs on pages the file does not name cannot be drawn.
    for (auto it = font.glyphs.begin(); it != font.glyphs.end();) {
        // Done after the last line because a "char" line may come before the "page" line it refers
        // to. Each glyph dropped here adds to the bad line count.
        const int page = it->second.page;
        if (page < 0 || static_cast<size_t>(page) >= font.pageFiles.size() ||
            font.pageFiles[page].empty()) {
            ++badLines;
            it = font.glyphs.erase(it);
        } else {
            ++it;
        }
    }
    // Checked once those are gone: a font whose characters all lie on such pages has none.
    const bool havePage = !font.pageFiles.empty() && !font.pageFiles[0].empty();
    // Page 0 is required even when other pages exist: Label takes the first page name without
    // checking that there is one.
    if (!haveCommon || !havePage || font.glyphs.empty()) {
        ENGINE_LOG_WARN(
            "font", "%s: not a bitmap font (%s)", fontPath.c_str(),
            !haveCommon ? "no usable common line" : (!havePage ? "no page 0" : "no characters"));
        return std::nullopt;
    }
    if (badLines > 0) {
        ENGINE_LOG_WARN("font", "%s: %d bad line(s) skipped", fontPath.c_str(), badLines);
    }
    return font;
}

std::shared_ptr<const BitmapFont> BitmapFont::load(const std::string& fontPath) {
    auto& cache = fontCache();
    auto found = cache.find(fontPath);
    // This also returns the null kept for a refused font.
    if (found != cache.end())
        return found->second;
    std::optional<std::string> text = Files::getInstance()->readText(fontPath);
    if (!text) {
        // Every label of the font asks for it; a missing file is said once.
        if (Files::getInstance()->isFirstReportOfMissing(fontPath))
            ENGINE_LOG_WARN("font", "%s: cannot read the font file", fontPath.c_str());
        // Nothing is cached for a file that could not be read, so a later call tries again and
        // finds it if it has appeared by then.
        return nullptr;
    }
    std::optional<BitmapFont> font = parse(*text, fontPath);
    if (!font) {
        cache[fontPath] = nullptr;  // said by parse; not parsed (nor said) again
        return nullptr;
    }
    auto shared = std::make_shared<const BitmapFont>(std::move(*font));
    cache[fontPath] = shared;
    return shared;
}

void BitmapFont::clearCache() {
    // Fonts already handed out stay alive through their shared pointers; only the next load parses
    // afresh.
    fontCache().clear();
}

// The pointer leads into this font's own table, so it must not be used after the font is gone.
const BitmapFont::Glyph* BitmapFont::getGlyph(uint32_t codepoint) const {
    auto found = glyphs.find(codepoint);
    return found == glyphs.end() ? nullptr : &found->second;
}

int BitmapFont::getKerning(uint32_t first, uint32_t second) const {
    auto found = kernings.find({first, second});
    return found == kernings.end() ? 0 : found->second;
}

}  // namespace engine

// Fuzzes the bitmap-font parser: any text parses or is refused without a crash, and a font that
// parses answers glyph and kerning lookups for any character.

#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/BitmapFont.h"
#include "fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogLevel(engine::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<engine::BitmapFont> font = engine::BitmapFont::parse(text, "fonts/fuzz.fnt");
    if (!font)
        return 0;
    fuzzing::check(font->getGlyphCount() > 0, "a font without characters was accepted");
    fuzzing::check(!font->getPageFiles().empty(), "a font without pages was accepted");
    for (uint32_t codepoint : {0u, 32u, 65u, 0x263au, 0x10ffffu, 0xffffffffu}) {
        if (const engine::BitmapFont::Glyph* glyph = font->getGlyph(codepoint)) {
            (void)font->getKerning(codepoint, 65);
            fuzzing::check(glyph->page >= 0, "a glyph on a negative page");
        }
    }
    return 0;
}

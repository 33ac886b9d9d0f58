// Fuzzes picture decoding: any bytes decode or are refused without a crash, never beyond the
// size limits, and a decoded picture has the size its header gives, in tightly packed RGBA.

#include <SDL.h>

#include <cstdint>

#include "engine/base/Log.h"
#include "engine/render/PictureFile.h"
#include "fuzz/FuzzFolder.h"

namespace {
// Small enough that a fuzzed header cannot make the run slow.
constexpr int kFuzzMaxSide = 1024;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogLevel(engine::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<engine::PictureHeader> header = engine::readPictureHeader(data, size);
    engine::SurfacePtr picture = engine::decodePicture(data, size, "fuzz.png", kFuzzMaxSide);
    if (!picture)
        return 0;
    fuzzing::check(header.has_value(), "a picture decoded without a header");
    fuzzing::check(picture->w == header->width && picture->h == header->height,
                   "the decoded size differs from the header");
    fuzzing::check(picture->w <= kFuzzMaxSide && picture->h <= kFuzzMaxSide,
                   "a picture larger than allowed was decoded");
    fuzzing::check(picture->pitch == picture->w * 4, "rows are not tightly packed RGBA");
    fuzzing::check(picture->format->format == SDL_PIXELFORMAT_RGBA32, "not RGBA");
    return 0;
}

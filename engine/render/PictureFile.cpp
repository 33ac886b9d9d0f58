#include "engine/render/PictureFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/base/DecoderOutput.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "texture";

uint32_t bigEndian32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

uint16_t bigEndian16(const uint8_t* bytes) {
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// A PNG starts with its signature and then the IHDR chunk, which holds the size.
std::optional<PictureHeader> readPngHeader(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4)) {
        return std::nullopt;
    }
    const uint32_t width = bigEndian32(data + 16);
    const uint32_t height = bigEndian32(data + 20);
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        return std::nullopt;
    }
    return PictureHeader{PictureHeader::Kind::Png, static_cast<int>(width),
                         static_cast<int>(height)};
}

// Whether every chunk of a PNG, up to its end chunk, lies inside the file. A chunk that claims
// more bytes than the file holds would have the decoder check sums over data that is not there,
// which takes seconds for a file of a few hundred bytes.
bool pngChunksFit(const uint8_t* data, size_t size) {
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = bigEndian32(data + at);
        if (length > 0x7fffffffu || length > size - at - 12)
            return false;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + static_cast<size_t>(length);
    }
    return false;
}

// A JPEG is a run of markers; the first start-of-frame marker before the scan holds the size.
std::optional<PictureHeader> readJpegHeader(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return std::nullopt;
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xff)
            return std::nullopt;
        const uint8_t marker = data[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {  // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda)
            return std::nullopt;  // end or scan before a frame
        const size_t length = bigEndian16(data + at + 2);
        if (length < 2)
            return std::nullopt;
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7 || at + 9 > size)
                return std::nullopt;
            const int height = bigEndian16(data + at + 5);
            const int width = bigEndian16(data + at + 7);
            if (width == 0 || height == 0)
                return std::nullopt;
            return PictureHeader{PictureHeader::Kind::Jpeg, width, height};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// Turns straight RGBA into premultiplied RGBA, in place.
void premultiply(SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        uint8_t* pixel =
            static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x, pixel += 4) {
            const unsigned alpha = pixel[3];
            if (alpha == 255)
                continue;
            for (int c = 0; c < 3; ++c) {
                pixel[c] = static_cast<uint8_t>((pixel[c] * alpha + 127) / 255);
            }
        }
    }
}

}  // namespace

void SurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

std::optional<PictureHeader> readPictureHeader(const uint8_t* data, size_t size) {
    if (std::optional<PictureHeader> png = readPngHeader(data, size))
        return png;
    return readJpegHeader(data, size);
}

namespace {

// What `decodePicture` does, with the reason for a refusal in `problem` rather than the log.
SurfacePtr decode(const uint8_t* data, size_t size, const std::string& name, int maxSide,
                  std::string& problem) {
    auto refuse = [&problem](const char* format, auto... values) {
        char text[512];
        std::snprintf(text, sizeof text, format, values...);
        problem = text;
        return nullptr;
    };
    const std::optional<PictureHeader> header = readPictureHeader(data, size);
    if (!header)
        return refuse("\"%s\" is not a PNG or JPEG picture", name.c_str());
    if (header->width > maxSide || header->height > maxSide ||
        static_cast<long long>(header->width) * header->height > kMaxPicturePixels) {
        return refuse(
            "\"%s\" is %d x %d pixels, more than the %d a side or %lld in all that a picture may "
            "have; not loaded",
            name.c_str(), header->width, header->height, maxSide, kMaxPicturePixels);
    }
    if (header->kind == PictureHeader::Kind::Png && !pngChunksFit(data, size))
        return refuse("\"%s\" is a damaged PNG (it ends inside a chunk); not loaded", name.c_str());
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    SurfacePtr decoded;
    {
        // The decoder's own warnings go to the debug log, not the terminal.
        DecoderOutput quiet(kTag);
        decoded.reset(!stream                                    ? nullptr
                      : header->kind == PictureHeader::Kind::Png ? IMG_LoadPNG_RW(stream)
                                                                 : IMG_LoadJPG_RW(stream));
    }
    if (stream)
        SDL_RWclose(stream);
    if (!decoded)
        return refuse("\"%s\" cannot be decoded (%s)", name.c_str(), IMG_GetError());
    if (decoded->w != header->width || decoded->h != header->height) {
        return refuse("\"%s\" decodes to another size than its header says; not loaded",
                      name.c_str());
    }
    // Pictures with an alpha channel usually decode to RGBA already and are used as they are;
    // others (JPEG, paletted or grey PNG) are converted once.
    const bool hasAlpha =
        SDL_ISPIXELFORMAT_ALPHA(decoded->format->format) || decoded->format->palette != nullptr;
    if (decoded->format->format != SDL_PIXELFORMAT_RGBA32) {
        decoded.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!decoded)
            return refuse("\"%s\" cannot be converted to RGBA (%s)", name.c_str(), SDL_GetError());
    }
    if (hasAlpha)
        premultiply(decoded.get());
    return decoded;
}

}  // namespace

SurfacePtr decodePicture(const uint8_t* data, size_t size, const std::string& name, int maxSide) {
    std::string problem;
    SurfacePtr decoded = decode(data, size, name, maxSide, problem);
    if (!decoded)
        ENGINE_LOG_WARN(kTag, "%s", problem.c_str());
    return decoded;
}

SurfacePtr decodePictureQuietly(const uint8_t* data, size_t size, const std::string& name,
                                int maxSide, std::string& problem) {
    return decode(data, size, name, maxSide, problem);
}

void settleSdlCpuFeatures() {
    static const bool settled = [] {
        (void)SDL_HasSSE2();
        (void)SDL_SIMDGetAlignment();
        // A first conversion fixes the blitters' own copy of the features.
        SurfacePtr one(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 24, SDL_PIXELFORMAT_RGB24));
        if (one) {
            SurfacePtr converted(SDL_ConvertSurfaceFormat(one.get(), SDL_PIXELFORMAT_RGBA32, 0));
        }
        return true;
    }();
    (void)settled;
}

}  // namespace engine

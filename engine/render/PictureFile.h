#pragma once
// Decoding of picture files (PNG and JPEG) into premultiplied RGBA. The pixel size is read from
// the file's header before anything is decoded, so a small file that claims a huge picture is
// refused without the memory its pixels would take; a picture is decoded once, in place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct SDL_Surface;

namespace engine {

// The largest picture decoded, whatever the GL allows: 64 MB of RGBA.
constexpr long long kMaxPicturePixels = 4096LL * 4096;

struct PictureHeader {
    enum class Kind { Png, Jpeg };
    Kind kind = Kind::Png;
    int width = 0;
    int height = 0;
};

// The kind and pixel size of a PNG or JPEG from its header alone; nothing when the data is
// neither or its header is damaged.
std::optional<PictureHeader> readPictureHeader(const uint8_t* data, size_t size);

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes `data` into straight RGBA rows turned premultiplied (SDL_PIXELFORMAT_RGBA32, rows
// top first, pitch of width * 4). Null and one log line naming `name` when the data is not a
// PNG or JPEG, its header claims more than `maxSide` pixels a side or more than
// kMaxPicturePixels in all, or the decoder fails.
SurfacePtr decodePicture(const uint8_t* data, size_t size, const std::string& name, int maxSide);
// The same without the log line: why a picture was refused goes to `problem` (for a decode
// ahead of time, whose failures are reported when the picture is loaded the ordinary way).
SurfacePtr decodePictureQuietly(const uint8_t* data, size_t size, const std::string& name,
                                int maxSide, std::string& problem);

// To be called on the thread that starts decoders before it starts them. SDL works out the CPU's
// features (and its blitters from them) the first time anything asks, with no lock: two
// decoders making their first surfaces at once can leave SSE2 out of the answer for the life of
// the process, and the sound mixer, which finds its converters by it, then refuses every MP3.
// Asked here once, on one thread, the answer is whole before any other thread reads it.
void settleSdlCpuFeatures();

}  // namespace engine

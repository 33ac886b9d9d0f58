#include "importer/Thumbnail.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "data/Thumbnails.h"
#include "engine/io/Files.h"

namespace importer {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Copies are shown scaled down further, where the compression shows more.
constexpr int kThumbnailQuality = 90;
// Copies are made of the game's pictures, at most a few megapixels; anything far larger is not
// decoded.
constexpr long long kLargestPixelCount = 64LL * 1024 * 1024;

}  // namespace

bool writeThumbnail(const std::string& picturePath, const std::string& thumbnailPath,
                    std::string& why) {
    SurfacePtr loaded(IMG_Load(picturePath.c_str()));
    if (!loaded) {
        why = std::string("cannot be read as a picture (") + IMG_GetError() + ")";
        return false;
    }
    if (static_cast<long long>(loaded->w) * loaded->h > kLargestPixelCount || loaded->w <= 0 ||
        loaded->h <= 0) {
        why = "is not a picture of a usable size";
        return false;
    }
    // The linear stretch works on 32-bit pixels; halving a side averages each 2 x 2 block.
    SurfacePtr picture(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_XRGB8888, 0));
    if (!picture) {
        why = std::string("cannot be converted (") + SDL_GetError() + ")";
        return false;
    }
    // The cells show a picture's centred square, as the board is cut from it: the copy is of that
    // square alone.
    const int side = std::min(picture->w, picture->h);
    SurfacePtr small;
    if (side > kThumbnailSize || picture->w != picture->h) {
        SDL_Rect square{(picture->w - side) / 2, (picture->h - side) / 2, side, side};
        const int smallSide = std::min(side, kThumbnailSize);
        small.reset(
            SDL_CreateRGBSurfaceWithFormat(0, smallSide, smallSide, 32, SDL_PIXELFORMAT_XRGB8888));
        if (!small || SDL_SoftStretchLinear(picture.get(), &square, small.get(), nullptr) != 0) {
            why = std::string("cannot be scaled (") + SDL_GetError() + ")";
            return false;
        }
    } else {
        small = std::move(picture);
    }
    const size_t slash = thumbnailPath.rfind('/');
    if (slash != std::string::npos &&
        !engine::Files::createDirectories(thumbnailPath.substr(0, slash))) {
        why = "cannot create the folder of " + thumbnailPath;
        return false;
    }
    const std::string part = thumbnailPath + ".part";
    if (IMG_SaveJPG(small.get(), part.c_str(), kThumbnailQuality) != 0 ||
        !engine::Files::syncFile(part) || std::rename(part.c_str(), thumbnailPath.c_str()) != 0 ||
        (slash != std::string::npos &&
         !engine::Files::syncFolder(thumbnailPath.substr(0, slash + 1)))) {
        std::remove(part.c_str());
        why = "cannot write " + thumbnailPath;
        return false;
    }
    return true;
}

}  // namespace importer

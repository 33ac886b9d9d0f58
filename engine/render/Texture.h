#pragma once
// A GL texture with premultiplied colour. Sizes are in pixels; the engine draws one design unit
// per pixel, so a texture's content size equals its pixel size.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Object.h"
#include "engine/base/Types.h"

struct SDL_Surface;

namespace engine {

class Texture : public Object {
public:
    // A texture from straight-alpha RGBA bytes (rows top first); colour is premultiplied on upload.
    static Texture* createWithRGBA(const uint8_t* rgba, int width, int height);
    // A texture from a decoded picture; null (and a log line) if the picture cannot be converted.
    static Texture* createWithSurface(SDL_Surface* surface);
    // An empty texture of the given size, used as a render target.
    static Texture* createEmpty(int width, int height);
    ~Texture() override;

    unsigned getName() const { return name; }
    int getPixelWidth() const { return pixelWidth; }
    int getPixelHeight() const { return pixelHeight; }
    Size getContentSize() const {
        return {static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)};
    }
    // Nearest-neighbour sampling: no smoothing when scaled.
    void setNearestFiltering();
    // Linear sampling (the default).
    void setLinearFiltering();
    bool isNearestFiltering() const { return aliased; }

private:
    Texture() = default;
    bool upload(const uint8_t* premultipliedRgba, int width, int height);

    unsigned name = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool aliased = false;
};

}  // namespace engine

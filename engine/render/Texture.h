#pragma once
// A GL texture with premultiplied colour. Sizes are in pixels; the engine draws one design unit
// per pixel, so a texture's content size equals its pixel size.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefCounted.h"
#include "engine/base/Types.h"

namespace engine {

class Texture : public RefCounted {
public:
    // A texture from straight-alpha RGBA bytes (rows top first); colour is premultiplied on upload.
    static Texture* createWithRGBA(const uint8_t* rgba, int width, int height);
    // A texture from premultiplied RGBA bytes (rows top first, tightly packed), uploaded as they
    // are; null (and a log line) when the size is more than the GL allows.
    static Texture* createWithPremultipliedRGBA(const uint8_t* rgba, int width, int height);
    // The same from rows `rowBytes` apart (at least width * 4): a part of a larger picture is
    // uploaded from where it lies, without a copy.
    static Texture* createWithPremultipliedRGBA(const uint8_t* rgba, int width, int height,
                                                size_t rowBytes);
    // The largest width or height of a texture this GL takes.
    static int getMaxSize();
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
    // A number no other texture made from pixels has had in this process, for keeping what is
    // worked out from a texture's pixels (they never change); 0 for an empty texture, which is
    // drawn into.
    uint64_t getPixelsId() const { return pixelsId; }
    // Whether every pixel has full alpha (a picture without transparency); false for an empty
    // texture, which is drawn into.
    bool isOpaque() const { return opaque; }

private:
    Texture() = default;
    bool upload(const uint8_t* premultipliedRgba, int width, int height, size_t rowBytes);

    unsigned name = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
    bool aliased = false;
    uint64_t pixelsId = 0;
    bool opaque = false;
};

}  // namespace engine

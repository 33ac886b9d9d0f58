/*
 * Makes GL textures from RGBA pixels or with unfilled storage, clamped at the edges and filtered
 * linearly until told otherwise. Straight-alpha pixels are premultiplied in a copy, then follow
 * the premultiplied route. Every creation ends in upload, which checks the sizes before it makes a
 * GL object. When upload refuses, the new object is released and the caller gets null; otherwise
 * the caller gets an autoreleased texture. Uploading and changing the filter both leave the
 * texture bound on the active unit.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GL.h"

namespace engine {

Texture* Texture::createWithRGBA(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> premultiplied(rgba, rgba + static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        unsigned a = premultiplied[i + 3];
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value instead of down: 201 at alpha 128 is 25728 /
            // 255, about 100.9, and gives 101. Alpha 255 leaves a colour as it was and alpha 0
            // makes it 0.
            premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * a + 127) / 255);
        }
    }
    return createWithPremultipliedRGBA(premultiplied.data(), width, height);
}

Texture* Texture::createWithPremultipliedRGBA(const uint8_t* rgba, int width, int height) {
    // A negative width would turn into a huge stride as size_t; held at 0, it reaches upload,
    // which refuses the width itself.
    return createWithPremultipliedRGBA(rgba, width, height,
                                       static_cast<size_t>(std::max(width, 0)) * 4);
}

Texture* Texture::createWithPremultipliedRGBA(const uint8_t* rgba, int width, int height,
                                              size_t rowBytes) {
    static uint64_t lastPixelsId = 0;
    Texture* texture = new Texture();
    if (!texture->upload(rgba, width, height, rowBytes)) {
        texture->release();
        return nullptr;
    }
    // Ids start at 1 and are taken only after a successful upload, so a refused one uses none up.
    texture->pixelsId = ++lastPixelsId;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    texture->opaque = true;
    for (size_t i = 3; i < bytes && texture->opaque; i += 4) texture->opaque = rgba[i] == 255;
    texture->autorelease();
    return texture;
}

int Texture::getMaxSize() {
    // Starting from 0 means that a query that fails makes upload refuse every size.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return maxSize;
}

Texture* Texture::createEmpty(int width, int height) {
    Texture* texture = new Texture();
    // Null pixels reserve storage whose contents are undefined until something is drawn or
    // uploaded into it. The stride of 0 passes because upload checks it only when there are
    // pixels.
    if (!texture->upload(nullptr, width, height, 0)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture::~Texture() {
    if (name)
        glDeleteTextures(1, &name);
}

bool Texture::upload(const uint8_t* premultipliedRgba, int width, int height, size_t rowBytes) {
    if (width <= 0 || height <= 0) {
        ENGINE_LOG_ERROR("texture", "refusing a texture of %d x %d pixels", width, height);
        return false;
    }
    const int maxSize = getMaxSize();
    if (width > maxSize || height > maxSize) {
        ENGINE_LOG_ERROR("texture", "%d x %d pixels is more than this GL allows (%d)", width,
                         height, maxSize);
        return false;
    }
    // The bytes one row needs without padding: 100 pixels take 400, so a stride of 396 is refused,
    // as each row would run into the next.
    const size_t packed = static_cast<size_t>(width) * 4;
    if (premultipliedRgba && rowBytes < packed) {
        ENGINE_LOG_ERROR("texture", "rows of %zu bytes cannot hold %d pixels", rowBytes, width);
        return false;
    }
    pixelWidth = width;
    pixelHeight = height;
    ENGINE_GL_CHECK(glGenTextures(1, &name));
    ENGINE_GL_CHECK(glBindTexture(GL_TEXTURE_2D, name));
    // This is context state, not part of the texture, so it stays at 1 for later uploads too.
    ENGINE_GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    // GL ES 2.0 takes any size without mipmaps when the wrap mode is clamp-to-edge.
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    // Null pixels must take this branch whatever the stride, since the row loop below would
    // compute addresses from a null pointer.
    if (!premultipliedRgba || rowBytes == packed) {
        ENGINE_GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA,
                                     GL_UNSIGNED_BYTE, premultipliedRgba));
    } else {
        // GL ES 2.0 has no row length for unpacking: rows further apart go up one at a time.
        ENGINE_GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA,
                                     GL_UNSIGNED_BYTE, nullptr));
        // With 3 pixels per row and a stride of 16, row 2 is read from byte 32; 12 bytes are used
        // and the last 4 skipped.
        for (int y = 0; y < height; ++y) {
            ENGINE_GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, 1, GL_RGBA,
                                            GL_UNSIGNED_BYTE,
                                            premultipliedRgba + static_cast<size_t>(y) * rowBytes));
        }
    }
    return name != 0;
}

// The filter is stored in the texture object, so it holds for later draws without being set again.
void Texture::setNearestFiltering() {
    aliased = true;
    glBindTexture(GL_TEXTURE_2D, name);
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
}

void Texture::setLinearFiltering() {
    aliased = false;
    glBindTexture(GL_TEXTURE_2D, name);
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
}

}  // namespace engine

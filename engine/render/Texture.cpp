#include "engine/render/Texture.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GL.h"

namespace engine {

Texture* Texture::createWithRGBA(const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> premultiplied(rgba, rgba + static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < premultiplied.size(); i += 4) {
        unsigned a = premultiplied[i + 3];
        for (int c = 0; c < 3; ++c) {
            premultiplied[i + c] = static_cast<uint8_t>((premultiplied[i + c] * a + 127) / 255);
        }
    }
    return createWithPremultipliedRGBA(premultiplied.data(), width, height);
}

Texture* Texture::createWithPremultipliedRGBA(const uint8_t* rgba, int width, int height) {
    static uint64_t lastPixelsId = 0;
    Texture* texture = new Texture();
    if (!texture->upload(rgba, width, height)) {
        texture->release();
        return nullptr;
    }
    texture->pixelsId = ++lastPixelsId;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    texture->opaque = true;
    for (size_t i = 3; i < bytes && texture->opaque; i += 4) texture->opaque = rgba[i] == 255;
    texture->autorelease();
    return texture;
}

int Texture::getMaxSize() {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    return maxSize;
}

Texture* Texture::createEmpty(int width, int height) {
    Texture* texture = new Texture();
    if (!texture->upload(nullptr, width, height)) {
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

bool Texture::upload(const uint8_t* premultipliedRgba, int width, int height) {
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
    pixelWidth = width;
    pixelHeight = height;
    ENGINE_GL_CHECK(glGenTextures(1, &name));
    ENGINE_GL_CHECK(glBindTexture(GL_TEXTURE_2D, name));
    ENGINE_GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    // GL ES 2.0 takes any size without mipmaps when the wrap mode is clamp-to-edge.
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    ENGINE_GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    ENGINE_GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA,
                                 GL_UNSIGNED_BYTE, premultipliedRgba));
    return name != 0;
}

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

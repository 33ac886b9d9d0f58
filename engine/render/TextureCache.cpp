#include "engine/render/TextureCache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/render/PictureFile.h"

namespace engine {

Texture* TextureCache::getOrLoad(const std::string& pathOrName) {
    auto found = textures.find(pathOrName);
    if (found != textures.end())
        return found->second.get();

    auto kept = decodedAhead.find(pathOrName);
    if (kept != decodedAhead.end()) {
        SurfacePtr picture = std::move(kept->second);
        decodedAhead.erase(kept);
        // Decoded before GL could tell its largest texture; one beyond it is read again below,
        // which refuses it with the reason.
        const int maxSize = Texture::getMaxSize();
        if (picture && picture->w <= maxSize && picture->h <= maxSize)
            return upload(pathOrName, *picture);
    }

    SurfacePtr picture = readPicture(pathOrName);
    if (!picture)
        return nullptr;
    return upload(pathOrName, *picture);
}

Texture* TextureCache::upload(const std::string& pathOrName, const SDL_Surface& picture) {
    Texture* texture = Texture::createWithPremultipliedRGBA(
        static_cast<const uint8_t*>(picture.pixels), picture.w, picture.h);
    if (!texture)
        return nullptr;
    textures[pathOrName] = texture;
    return texture;
}

SurfacePtr TextureCache::readPicture(const std::string& pathOrName) {
    std::optional<std::vector<uint8_t>> data = Files::getInstance()->readBytes(pathOrName);
    if (!data) {
        reportMissing(pathOrName);
        return nullptr;
    }
    // The file's bytes go when this returns: they are not needed once decoded.
    return decodePicture(data->data(), data->size(), pathOrName, Texture::getMaxSize());
}

void TextureCache::keepDecoded(const std::string& pathOrName, SurfacePtr picture) {
    if (picture && textures.count(pathOrName) == 0)
        decodedAhead[pathOrName] = std::move(picture);
}

void TextureCache::reportMissing(const std::string& pathOrName) {
    // Every screen and board that asks for a missing picture would repeat the line.
    if (reportedMissing.insert(pathOrName).second)
        ENGINE_LOG_WARN("texture", "cannot read picture \"%s\"", pathOrName.c_str());
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    textures[key] = texture;
}

Texture* TextureCache::findTexture(const std::string& key) const {
    auto found = textures.find(key);
    return found == textures.end() ? nullptr : found->second.get();
}

std::string TextureCache::findKeyOf(const Texture* texture) const {
    for (const auto& entry : textures) {
        if (entry.second.get() == texture)
            return entry.first;
    }
    return std::string();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    textures.erase(key);
    alphaCopies.erase(key);
}

void TextureCache::removeAllTextures() {
    textures.clear();
    decodedAhead.clear();
    alphaCopies.clear();
    reportedMissing.clear();
}

std::shared_ptr<const AlphaCopy> TextureCache::getAlphaCopy(const std::string& pathOrName) {
    auto found = alphaCopies.find(pathOrName);
    if (found != alphaCopies.end())
        return found->second;
    SurfacePtr picture = readPicture(pathOrName);
    if (!picture)
        return nullptr;
    auto copy = std::make_shared<AlphaCopy>();
    copy->width = picture->w;
    copy->height = picture->h;
    copy->alpha.resize(static_cast<size_t>(picture->w) * static_cast<size_t>(picture->h));
    for (int y = 0; y < picture->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
        for (int x = 0; x < picture->w; ++x)
            copy->alpha[static_cast<size_t>(y) * static_cast<size_t>(picture->w) + x] =
                row[x * 4 + 3];
    }
    alphaCopies[pathOrName] = copy;
    return copy;
}

uint8_t AlphaCopy::at(float u, float v) const {
    if (width <= 0 || height <= 0)
        return 0;
    const int x =
        std::clamp(static_cast<int>(std::floor(u * static_cast<float>(width))), 0, width - 1);
    const int y =
        std::clamp(static_cast<int>(std::floor(v * static_cast<float>(height))), 0, height - 1);
    return alpha[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

}  // namespace engine

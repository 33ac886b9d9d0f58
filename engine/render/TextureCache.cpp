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
    // Said once already; decoding it again would only say it again.
    if (refused.count(pathOrName))
        return nullptr;

    SurfacePtr picture = readPicture(pathOrName);
    if (!picture) {
        // A file that is there but refused is not read again; a missing one may yet come.
        if (Files::getInstance()->fileExists(pathOrName))
            refused.insert(pathOrName);
        return nullptr;
    }
    // A picture shown square goes up as its centred square, from where it lies in the decoded
    // rows.
    const auto* pixels = static_cast<const uint8_t*>(picture->pixels);
    int width = picture->w, height = picture->h;
    if (width != height && squareNames.count(pathOrName)) {
        const int side = std::min(width, height);
        pixels += static_cast<size_t>((height - side) / 2) * picture->pitch +
                  static_cast<size_t>((width - side) / 2) * 4;
        if (reportedCut.insert(pathOrName).second) {
            ENGINE_LOG_WARN("texture",
                            "picture \"%s\" is %d x %d pixels, not square; its centred %d x %d "
                            "square is shown",
                            pathOrName.c_str(), width, height, side, side);
        }
        width = height = side;
    }
    Texture* texture = Texture::createWithPremultipliedRGBA(pixels, width, height,
                                                            static_cast<size_t>(picture->pitch));
    if (!texture) {
        refused.insert(pathOrName);
        return nullptr;
    }
    textures[pathOrName] = texture;
    readFromFile.insert(pathOrName);
    return texture;
}

Texture* TextureCache::getOrLoadSquare(const std::string& pathOrName) {
    squareNames.insert(pathOrName);
    auto found = textures.find(pathOrName);
    if (found == textures.end())
        return getOrLoad(pathOrName);
    Texture* held = found->second.get();
    // A texture stored by addTexture has no file to cut again.
    if (held->getPixelWidth() == held->getPixelHeight() || !readFromFile.count(pathOrName))
        return held;
    // Read whole before anything asked for its square: read again (its holders keep the whole).
    textures.erase(found);
    return getOrLoad(pathOrName);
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

void TextureCache::reportMissing(const std::string& pathOrName) {
    // Every screen and board that asks for a missing picture would repeat the line.
    if (reportedMissing.insert(pathOrName).second &&
        Files::getInstance()->isFirstReportOfMissing(pathOrName))
        ENGINE_LOG_WARN("texture", "cannot read picture \"%s\"", pathOrName.c_str());
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    textures[key] = texture;
    readFromFile.erase(key);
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
    readFromFile.erase(key);
    refused.erase(key);
}

void TextureCache::removeAllTextures() {
    textures.clear();
    alphaCopies.clear();
    readFromFile.clear();
    reportedMissing.clear();
    reportedCut.clear();
    refused.clear();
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

#include "engine/render/TextureCache.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/render/PictureFile.h"

namespace engine {

Texture* TextureCache::getOrLoad(const std::string& pathOrName) {
    auto found = textures.find(pathOrName);
    if (found != textures.end())
        return found->second.get();

    std::optional<std::vector<uint8_t>> data = Files::getInstance()->readBytes(pathOrName);
    if (!data) {
        ENGINE_LOG_WARN("texture", "cannot read picture \"%s\"", pathOrName.c_str());
        return nullptr;
    }
    SurfacePtr picture =
        decodePicture(data->data(), data->size(), pathOrName, Texture::getMaxSize());
    data.reset();  // the file's bytes are not needed once decoded
    if (!picture)
        return nullptr;
    Texture* texture = Texture::createWithPremultipliedRGBA(
        static_cast<const uint8_t*>(picture->pixels), picture->w, picture->h);
    if (!texture)
        return nullptr;
    textures[pathOrName] = texture;
    return texture;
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
}

void TextureCache::removeAllTextures() {
    textures.clear();
}

}  // namespace engine

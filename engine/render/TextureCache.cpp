#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

Texture* TextureCache::getOrLoad(const std::string& pathOrName) {
    auto found = textures.find(pathOrName);
    if (found != textures.end())
        return found->second.get();

    std::optional<std::vector<uint8_t>> data =
        FileUtils::getInstance()->getDataFromFile(pathOrName);
    if (!data) {
        ENGINE_LOG_WARN("texture", "cannot read picture \"%s\"", pathOrName.c_str());
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    SDL_Surface* surface = stream ? IMG_Load_RW(stream, 1) : nullptr;
    if (!surface) {
        ENGINE_LOG_WARN("texture", "\"%s\" is not a picture (%s)", pathOrName.c_str(),
                        IMG_GetError());
        return nullptr;
    }
    Texture* texture = Texture::createWithSurface(surface);
    SDL_FreeSurface(surface);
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

void TextureCache::removeTextureForKey(const std::string& key) {
    textures.erase(key);
}

void TextureCache::removeAllTextures() {
    textures.clear();
}

}  // namespace engine

#pragma once
// Loads pictures once and shares them: the cache keeps one reference to every texture it loaded
// until it is told to forget it.

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace engine {

class TextureCache {
public:
    // The texture for a content name or absolute path, loading it on first use; null (and one log
    // line naming the file) when the file is missing, refused or not a picture.
    Texture* getOrLoad(const std::string& pathOrName);
    // Stores a texture made elsewhere (tests, generated pictures) under `key`.
    void addTexture(const std::string& key, Texture* texture);
    Texture* findTexture(const std::string& key) const;
    // The key `texture` is stored under; empty when the cache does not hold it.
    std::string findKeyOf(const Texture* texture) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t size() const { return textures.size(); }

private:
    std::map<std::string, RefPtr<Texture>> textures;
};

}  // namespace engine

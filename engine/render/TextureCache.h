#pragma once
// Loads pictures once and shares them: the cache keeps one reference to every texture it loaded
// until it is told to forget it.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/render/PictureFile.h"
#include "engine/render/Texture.h"

namespace engine {

// The alpha channel of a picture on the CPU, rows top first: for telling what is drawn where
// without reading pixels back from GL.
struct AlphaCopy {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    // The alpha (0 to 255) nearest to texture coordinates (u, v), v = 0 the top row; clamped to
    // the edges.
    uint8_t at(float u, float v) const;
};

class TextureCache {
public:
    // The texture for a content name or absolute path, loading it on first use; null (and one log
    // line naming the file, once per name) when the file is missing, refused or not a picture.
    Texture* getOrLoad(const std::string& pathOrName);
    // The picture `pathOrName` as its centred square, for a picture that is shown whole on a
    // square (a board is cut from it, a cell or a panel shows it): a picture that is not square
    // is cut to the square of its shorter side when it is decoded, with one log line, and the
    // name stays square for every later getOrLoad and preload, so everything that shows it
    // shows the same square. A picture already held whole is read again as its square.
    Texture* getOrLoadSquare(const std::string& pathOrName);
    // Loads those of `pathOrNames` that are not loaded yet, the files decoded side by side on
    // worker threads (where the platform has threads) and their textures made here, so that a
    // screen's pictures take about as long as the largest of them. Quiet: a file that cannot be
    // read or whose header is no picture is left for getOrLoad to report; a picture whose
    // decoding fails is logged then, and getOrLoad does not try it again.
    void preload(const std::vector<std::string>& pathOrNames);
    // Makes `pathOrNames` load as their centred squares from now on, as getOrLoadSquare does
    // (for a preload of pictures shown whole on a square).
    void setShownSquare(const std::vector<std::string>& pathOrNames);
    // The texture of the picture file `pathOrName` decoded elsewhere (PicturePreload), kept as
    // getOrLoad keeps the file it reads (its centred square for a name loaded square). Null
    // (logged) when GL refuses it.
    Texture* addDecodedPicture(const std::string& pathOrName, const SDL_Surface& picture) {
        return keepPicture(pathOrName, picture);
    }
    // Stores a texture made elsewhere (tests, generated pictures) under `key`.
    void addTexture(const std::string& key, Texture* texture);
    Texture* findTexture(const std::string& key) const;
    // The key `texture` is stored under; empty when the cache does not hold it.
    std::string findKeyOf(const Texture* texture) const;
    // The alpha of the picture file `pathOrName`, read and decoded on first use and shared while
    // the cache holds its texture; null (logged) when the file cannot be read as a picture.
    std::shared_ptr<const AlphaCopy> getAlphaCopy(const std::string& pathOrName);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    size_t size() const { return textures.size(); }

private:
    // The picture file `pathOrName` read and decoded; null (logged) when it cannot be.
    SurfacePtr readPicture(const std::string& pathOrName);
    // Logs that a picture cannot be read, once per name (until removeAllTextures).
    void reportMissing(const std::string& pathOrName);
    // The texture of the decoded picture file `pathOrName`, kept under that name: its centred
    // square for a name loaded square. Null (logged) when GL refuses it.
    Texture* keepPicture(const std::string& pathOrName, const SDL_Surface& picture);

    std::map<std::string, RefPtr<Texture>> textures;
    std::map<std::string, std::shared_ptr<const AlphaCopy>> alphaCopies;
    std::set<std::string> reportedMissing;
    // Pictures whose files were read and refused (logged then), until removeAllTextures.
    std::set<std::string> refusedPictures;
    // Names of textures read from their files (not stored by addTexture).
    std::set<std::string> readFromFile;
    // Names loaded as their centred square, and those of them already said to be cut.
    std::set<std::string> squareNames;
    std::set<std::string> reportedCut;
};

}  // namespace engine

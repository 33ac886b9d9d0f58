#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#if !defined(__EMSCRIPTEN__)
#include <thread>
#endif

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/render/PictureFile.h"

namespace engine {

Texture* TextureCache::getOrLoad(const std::string& pathOrName) {
    auto found = textures.find(pathOrName);
    if (found != textures.end())
        return found->second.get();
    if (refusedPictures.count(pathOrName))
        return nullptr;  // said when it was decoded; decoding it again would say it again

    SurfacePtr picture = readPicture(pathOrName);
    if (!picture) {
        // A file that is there but refused is not read again; a missing one may yet come.
        if (Files::getInstance()->fileExists(pathOrName))
            refusedPictures.insert(pathOrName);
        return nullptr;
    }
    return keepPicture(pathOrName, *picture);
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

Texture* TextureCache::keepPicture(const std::string& pathOrName, const SDL_Surface& picture) {
    // A picture shown square goes up as its centred square, from where it lies in the decoded
    // rows.
    const auto* pixels = static_cast<const uint8_t*>(picture.pixels);
    int width = picture.w, height = picture.h;
    if (width != height && squareNames.count(pathOrName)) {
        const int side = std::min(width, height);
        pixels += static_cast<size_t>((height - side) / 2) * static_cast<size_t>(picture.pitch) +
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
                                                            static_cast<size_t>(picture.pitch));
    if (!texture) {
        refusedPictures.insert(pathOrName);
        return nullptr;
    }
    textures[pathOrName] = texture;
    readFromFile.insert(pathOrName);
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

namespace {

// Runs work(0) .. work(count - 1), spread over worker threads and the calling one.
template <typename Work>
void runSpread(size_t count, const Work& work) {
    std::atomic<size_t> next{0};
    auto drain = [&] {
        for (size_t k = next++; k < count; k = next++) work(k);
    };
#if defined(__EMSCRIPTEN__)
    drain();
#else
    // At most this many threads decode at once, the calling one included.
    constexpr unsigned kMaxDecoders = 6;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::min<size_t>({count, cores, kMaxDecoders}) - (count > 0 ? 1 : 0);
    std::vector<std::thread> threads;
    if (helpers > 0)
        settleSdlCpuFeatures();
    // A decoder that fails sets SDL's error text, which SDL keeps per thread: each helper frees
    // its own before it ends, or every such thread would leave it behind.
    for (size_t t = 0; t < helpers; ++t)
        threads.emplace_back([&drain] {
            drain();
            SDL_TLSCleanup();
        });
    drain();
    for (std::thread& thread : threads) thread.join();
#endif
}

}  // namespace

void TextureCache::setShownSquare(const std::vector<std::string>& pathOrNames) {
    squareNames.insert(pathOrNames.begin(), pathOrNames.end());
}

void TextureCache::preload(const std::vector<std::string>& pathOrNames) {
    struct Job {
        std::string name;
        std::vector<uint8_t> data;
        SurfacePtr picture;
    };
    std::vector<Job> jobs;
    Files* files = Files::getInstance();
    for (const std::string& name : pathOrNames) {
        if (textures.count(name) || refusedPictures.count(name) ||
            std::any_of(jobs.begin(), jobs.end(), [&](const Job& job) { return job.name == name; }))
            continue;
        std::optional<std::vector<uint8_t>> data =
            files->fileExists(name) ? files->readBytes(name) : std::nullopt;
        if (!data || !readPictureHeader(data->data(), data->size()))
            continue;  // getOrLoad says why
        jobs.push_back({name, std::move(*data), nullptr});
    }
    const int maxSide = Texture::getMaxSize();
    // The decoders set themselves up on first use; here, before the threads share them.
    if (jobs.size() > 1)
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    runSpread(jobs.size(), [&jobs, maxSide](size_t k) {
        Job& job = jobs[k];
        job.picture = decodePicture(job.data.data(), job.data.size(), job.name, maxSide);
    });
    for (Job& job : jobs) {
        if (!job.picture) {
            refusedPictures.insert(job.name);
            continue;
        }
        keepPicture(job.name, *job.picture);
    }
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
    refusedPictures.erase(key);
    readFromFile.erase(key);
    alphaCopies.erase(key);
}

void TextureCache::removeAllTextures() {
    textures.clear();
    alphaCopies.clear();
    reportedMissing.clear();
    refusedPictures.clear();
    readFromFile.clear();
    reportedCut.clear();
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

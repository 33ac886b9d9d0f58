#include "engine/render/PicturePreload.h"

#include <SDL.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>

#include "engine/io/Files.h"
#include "engine/render/PictureFile.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// GL cannot be asked for its largest texture before its context exists: pictures are decoded up
// to the largest any picture may be, and the cache refuses one the GL turns out not to take.
constexpr int kLargestSide = 4096;

}  // namespace

struct PicturePreload::Work {
    struct Picture {
        std::string name;
        std::string path;
        SurfacePtr decoded;
    };
    std::vector<Picture> pictures;
    std::thread thread;

    void run() {
        for (Picture& picture : pictures) {
            // A whole path: Files reads it without its content folders, which are the main
            // thread's.
            std::optional<std::vector<uint8_t>> data =
                Files::getInstance()->readBytes(picture.path);
            std::string problem;
            if (data) {
                picture.decoded = decodePictureQuietly(data->data(), data->size(), picture.name,
                                                       kLargestSide, problem);
            }
        }
        // SDL keeps a failed decode's error text per thread; this one frees its own as it ends.
        SDL_TLSCleanup();
    }

    void wait() {
        if (thread.joinable())
            thread.join();
    }
};

PicturePreload::PicturePreload(const std::vector<std::string>& names)
    : work(std::make_unique<Work>()) {
#if !defined(__EMSCRIPTEN__)
    for (const std::string& name : names) {
        Files* files = Files::getInstance();
        const std::optional<std::string> path =
            !name.empty() && name[0] == '/'
                ? (files->fileExists(name) ? std::optional<std::string>(name) : std::nullopt)
                : files->contentPath(name);
        std::error_code error;
        const std::filesystem::path whole = path ? std::filesystem::absolute(*path, error) : "";
        if (path && !error)
            work->pictures.push_back({name, whole.lexically_normal().string(), nullptr});
    }
    if (work->pictures.empty())
        return;
    settleSdlCpuFeatures();
    try {
        // SDL keeps a decoder's error in the thread's own storage, freed as the thread ends.
        work->thread = std::thread([work = work.get()] {
            work->run();
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        // No thread to be had: the pictures are loaded when they are asked for.
        work->pictures.clear();
    }
#else
    (void)names;
#endif
}

PicturePreload::~PicturePreload() {
    work->wait();
}

void PicturePreload::handTo(TextureCache& cache) {
    work->wait();
    // Decoded before GL could tell its largest texture: one beyond it is left to getOrLoad,
    // which refuses it with the reason.
    const int maxSize = Texture::getMaxSize();
    for (Work::Picture& picture : work->pictures) {
        const SurfacePtr& decoded = picture.decoded;
        if (!decoded || decoded->w > maxSize || decoded->h > maxSize ||
            cache.findTexture(picture.name))
            continue;
        cache.addDecodedPicture(picture.name, *decoded);
    }
    work->pictures.clear();
}

}  // namespace engine

#pragma once
// Pictures read and decoded on a thread of their own while the main thread waits on something
// else (at start-up: the window opening and the GL driver loading), so that their textures later
// need only the upload. Nothing is logged on that thread: a picture it cannot read or decode is
// left out, and is then loaded, and reported, the ordinary way when it is asked for. In the
// browser there are no threads to spare: the pictures are simply loaded when asked for.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class TextureCache;

class PicturePreload {
public:
    // Starts on `names` (content names or absolute paths, found on the calling thread).
    explicit PicturePreload(const std::vector<std::string>& names);
    // Waits for the thread if `handTo` did not.
    ~PicturePreload();
    PicturePreload(const PicturePreload&) = delete;
    PicturePreload& operator=(const PicturePreload&) = delete;

    // Waits for the thread and makes the texture of every picture it decoded into `cache`
    // (which needs the GL context). Once.
    void handTo(TextureCache& cache);

private:
    struct Work;
    std::unique_ptr<Work> work;
};

}  // namespace engine

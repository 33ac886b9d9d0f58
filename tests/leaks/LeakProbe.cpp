// Leaks on purpose, to show that the leak checker still reports leaks of ours with the
// suppressions in place: after the same start as the tests (offscreen GL, one frame drawn), it
// drops one kind of allocation the suppressions once hid, named by the first argument:
//   surface  a decoded picture (SDL_Surface)
//   strdup   a copied path
//   chunk    a loaded sound effect (Mix_Chunk)
//   none     nothing: the control, which must leave no report
// The checker runs at exit; tests/CMakeLists.txt holds what each run must print.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Headless.h"

namespace {

// Kept where the checker cannot see it until the probe lets go of it.
void* volatile held = nullptr;

void* leakSurface() {
    return IMG_Load((std::string(JIGSAW_CONTENT_DIR) + "/alpha.png").c_str());
}

void* leakCopy() {
    return strdup(engine::Files::getInstance()->getContentRoot().c_str());
}

void* leakChunk() {
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
        return nullptr;
    return Mix_LoadWAV((std::string(JIGSAW_CONTENT_DIR) + "/music/button.wav").c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    if (!engine::startHeadless("leak probe", engine::Size(720, 1280))) {
        std::fprintf(stderr, "leak probe: no offscreen view\n");
        return 2;
    }
    engine::Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    engine::Controller::getInstance()->runFrame(1.0f / 60);

    if (kind == "surface") {
        held = leakSurface();
    } else if (kind == "strdup") {
        held = leakCopy();
    } else if (kind == "chunk") {
        held = leakChunk();
    } else if (kind != "none") {
        std::fprintf(stderr, "usage: leak_probe surface|strdup|chunk|none\n");
        return 2;
    }
    if (kind != "none" && !held) {
        std::fprintf(stderr, "leak probe: could not make the %s to leak\n", kind.c_str());
        return 2;
    }
    std::fprintf(stderr, "leak probe: %s made\n", kind.c_str());
    held = nullptr;  // the only pointer to it is gone: a leak from here on
    return 0;
}

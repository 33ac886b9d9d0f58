// Fuzzes the scene-file reader on the real engine (offscreen GL): any text builds a tree or
// gives null without a crash, and a tree that is built is never deeper than the reader's limit.

#include <stdlib.h>

#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/loader/SceneReader.h"
#include "engine/platform/Headless.h"
#include "engine/scene/Node.h"
#include "fuzz/FuzzFolder.h"

namespace {

int depthOf(const engine::Node* node) {
    int deepest = 0;
    for (const engine::Node* child : node->getChildren()) {
        const int below = 1 + depthOf(child);
        if (below > deepest)
            deepest = below;
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!engine::startHeadless("scene fuzzing", engine::Size(720, 1280)))
        abort();
    engine::Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    engine::setLogLevel(engine::LogLevel::Error);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::Node* root = engine::SceneReader::loadText(text, "Fuzz.csb");
    if (root) {
        fuzzing::check(depthOf(root) <= engine::SceneReader::kMaxDepth,
                       "a tree deeper than the limit was built");
    }
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}

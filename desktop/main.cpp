// The desktop host: reads the command line, points the engine at the content and data folders,
// then does what the phone's start hook does: one debug line under "main", create the
// application object, run it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "app/Sound.h"
#include "board/GroupEffects.h"
#include "data/PackageDataManager.h"
#include "desktop/DemoPlayer.h"
#include "desktop/HostOptions.h"
#include "desktop/PlayStart.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/View.h"

#ifndef JIGSAW_CONTENT_DIR
#define JIGSAW_CONTENT_DIR "content"
#endif

namespace {

bool isReadableFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<HostOptions> options =
        parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "jigsaw: %s\n%s", error.c_str(), hostUsage());
        return 2;
    }
    if (options->help) {
        std::fputs(hostUsage(), stdout);
        return 0;
    }

    if (options->seed)
        engine::setRandomSeed(*options->seed);
    GroupEffects::setShown(!options->noEffects);

    const std::string content =
        options->contentDir.empty() ? JIGSAW_CONTENT_DIR : options->contentDir;
    if (!isReadableFolder(content)) {
        std::fprintf(stderr, "jigsaw: cannot read the content folder \"%s\"\n", content.c_str());
        return 2;
    }
    engine::FileUtils::getInstance()->setContentRoot(content);
    if (!options->dataDir.empty()) {
        if (!engine::FileUtils::createDirectories(options->dataDir)) {
            std::fprintf(stderr, "jigsaw: cannot create the data folder \"%s\"\n",
                         options->dataDir.c_str());
            return 2;
        }
        engine::FileUtils::getInstance()->setWritablePath(options->dataDir);
    }

    engine::ViewConfig config;
    config.offscreen = options->offscreen;
    if (options->offscreen) {
        // Headless frames are drawn at design resolution, one pixel per unit.
        config.width = 720;
        config.height = 1280;
        config.resizable = false;
    }
    engine::View::setConfig(config);

    // The desktop's stand-in for the phone's advertisement: a line in the log.
    engine::JavaBridge::registerStaticMethod(kAppActivityClass, "showAd", "()V", [] {
        ENGINE_LOG_INFO("ad", "an advertisement would be shown here");
    });

    // The developer start: the picture must be found before anything opens.
    std::optional<PlayTarget> playTarget;
    if (!options->playPicture.empty()) {
        playTarget = findPlayTarget(options->playPicture, options->playLevel, error);
        if (!playTarget) {
            std::fprintf(stderr, "jigsaw: %s\n", error.c_str());
            return 2;
        }
    }

    // The demo plays the chosen picture, or the first one of the catalogue at the level.
    if (options->demo && !playTarget) {
        PackageDataManager* catalogue = PackageDataManager::getInstance();
        if (catalogue->getPackageCount(options->playLevel) > 0 &&
            !catalogue->getPackage(options->playLevel, 0).images.empty()) {
            const Package& package = catalogue->getPackage(options->playLevel, 0);
            playTarget = PlayTarget{package, 0, options->playLevel};
        } else {
            std::fprintf(stderr, "jigsaw: the catalogue has no picture to play at level %d\n",
                         options->playLevel);
            return 2;
        }
    }

    ENGINE_LOG_DEBUG("main", "start");
    PlayStartApplication app(std::move(playTarget));
    app.setFrameLimit(options->frames);
    app.setScreenshotPath(options->screenshot);
    DemoPlayer demo(options->offscreen);
    if (options->demo) {
        demo.start();
        // Headless, the demo runs as fast as frames can be drawn, with the clock of 60 per second.
        app.setFixedFrameTime(options->offscreen);
    }
    int status = app.run();
    if (status != 0 && !options->offscreen) {
        std::fprintf(stderr,
                     "jigsaw: no window could be opened; to run without a display use "
                     "--offscreen (for example: jigsaw --offscreen --frames 60 "
                     "--screenshot out.png)\n");
    }
    return status;
}

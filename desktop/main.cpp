// The desktop host: reads the command line, points the engine at the content and data folders,
// then does what the phone's start hook does: one debug line under "main", create the
// application object, run it.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "board/GroupEffects.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "data/PlayerPackages.h"
#include "data/RecordsLock.h"
#include "desktop/ContentFolder.h"
#include "desktop/DemoTour.h"
#include "desktop/HostOptions.h"
#include "desktop/OpenScreen.h"
#include "desktop/PlayStart.h"
#include "desktop/ThrowawayFolder.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Window.h"
#include "importer/PictureImporter.h"
#include "sound/Sound.h"

#ifndef JIGSAW_CONTENT_DIR
#define JIGSAW_CONTENT_DIR "content"
#endif
#ifndef JIGSAW_INSTALLED_CONTENT
#define JIGSAW_INSTALLED_CONTENT "../share/jigsaw"
#endif

namespace {

// --add-pictures: makes one of the player's packages in the save folder and says what it
// made, or why nothing; needs no window.
int addPictures(const HostOptions& options) {
    importer::ImportRequest request;
    request.sourceFolder = options.addPictures;
    request.name = options.packageName;
    request.level = options.playLevel;
    request.target = {engine::Files::getInstance()->saveFolder(), kPlayerPrefix, kPlayerCatalogue};
    const importer::ImportReport report = importer::importPictures(request);
    for (const std::string& line : report.lines) std::printf("jigsaw: %s\n", line.c_str());
    return report.made ? 0 : 1;
}

// Sanitizer builds end the ordinary way, so that their leak check still runs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kQuickExit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kQuickExit = false;
#else
constexpr bool kQuickExit = true;
#endif
#else
constexpr bool kQuickExit = true;
#endif

// The end of a run: every record and picture the game writes is on disk when it is made, so
// nothing is left to do but give the memory back, which the process's end does at once. Ending
// here leaves out the GL driver's and the sound mixer's own teardown (destroying the context,
// joining their threads: tens of milliseconds on a busy machine).
int quickExit(int status) {
    if (!kQuickExit)
        return status;
    std::fflush(nullptr);
    std::_Exit(status);
}

// `path` taken against the working folder, as a player typing it in a terminal means it: the
// file utilities read any name that is not absolute as a content name.
std::string fromWorkingFolder(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

bool isReadableFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           ::access(path.c_str(), R_OK | X_OK) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Files::getInstance()->setAppName(kAppName);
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
    // Every option that names a file or folder (--play names a picture of the catalogue).
    for (std::string* path :
         {&options->contentDir, &options->dataDir, &options->screenshot, &options->addPictures}) {
        *path = fromWorkingFolder(*path);
    }

    if (options->seed)
        engine::setRandomSeed(*options->seed);
    GroupEffects::setShown(!options->noEffects);

    const std::string content =
        findContentFolder(options->contentDir, JIGSAW_INSTALLED_CONTENT, JIGSAW_CONTENT_DIR);
    if (!isReadableFolder(content)) {
        std::fprintf(stderr, "jigsaw: cannot read the content folder \"%s\"\n", content.c_str());
        return 2;
    }
    engine::Files::getInstance()->setContentRoot(content);
    // The demo never touches the player's records: unless given a folder, it keeps its results
    // in one of its own that goes when it ends (SDL turns Ctrl-C and SIGTERM into a quit, so
    // that also runs this).
    std::optional<ThrowawayFolder> demoData;
    if (options->demo && options->dataDir.empty()) {
        demoData.emplace("jigsaw-demo-");
        if (demoData->path().empty()) {
            std::fprintf(stderr, "jigsaw: cannot make a data folder for the demo\n");
            return 2;
        }
        engine::Files::getInstance()->setSaveFolder(demoData->path());
    }
    if (!options->dataDir.empty()) {
        if (!engine::Files::createDirectories(options->dataDir)) {
            std::fprintf(stderr, "jigsaw: cannot create the data folder \"%s\"\n",
                         options->dataDir.c_str());
            return 2;
        }
        // Relative names are content names to Files: the folder is given whole.
        char* absolute = ::realpath(options->dataDir.c_str(), nullptr);
        engine::Files::getInstance()->setSaveFolder(absolute ? absolute : options->dataDir);
        std::free(absolute);
    }

    if (!options->addPictures.empty())
        return addPictures(*options);
    if (options->list) {
        printCatalogue(stdout, content);
        return 0;
    }
    if (options->credits)
        return printCredits(stdout, content) ? 0 : 1;

    engine::WindowConfig config;
    config.offscreen = options->offscreen;
    config.designSize = kDesignSize;
    if (options->offscreen) {
        // Headless frames are drawn at design resolution, one pixel per unit.
        config.width = static_cast<int>(kDesignSize.width);
        config.height = static_cast<int>(kDesignSize.height);
        config.resizable = false;
    }
    engine::Window::setConfig(config);

    // One game per records folder: a second one plays but keeps no results, and says so in the
    // terminal and on its menu (a player who opened the game twice sees why nothing is kept,
    // rather than a window that does not come up). Held until the process ends.
    std::string why;
    RecordsLock recordsLock = RecordsLock::take(engine::Files::getInstance()->saveFolder(),
                                                RecordsLock::Holder::Game, why);
    if (recordsLock.heldElsewhere()) {
        std::fprintf(stderr, "jigsaw: %s; this game keeps no results\n", why.c_str());
        GameData::turnSavingOff("another Jigsaw has the records open");
    } else if (recordsLock.held()) {
        const importer::ImportTarget players{engine::Files::getInstance()->saveFolder(),
                                             kPlayerPrefix, kPlayerCatalogue};
        for (const std::string& line : importer::removeInterruptedImports(players))
            ENGINE_LOG_INFO("main", "%s", line.c_str());
    } else {
        // Saves will say what is wrong with the folder when they fail.
        ENGINE_LOG_WARN("main", "%s; playing without the lock", why.c_str());
    }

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

    // The screen to open must exist before anything opens, too.
    std::optional<ScreenMaker> openScreen;
    if (!options->openScreen.empty()) {
        openScreen = findOpenTarget(options->openScreen, error);
        if (!openScreen) {
            std::fprintf(stderr, "jigsaw: %s\n", error.c_str());
            return 2;
        }
    }

    ENGINE_LOG_DEBUG("main", "start");
    PlayStartApplication app(std::move(playTarget));
    app.setFrameLimit(options->frames);
    app.setScreenshotPath(options->screenshot);
    app.setProcessEndsAfterRun(kQuickExit);
    if (openScreen)
        app.setOpenScreen(std::move(*openScreen));
    logScreenChanges();
    // Headless and without a frame limit, the demo ends after one round.
    DemoTour demo(options->offscreen && options->frames == 0);
    if (options->demo) {
        demo.start();
        // Headless, the demo runs as fast as frames can be drawn, with the clock of 60 per second.
        app.setFixedFrameTime(options->offscreen);
    }
    int status = app.run();
    // A round the demo could not play ends the run as a failure (it has said why).
    if (status == 0 && demo.hasGivenUp())
        status = 3;
    if (status != 0 && !options->offscreen) {
        std::fprintf(stderr,
                     "jigsaw: no window could be opened; to run without a display use "
                     "--offscreen (for example: jigsaw --offscreen --frames 60 "
                     "--screenshot out.png)\n");
    }
    demoData.reset();
    return quickExit(status);
}

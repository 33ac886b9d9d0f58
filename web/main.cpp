// The browser host: the page (web/shell.html) has mounted the player's folder from the browser's
// storage at /data and passes the options of its address as arguments ("?seed=7&open=records"
// becomes --seed 7 --open records); the content is the page's packed folder /content. Then it
// does what the desktop host does: create the application object and launch it. The page's
// animation frames run the game from then on.

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApplication.h"
#include "board/GroupEffects.h"
#include "data/GameData.h"
#include "data/PlayerPackages.h"
#include "desktop/HostOptions.h"
#include "desktop/OpenScreen.h"
#include "desktop/PlayStart.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/Window.h"
#include "importer/PictureImporter.h"
#include "sound/Sound.h"

namespace {

constexpr const char* kContentFolder = "/content";
constexpr const char* kDataFolder = "/data";

// --log LEVEL: what the desktop reads from JIGSAW_LOG; taken out of the arguments.
void takeLogLevel(std::vector<std::string>& args) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--log") {
            setenv("JIGSAW_LOG", args[i + 1].c_str(), 1);
            args.erase(args.begin() + static_cast<long>(i),
                       args.begin() + static_cast<long>(i) + 2);
            return;
        }
    }
}

// The saves handed on to the page and not yet reported on, by number.
std::vector<std::pair<uint64_t, std::string>>& savesInFlight() {
    static std::vector<std::pair<uint64_t, std::string>> saves;
    return saves;
}

// Every save is written through to the browser's storage (the page's jigsawStore); the page
// tells through jigsawStored how that went, and until then the save is pending.
void storeInBrowser(const std::string& path, uint64_t number) {
    savesInFlight().emplace_back(number, path);
    EM_ASM(
        {
            if (Module.jigsawStore)
                Module.jigsawStore($0);
        },
        static_cast<double>(number));
}

// Why the page says this game keeps no records, in words for the player; empty when it does.
std::string whyRecordsAreNotKept() {
    const int state =
        EM_ASM_INT({ return Module.jigsawRecordsState ? Module.jigsawRecordsState() : 0; });
    switch (state) {
        case 0:
            return "";
        case 1:
            return "Jigsaw is open in another tab";
        default:
            return "this browser's storage cannot be opened";
    }
}

// The phone's advertisement is the page's jigsawShowAd(), when the page has one.
void showAd() {
    EM_ASM({
        if (typeof jigsawShowAd == 'function')
            jigsawShowAd();
    });
}

// The page is told when the game is on its menu and when it leaves it (the menu is on top when it
// is the only screen): its "add pictures" control is shown there only (elsewhere it would lie
// over the game's own controls), and a tab that takes over the records starts again there.
void tellThePageAboutTheMenu() {
    static const int watcher = 0;
    static int shown = -1;
    engine::Controller::getInstance()->getScheduler()->scheduleUpdate(&watcher, [](float) {
        const int onMenu = engine::Controller::getInstance()->getSceneCount() == 1 ? 1 : 0;
        if (onMenu == shown)
            return;
        shown = onMenu;
        EM_ASM(
            {
                if (Module.jigsawOnMenu)
                    Module.jigsawOnMenu($0 != 0);
            },
            onMenu);
    });
}

}  // namespace

// The page's answer for the saves handed on up to number `upTo`: stored when `errorName` is
// empty, else refused by the browser's storage (`error` says how, for the log).
extern "C" EMSCRIPTEN_KEEPALIVE void jigsawStored(double upTo, const char* errorName,
                                                  const char* error) {
    const auto number = static_cast<uint64_t>(upTo);
    std::vector<std::string> settled;
    auto& saves = savesInFlight();
    for (auto it = saves.begin(); it != saves.end();) {
        if (it->first > number) {
            ++it;
            continue;
        }
        if (std::find(settled.begin(), settled.end(), it->second) == settled.end())
            settled.push_back(it->second);
        it = saves.erase(it);
    }
    std::string paths;
    for (const std::string& path : settled) paths += (paths.empty() ? "" : ", ") + path;
    if (!*errorName) {
        ENGINE_LOG_INFO("files", "stored in the browser: %s", paths.c_str());
        engine::Files::reportHandedOnSaves(number, "");
        return;
    }
    ENGINE_LOG_ERROR(
        "files",
        "cannot save %s: the browser's storage refused it (%s); tried again at the next save",
        paths.c_str(), error);
    engine::Files::reportHandedOnSaves(number, std::string(errorName) == "QuotaExceededError"
                                                   ? "the browser's storage is full"
                                                   : "the browser's storage refused it");
}

// The page's pictures are in the content folder (or could not be had, which the page has said):
// the player's input, held since the start, is handled from now on.
extern "C" EMSCRIPTEN_KEEPALIVE void jigsawPicturesArrived() {
    ENGINE_LOG_INFO("content", "the pictures are in; the player's input is handled");
    if (engine::Window* window = engine::Controller::getInstance()->getWindow())
        window->holdInput(false);
}

// The page's "add pictures": the chosen files, written to `folder`, become one of the player's
// packages, as --add-pictures makes one on the desktop; its catalogue's save hands the folder on
// to the browser's storage, and the page reloads the game once that has it. What happened goes to
// the console, one line each. 1 when a package was made.
extern "C" EMSCRIPTEN_KEEPALIVE int jigsawAddPictures(const char* folder, int level) {
    importer::ImportRequest request;
    request.sourceFolder = folder;
    request.level = level;
    request.target = {engine::Files::getInstance()->saveFolder(), kPlayerPrefix, kPlayerCatalogue};
    const importer::ImportReport report = importer::importPictures(request);
    for (const std::string& line : report.lines) std::printf("jigsaw: %s\n", line.c_str());
    return report.made ? 1 : 0;
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    takeLogLevel(args);
    engine::Files::getInstance()->setAppName(kAppName);
    std::string error;
    std::optional<HostOptions> options = parseHostOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "jigsaw: %s\n", error.c_str());
        return 2;
    }
    if (options->seed)
        engine::setRandomSeed(*options->seed);
    GroupEffects::setShown(!options->noEffects);

    engine::Files::getInstance()->setContentRoot(kContentFolder);
    engine::Files::getInstance()->setSaveFolder(kDataFolder);
    engine::Files::setSaveListener(storeInBrowser);
    const std::string notKept = whyRecordsAreNotKept();
    if (!notKept.empty())
        GameData::turnSavingOff(notKept);
    engine::JavaBridge::registerStaticMethod(kAppActivityClass, "showAd", "()V", showAd);

    engine::WindowConfig config;
    // The page fetches the pictures after the menu's first frame: until they are in, what the
    // player does waits (every screen past the menu shows pictures). The window is made before
    // the page can say they are in: main runs to the frame loop without giving way.
    config.inputHeld =
        !EM_ASM_INT({ return Module.jigsawPicturesSettled ? Module.jigsawPicturesSettled() : 1; });
    config.designSize = kDesignSize;
    config.resizable = true;
    engine::Window::setConfig(config);

    std::optional<PlayTarget> playTarget;
    if (!options->playPicture.empty()) {
        playTarget = findPlayTarget(options->playPicture, options->playLevel, error);
        if (!playTarget)
            std::fprintf(stderr, "jigsaw: %s\n", error.c_str());
    }
    std::optional<ScreenMaker> openScreen;
    if (!options->openScreen.empty()) {
        openScreen = findOpenTarget(options->openScreen, error);
        if (!openScreen)
            std::fprintf(stderr, "jigsaw: %s\n", error.c_str());
    }

    ENGINE_LOG_DEBUG("main", "start");
    // The application lives as long as the page: the browser runs its frames after main returns.
    static PlayStartApplication app(std::move(playTarget));
    if (openScreen)
        app.setOpenScreen(std::move(*openScreen));
    logScreenChanges();
    tellThePageAboutTheMenu();
    const int status = app.run();
    if (status != 0) {
        EM_ASM({
            if (Module.jigsawFailed)
                Module.jigsawFailed();
        });
    }
    return status;
}

#include "desktop/OpenScreen.h"

#include <cstdlib>
#include <vector>

#include "data/PackageDataManager.h"
#include "engine/base/Log.h"
#include "engine/platform/Controller.h"
#include "screens/PackageListScene.h"
#include "screens/PackageScene.h"
#include "screens/PuzzleScene.h"
#include "screens/RecordScene.h"

namespace {

// One screen that --open can make: its name, the names of its whole-number arguments, a check
// of them against the catalogue (run before the game starts; it sets `error` when they are
// wrong) and the maker (run once the game has launched).
struct OpenableScreen {
    using Args = std::vector<int>;
    const char* name;
    std::vector<const char*> arguments;
    std::function<bool(const Args& args, std::string& error)> check;
    std::function<engine::Scene*(const Args& args)> make;
};

bool checkLevel(int level, std::string& error) {
    if (level >= 0 && level < kGameLevelCount)
        return true;
    error = "the level must be 0, 1 or 2, not " + std::to_string(level);
    return false;
}

bool checkPackage(int level, int index, std::string& error) {
    if (!checkLevel(level, error))
        return false;
    const int count = PackageDataManager::getInstance()->getPackageCount(level);
    if (index >= 0 && index < count)
        return true;
    error = "level " + std::to_string(level) + " has " + std::to_string(count) +
            " packages; there is no package " + std::to_string(index);
    return false;
}

// The screens --open knows; a new one is one entry here.
const std::vector<OpenableScreen>& openableScreens() {
    using Args = OpenableScreen::Args;
    static const std::vector<OpenableScreen> screens = {
        // The menu is the launch scene: nothing goes over it.
        {"menu", {}, nullptr, [](const Args&) -> engine::Scene* { return nullptr; }},
        {"records",
         {},
         nullptr,
         [](const Args&) -> engine::Scene* { return RecordScene::create(); }},
        {"packages",
         {"LEVEL"},
         [](const Args& a, std::string& e) { return checkLevel(a[0], e); },
         [](const Args& a) -> engine::Scene* { return PackageListScene::create(a[0]); }},
        {"package",
         {"LEVEL", "INDEX"},
         [](const Args& a, std::string& e) { return checkPackage(a[0], a[1], e); },
         [](const Args& a) -> engine::Scene* {
             return PackageScene::create(PackageDataManager::getInstance()->getPackage(a[0], a[1]),
                                         a[0]);
         }},
    };
    return screens;
}

std::string formOf(const OpenableScreen& screen) {
    std::string form = screen.name;
    for (const char* argument : screen.arguments) form += std::string(":") + argument;
    return form;
}

std::vector<std::string> splitAtColons(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

bool parseWhole(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0')
        return false;
    out = static_cast<int>(value);
    return true;
}

// What a line of the screen log says about `scene`.
std::string describe(engine::Scene* scene) {
    if (dynamic_cast<PackageListScene*>(scene))
        return "package list";
    if (auto* package = dynamic_cast<PackageScene*>(scene)) {
        return "package \"" + package->getPackage().name + "\" at level " +
               std::to_string(package->getLevel()) + ", " +
               std::to_string(package->getPackage().images.size()) + " pictures";
    }
    if (auto* puzzle = dynamic_cast<PuzzleScene*>(scene))
        return "puzzle of \"" + puzzle->getPicturePath() + "\"";
    if (dynamic_cast<RecordScene*>(scene))
        return "records";
    return "launch scene";
}

}  // namespace

std::string openTargetForms() {
    std::string forms;
    for (const OpenableScreen& screen : openableScreens())
        forms += (forms.empty() ? "" : "|") + formOf(screen);
    return forms;
}

std::optional<ScreenMaker> findOpenTarget(const std::string& target, std::string& error) {
    const std::vector<std::string> parts = splitAtColons(target);
    for (const OpenableScreen& screen : openableScreens()) {
        if (parts[0] != screen.name)
            continue;
        if (parts.size() != screen.arguments.size() + 1) {
            error = "--open " + parts[0] + " is written " + formOf(screen);
            return std::nullopt;
        }
        std::vector<int> args(screen.arguments.size());
        for (size_t i = 0; i < args.size(); ++i) {
            if (!parseWhole(parts[i + 1], args[i])) {
                error = std::string("--open ") + screen.name + ": " + screen.arguments[i] +
                        " must be a whole number, not \"" + parts[i + 1] + "\"";
                return std::nullopt;
            }
        }
        // Checked now, so that a wrong argument stops the start with a message.
        if (screen.check && !screen.check(args, error))
            return std::nullopt;
        return ScreenMaker([&screen, args] { return screen.make(args); });
    }
    error = "--open knows no screen \"" + parts[0] + "\" (" + openTargetForms() + ")";
    return std::nullopt;
}

void logScreenChanges() {
    // The scene on top last frame and the depth of the stack; only compared, never used.
    static const engine::Scene* shown = nullptr;
    static size_t depth = 0;
    static const int watcher = 0;
    engine::Controller::getInstance()->getScheduler()->scheduleUpdate(&watcher, [](float) {
        engine::Controller* controller = engine::Controller::getInstance();
        engine::Scene* running = controller->getRunningScene();
        if (running == shown && controller->getSceneCount() == depth)
            return;
        // A change asked in this frame takes effect at its end: until then the stack has changed
        // but the old screen still runs, and naming it again would be wrong.
        const size_t count = controller->getSceneCount();
        if (count == 0 || controller->getSceneAt(count - 1) != running)
            return;
        shown = running;
        depth = controller->getSceneCount();
        if (running)
            ENGINE_LOG_INFO("screen", "%s", describe(running).c_str());
    });
}

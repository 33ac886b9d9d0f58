/*
 * Takes a snapshot of the drawing switches and some environment variables, and later brings the
 * process back to it. remember must run before restore, which otherwise works from the default
 * values of the fields and an empty variable list. Singletons are not saved but emptied or shut
 * down.
 */
#include "tests/support/ProcessState.h"

#include <cstdlib>

#include "board/GroupEffects.h"
#include "board/SettledGroupsCache.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "render/PieceImageBatch.h"
#include "render/StrokeRender.h"

namespace testing_support {

namespace {

// What tests set to steer SDL and the game's folders.
const char* const kTestedVariables[] = {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE", "SDL_VIDEODRIVER",
                                        "XDG_DATA_HOME", "JIGSAW_LOG"};

}  // namespace

void ProcessState::remember() {
    effectsShown = GroupEffects::areShown();
    bevelShown = StrokeRender::isBevelShown();
    settledCacheEnabled = SettledGroupsCache::isEnabled();
    // Emptied first so that a repeated call replaces the snapshot and adds no second entry for a
    // name.
    environment.clear();
    for (const char* name : kTestedVariables) {
        const char* value = std::getenv(name);
        // An unset variable is kept as nullopt, apart from one set to an empty string, so that
        // restore knows whether to set or unset it.
        environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
}

void ProcessState::restore() {
    using namespace engine;
    Controller* controller = Controller::getInstance();
    // The running scenes are let go before the texture cache and the pool are emptied.
    controller->reset();
    controller->getTextureCache()->removeAllTextures();
    AutoreleasePool::getInstance()->clear();

    // Taken off before the shutdown, so a test's listener hears nothing of it.
    AudioEngine::getInstance()->setRequestListener(nullptr);
    AudioEngine::getInstance()->shutdown();

    // The stores go before the folders they were read from.
    PackageDataManager::resetInstance();
    GameData::resetInstance();
    Files::getInstance()->resetFolders();
    Files::failSaveStepForTesting(std::nullopt);

    // Effects first: switching them switches the bevel too.
    GroupEffects::setShown(effectsShown);
    StrokeRender::setBevelShown(bevelShown);
    SettledGroupsCache::setEnabled(settledCacheEnabled);
    // Switched on outright; remember takes no note of this one.
    PieceImageBatch::setShapeProgramEnabled(true);

    for (const auto& [name, value] : environment) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

}  // namespace testing_support

/*
 * Passes the game's sound requests to the engine's audio singleton, asking the music switch at
 * each request to play, so turning the switch off does not by itself end a track that is already
 * playing.
 */
#include "app/Sound.h"

#include "data/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/JavaBridge.h"

namespace {

constexpr const char* kButtonSound = "music/button.wav";

bool isMusicOn() {
    return GameData::getInstance()->isMusicOn();
}

}  // namespace

void playMusic(const char* path) {
    if (!path || !isMusicOn())
        return;
    engine::AudioEngine::getInstance()->playBackgroundMusic(path, true);
}

void playEffect(const char* path) {
    if (!path || !isMusicOn())
        return;
    engine::AudioEngine::getInstance()->playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void stopMusic() {
    engine::AudioEngine::getInstance()->stopBackgroundMusic();
}

ClickHandler clickWithSound(ClickHandler handler) {
    // The handler is moved into the closure, so the returned function owns it and the caller's
    // variable may go out of scope.
    return [handler = std::move(handler)](engine::Object* sender) {
        playEffect(kButtonSound);
        // A button given no handler still clicks audibly instead of throwing.
        if (handler)
            handler(sender);
    };
}

void showAdmob() {
    engine::JavaMethodInfo info;
    if (engine::JavaBridge::getStaticMethodInfo(info, kAppActivityClass, "showAd", "()V")) {
        engine::JavaBridge::callStaticVoidMethod(info);
        // The lookup leaves a local class reference in `info`; it is released only after the call
        // that needs it.
        engine::JavaBridge::deleteLocalRef(info.classRef);
    }
}

/*
 * Puts the music switch in front of the audio engine: starting a track or an effect first reads
 * the switch, while stopping goes straight through. The click handlers build on these calls, so a
 * wrapped button's sound obeys the same switch.
 */
#include "sound/Sound.h"

#include "data/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/JavaBridge.h"
#include "engine/ui/Button.h"

namespace {

constexpr const char* kButtonSound = "music/button.wav";
constexpr const char* kMenuMusic = "music/gamebg.mp3";
constexpr const char* kSpeakerOn = "res/Speaker-icon.png";
constexpr const char* kSpeakerOff = "res/Ban.png";

bool isMusicOn() {
    return GameData::getInstance()->isMusicOn();
}

}  // namespace

void playMusic(const char* path) {
    // A null path ends the call before the switch is even read.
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
    return [handler = std::move(handler)](engine::RefCounted* sender) {
        // Played before the handler, so the click follows the old setting: turning music off still
        // clicks, turning it on is silent.
        playEffect(kButtonSound);
        // A button given no handler still clicks audibly instead of throwing.
        if (handler)
            handler(sender);
    };
}

void showAdmob() {
    engine::FoundStaticMethod info;
    if (engine::JavaBridge::findStaticMethod(info, kAppActivityClass, "showAd", "()V")) {
        engine::JavaBridge::callStaticMethod(info);
        // Released only after the call that needs it; unreleased JNI local references pile up
        // until control returns to Java.
        engine::JavaBridge::deleteLocalRef(info.classRef);
    }
}

const char* speakerPicture(bool musicOn) {
    return musicOn ? kSpeakerOn : kSpeakerOff;
}

void onMusicSwitch(engine::RefCounted* sender) {
    GameData* data = GameData::getInstance();
    data->switchMusic();
    // Read back after the flip, because playMusic below checks the switch again and would refuse
    // to start under the old value.
    bool on = data->isMusicOn();

    // The menu hands its speaker button in; any other sender just gets no new picture.
    if (auto* button = dynamic_cast<engine::Button*>(sender)) {
        const char* picture = speakerPicture(on);
        button->loadNormalPicture(picture);
        button->loadPressedPicture(picture);
    }

    if (on) {
        playMusic(kMenuMusic);
    } else {
        stopMusic();
    }
}

#pragma once
// The game's sound and advertisement helpers. One setting, the music switch of GameData, silences
// the music track and every sound effect; it is read at every call. `clickWithSound` gives a
// button handler the button sound, and `showAdmob` asks the app's Java activity for an
// advertisement.

#include <functional>

namespace engine {
class Object;
}

// A button's click handler; it receives the button that was tapped.
using ClickHandler = std::function<void(engine::Object*)>;

// The app's Java activity class, which offers the static method "showAd" "()V".
constexpr const char* kAppActivityClass = "org/jigsaw/app/AppActivity";

// Plays `path` as the looped music track if music is on; otherwise leaves the track alone.
void playMusic(const char* path);
// Plays `path` once as a sound effect (pitch 1, centred, full gain) if music is on.
void playEffect(const char* path);
// Stops the music track, keeping its data loaded, whatever the switch says.
void stopMusic();
// A handler that plays "music/button.wav" and then calls its own copy of `handler` with the
// same sender.
ClickHandler clickWithSound(ClickHandler handler);
// Calls the Java activity's "showAd" if it can be found; otherwise does nothing.
void showAdmob();

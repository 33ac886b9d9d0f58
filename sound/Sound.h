#pragma once
// The game's sound and advertisement helpers. One setting, the music switch of GameData, silences
// the music track and every sound effect; it is read at every call. `clickWithSound` gives a
// button handler the button sound, and `showAdmob` asks the app's Java activity for an
// advertisement.

#include "engine/ui/Widget.h"

// A button's click handler; it receives the button that was tapped.
using engine::ClickHandler;

// The app's Java activity class, which offers the static method "showAd" "()V".
constexpr const char* kAppActivityClass = "org/jigsaw/game/GameActivity";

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

// The speaker picture that shows the music switch: "res/Speaker-icon.png" on, "res/Ban.png" off.
const char* speakerPicture(bool musicOn);
// The click handler of the main menu's music switch (wrap it with `clickWithSound`): flips and
// saves the switch, shows the matching speaker picture as the tapped button's normal and pressed
// picture, then starts the menu music or stops the track.
void onMusicSwitch(engine::RefCounted* sender);

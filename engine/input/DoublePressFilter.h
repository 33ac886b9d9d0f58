#pragma once
// The second press of a quick double click or double tap belongs to the screen the first press
// was made on. When the first press opened or closed a screen (or laid a panel over it), the
// second, aimed at the same button, would act on what came up in its place: open the first
// picture of a package, or go back one screen more. Such a press is dropped with its whole
// touch, and so are the quick presses that follow it there. Presses on one screen all count,
// however quick.

#include <cstdint>

#include "engine/base/Types.h"

namespace engine {

class DoublePressFilter {
public:
    // Presses at most this far apart in time (seconds, press to press) and place (design units)
    // are one double click or tap.
    static constexpr double kSeconds = 0.3;
    static constexpr float kDistance = 50.0f;

    // A press at `point` at `seconds`, made when the screen changes counted `screenChanges`
    // (Controller::getScreenChanges): whether it reaches the game.
    bool admit(double seconds, Vec2 point, uint64_t screenChanges);
    // A frame showing the screen `screenChanges` counts was presented at `seconds`. A screen
    // that took long to come up (built on a slow device, or the game busy) has its quick presses
    // counted from when it was first shown: a press made before, or just after, cannot have been
    // meant for it, however long after the first press it arrives.
    void screenShown(double seconds, uint64_t screenChanges);
    // A key went down or up: the next press is no second press (a screen that a key changed
    // between two quick presses is not one the first press opened).
    void forget() { pressedBefore = false; }

private:
    bool pressedBefore = false;
    double lastSeconds = 0;
    Vec2 lastPoint;
    // The screen the first of the quick presses at this place was made on.
    uint64_t firstScreen = 0;
    // The last screen a presented frame showed, and when it was first shown.
    uint64_t shownScreen = 0;
    double shownSeconds = 0;
};

}  // namespace engine

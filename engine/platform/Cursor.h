#pragma once
// Shapes of the mouse pointer over the window. The window sets them (Window::setCursorShape); on a
// phone, or without a window, there is no pointer and setting a shape does nothing.

namespace engine {

enum class CursorShape {
    Arrow,       // the system's own pointer
    OpenHand,    // over something that can be picked up
    ClosedHand,  // while something is held
};

}  // namespace engine

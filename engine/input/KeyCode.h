#pragma once
// Key codes as the game sees them. The numbers of the keys the game reacts to are fixed: 6 for
// the phone's back key (also Escape), 7 for Backspace and 10 for Return.

namespace engine {

enum class KeyCode : int {
    None = 0,
    Pause = 1,
    Back = 6,  // the phone's back key and Escape
    Escape = 6,
    Backspace = 7,
    Tab = 8,
    Return = 10,
    Space = 59,
    Other = 1000,  // any key the game has no use for
};

}  // namespace engine

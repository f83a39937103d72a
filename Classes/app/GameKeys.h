// The keyboard as the game reads it, the same on every host: the host names each key as the
// browser's KeyboardEvent.code does ("Space", "ArrowUp", "KeyJ", "Enter", ...) and does what
// comes back. The jump and pause keys can be changed and are kept with the settings
// ("keyJump", "keyPause", by number); the arrows, Tab, Enter and Backspace always keep their meaning.
#pragma once

#include <string>
#include <string_view>

class GameKeys {
public:
    enum class Result {
        Ignored,  // not the game's key here: a page leaves it to the browser
        Used,
        Tap,      // a jump: the host taps GameApplication::kJumpTapPoint, so that its recorder sees it
    };
    static Result down(std::string_view code, bool shift, bool repeat);
    static Result up(std::string_view code);

    enum class Binding { Jump, Pause };
    static std::string bound(Binding which);  // "Space" and "Escape" unless changed
    // Changes a binding and keeps it. Refused, with the reason in `why`, for a key the game does
    // not know or one that already has a meaning (the other binding, the arrows, Tab, Enter,
    // Backspace, F11).
    static bool bind(Binding which, std::string_view code, std::string& why);
    // A key the game can take: letters, digits, Space, Escape, and a few more.
    static bool known(std::string_view code);
};

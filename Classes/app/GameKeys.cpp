/*
 * Turns the host's key names into game actions, and keeps the jump and pause keys as numbers in
 * the settings store. Every press goes through one fixed order: a jump in a run, the one-switch
 * press, pause, Backspace, and last the menu ring; the first to claim the key decides the Result.
 * Bindings are read from the store at each press, so a change made by bind() holds from the next
 * one. GameApplication does the acting, except that a jump goes back to the host as a Tap.
 */
#include "app/GameKeys.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/GameApplication.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"

using hd::SettingsStore;
using Key = GameApplication::MenuKey;

namespace {

constexpr const char* kJumpKey = "keyJump";
constexpr const char* kPauseKey = "keyPause";

// Keys whose meaning never changes, so a binding cannot take them.
constexpr std::array<std::string_view, 9> kFixed = {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Tab",
                                                    "Enter", "NumpadEnter", "Backspace", "F11"};

// The keys a binding can take, stored by the numbers browsers long gave them (letters and
// digits as their characters).
struct Bindable {
    std::string_view code;
    int number;
};
// Searched in both directions, so each code and each number may appear only once. No number may
// fall among the letters (65 to 90) or digits (48 to 57), which are matched before this table.
constexpr Bindable kOthers[] = {{"Space", 32}, {"Escape", 27}, {"Slash", 191}, {"Period", 190}, {"Comma", 188},
                                {"Semicolon", 186}, {"Quote", 222}, {"Minus", 189}, {"Equal", 187},
                                {"BracketLeft", 219}, {"BracketRight", 221}, {"Backquote", 192}};

bool isFixed(std::string_view code) { return std::find(kFixed.begin(), kFixed.end(), code) != kFixed.end(); }

// A letter or digit is its own character code: "KeyJ" gives 74, "Digit1" gives 49. Zero means no
// bindable key, which is also what readBinding takes as unset.
int numberOf(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3];
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') return code[5];
    for (const Bindable& b : kOthers)
        if (b.code == code) return b.number;
    return 0;
}

std::string codeOf(int number) {
    if (number >= 'A' && number <= 'Z') return std::string("Key") + static_cast<char>(number);
    if (number >= '0' && number <= '9') return std::string("Digit") + static_cast<char>(number);
    for (const Bindable& b : kOthers)
        if (b.number == number) return std::string(b.code);
    return {};
}

// An unset key falls back quietly; a stored number that names no key, such as 13, is logged first.
std::string readBinding(const char* key, const char* fallback) {
    const int stored = SettingsStore::instance().getIntegerForKey(key, 0);
    if (stored == 0) return fallback;
    std::string code = codeOf(stored);
    if (code.empty()) {
        hd::logLine(std::string("keys: the stored ") + key + " (" + std::to_string(stored) +
                    ") is not a key the game takes; " + fallback + " instead");
        return fallback;
    }
    return code;
}

bool isEnter(std::string_view code) { return code == "Enter" || code == "NumpadEnter"; }

}  // namespace

bool GameKeys::known(std::string_view code) { return numberOf(code) != 0 || isFixed(code); }

// Pause asks for the jump key but never the reverse, so the recursion ends after one step. With 80
// stored for both, jump is KeyP and pause becomes Escape; with 27 for both, jump is Escape and
// pause KeyP.
std::string GameKeys::bound(Binding which) {
    if (which == Binding::Jump) return readBinding(kJumpKey, "Space");
    std::string pause = readBinding(kPauseKey, "Escape");
    // Two stored bindings that clash (written by hand): the jump keeps its key.
    return pause == bound(Binding::Jump) ? (pause == "Escape" ? "KeyP" : "Escape") : pause;
}

bool GameKeys::bind(Binding which, std::string_view code, std::string& why) {
    const std::string name(code);
    if (!known(code)) {
        why = "'" + name + "' is not a key the game takes (a letter such as KeyJ, a digit such as Digit1, Space, Escape)";
        return false;
    }
    if (isFixed(code)) {
        why = name + " already has a meaning: the arrows, Tab, Enter and Backspace work the menus";
        return false;
    }
    // Compared with the key in force, not the stored number, so a default is guarded too: Space is
    // refused for pause while jump is unset.
    const Binding other = which == Binding::Jump ? Binding::Pause : Binding::Jump;
    if (bound(other) == name) {
        why = name + " is already the " + (other == Binding::Jump ? "jump" : "pause") + " key";
        return false;
    }
    SettingsStore::instance().setIntegerForKey(which == Binding::Jump ? kJumpKey : kPauseKey, numberOf(code));
    SettingsStore::instance().flush();
    return true;
}

GameKeys::Result GameKeys::down(std::string_view code, bool shift, bool repeat) {
    const std::string jump = bound(Binding::Jump);
    const bool jumpKey = code == jump || code == "ArrowUp";
    // Must come before the menu keys, since ArrowUp is one of them too. Repeats are swallowed, so
    // a held key gives one tap.
    if (jumpKey && GameApplication::jumpKeyJumps()) return repeat ? Result::Used : Result::Tap;
    // With one-switch play off switchKey declines, and the key goes on below as an ordinary press.
    if ((code == jump || isEnter(code)) && !repeat && GameApplication::switchKey(true)) return Result::Used;
    if (code == bound(Binding::Pause)) {
        if (!repeat) GameApplication::pauseKey();
        return Result::Used;
    }
    if (code == "Backspace") {
        if (!repeat) hd::Director::instance().backKey();
        return Result::Used;
    }
    std::optional<Key> menu;
    if (code == "ArrowUp") menu = Key::Up;
    else if (code == "ArrowDown") menu = Key::Down;
    else if (code == "ArrowLeft") menu = Key::Left;
    else if (code == "ArrowRight") menu = Key::Right;
    else if (code == "Tab") menu = shift ? Key::Previous : Key::Next;
    else if (code == jump || isEnter(code)) menu = Key::Press;
    if (!menu) return Result::Ignored;
    // A held arrow keeps moving; a held Enter presses once.
    if (repeat && *menu == Key::Press) return Result::Used;
    // The jump key counts as used even when no button took it, so a page never acts on it as well.
    return GameApplication::menuKey(*menu) || code == jump ? Result::Used : Result::Ignored;
}

GameKeys::Result GameKeys::up(std::string_view code) {
    if (code == bound(Binding::Jump) || isEnter(code)) return GameApplication::switchKey(false) ? Result::Used : Result::Ignored;
    return Result::Ignored;
}

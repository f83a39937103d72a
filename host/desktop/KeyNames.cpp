/*
 * Maps an SDL scancode to a key name: letters and the digits 1 to 9 by arithmetic, the rest from a
 * table, and an empty string for what is in neither. Scancodes stand for places on the keyboard,
 * so the names do not change with the player's layout.
 */
#include "host/desktop/KeyNames.h"

#include <SDL.h>

std::string keyCodeName(int sdlScancode) {
    const auto sc = static_cast<SDL_Scancode>(sdlScancode);
    // SDL numbers the letters in a row: D is 3 after A, which gives KeyD.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return std::string("Key") + static_cast<char>('A' + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return std::string("Digit") + static_cast<char>('1' + (sc - SDL_SCANCODE_1));
    switch (sc) {
        // SDL puts 0 after 9, so the sum above would turn it into a colon.
        case SDL_SCANCODE_0: return "Digit0";
        case SDL_SCANCODE_SPACE: return "Space";
        case SDL_SCANCODE_ESCAPE: return "Escape";
        case SDL_SCANCODE_RETURN: return "Enter";
        case SDL_SCANCODE_KP_ENTER: return "NumpadEnter";
        case SDL_SCANCODE_BACKSPACE: return "Backspace";
        case SDL_SCANCODE_AC_BACK: return "Backspace";  // a phone's or remote's Back
        case SDL_SCANCODE_TAB: return "Tab";
        case SDL_SCANCODE_UP: return "ArrowUp";
        case SDL_SCANCODE_DOWN: return "ArrowDown";
        case SDL_SCANCODE_LEFT: return "ArrowLeft";
        case SDL_SCANCODE_RIGHT: return "ArrowRight";
        case SDL_SCANCODE_F11: return "F11";
        case SDL_SCANCODE_SLASH: return "Slash";
        case SDL_SCANCODE_PERIOD: return "Period";
        case SDL_SCANCODE_COMMA: return "Comma";
        case SDL_SCANCODE_SEMICOLON: return "Semicolon";
        case SDL_SCANCODE_APOSTROPHE: return "Quote";
        case SDL_SCANCODE_MINUS: return "Minus";
        case SDL_SCANCODE_EQUALS: return "Equal";
        case SDL_SCANCODE_LEFTBRACKET: return "BracketLeft";
        case SDL_SCANCODE_RIGHTBRACKET: return "BracketRight";
        case SDL_SCANCODE_GRAVE: return "Backquote";
        default: return "";
    }
}

// SDL's keys under the names the game's keyboard reader takes (the browser's KeyboardEvent.code
// names: "KeyA", "Digit1", "Space", "ArrowUp", ...), by where the key is on the keyboard.
#pragma once

#include <string>

// "" for a key the game has no use for.
std::string keyCodeName(int sdlScancode);

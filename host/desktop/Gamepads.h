// Game controllers on the desktop, through SDL's controller mapping: any face button is the tap
// (a jump in a run, a press in a menu), B is Back, Start pauses, the d-pad and the left stick
// move the menus' ring. Controllers plugged in or out while the game runs are opened and closed.
#pragma once

#include <optional>
#include <vector>

#include "common/PadReader.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

class Gamepads {
public:
    using Press = PadReader::Press;
    using Input = PadReader::Input;

    // Starts SDL's controller part; without it (no such driver) there are no controllers.
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // What one SDL event means for the game, if anything. Opens and closes controllers.
    std::optional<Input> read(const SDL_Event& e);

private:
    bool started_ = false;
    std::vector<SDL_GameController*> open_;
    // Where the left stick stands on each axis: -1, 0 or 1; a push moves the ring once.
    int stickX_ = 0, stickY_ = 0;
};

/*
 * Turns SDL's controller events into the taps, pauses and menu moves the game understands. read is
 * given one event at a time: device events keep open_ up to date, button and stick events become
 * an Input. SDL sends a controller's buttons only once it is open, so the events for added devices
 * must reach read too.
 */
#include "host/desktop/Gamepads.h"

#include <SDL.h>

#include "common/PadReader.h"

namespace {

using Key = GameApplication::MenuKey;

// SDL's axis runs from -32768 to 32767, so the division gives about -1 to 1. held goes by
// reference because it has to last from one event to the next.
int stickStep(int value, int& held) { return PadReader::stickStep(static_cast<float>(value) / 32767.f, held); }

}  // namespace

Gamepads::Gamepads() { started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0; }

Gamepads::~Gamepads() {
    // The controllers are closed while the subsystem they belong to is still running.
    for (SDL_GameController* c : open_) SDL_GameControllerClose(c);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::optional<Gamepads::Input> Gamepads::read(const SDL_Event& e) {
    if (!started_) return std::nullopt;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // In this event which is a device index; in the removed one below it is an instance
            // id, hence the search there.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) open_.push_back(c);
            return std::nullopt;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = open_.begin(); it != open_.end(); ++it) {
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                    SDL_GameControllerClose(*it);
                    // erase invalidates the iterator, so the loop has to stop here.
                    open_.erase(it);
                    break;
                }
            }
            return std::nullopt;
        case SDL_CONTROLLERBUTTONDOWN:
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A:
                case SDL_CONTROLLER_BUTTON_X:
                case SDL_CONTROLLER_BUTTON_Y: return Input{Press::Tap};
                case SDL_CONTROLLER_BUTTON_B:
                case SDL_CONTROLLER_BUTTON_BACK: return Input{Press::Back};
                case SDL_CONTROLLER_BUTTON_START: return Input{Press::Pause};
                case SDL_CONTROLLER_BUTTON_DPAD_UP: return Input{Press::Menu, Key::Up};
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Input{Press::Menu, Key::Down};
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Input{Press::Menu, Key::Left};
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Input{Press::Menu, Key::Right};
                default: return std::nullopt;
            }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                if (int step = stickStep(e.caxis.value, stickX_)) return Input{Press::Menu, step > 0 ? Key::Right : Key::Left};
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // SDL's y grows downwards.
                if (int step = stickStep(e.caxis.value, stickY_)) return Input{Press::Menu, step > 0 ? Key::Down : Key::Up};
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

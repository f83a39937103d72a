// The game's application object: sets up the design screen and the frame rate, runs the first
// scene, and stops and restarts the frame loop and the music with the host.
#pragma once

#include <functional>

#include "engine/base/Math.h"
#include "engine/platform/Application.h"

namespace hd {
class Scene;
}

class GameApplication : public hd::Application {
public:
    GameApplication() = default;
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the first scene is; the hosts' "start on level N" shortcut sets another.
    static void setFirstScene(std::function<hd::Scene*()> make);
    // The hosts' shortcut: level n when n > 0, else a survival run if asked, else the home menu.
    static void startOn(int level, bool survival);
    // An address's level (a link the player may have typed or been sent): level n when the
    // player's store has it open, else the level list, so a link skips no progress. False when
    // it was not open. The store must be open.
    static bool startOnOpenLevel(int level);
    static hd::Scene* makeFirstScene();

    // A keyboard's Escape. Players expect it to pause rather than leave a run: while a level is
    // played or a survival run is under way it opens the pause menu, over the pause menu it
    // resumes, and everywhere else it is the Back key. The phone's Back key stays Back.
    static void pauseKey();
    // The game leaves the player's sight (a hidden tab): a level played or a survival run under
    // way opens its pause menu at once, which the player leaves when ready; anything else, the
    // pause menu included, stays as it is. True when a run was paused.
    static bool pauseRunUnderWay();
    // True where the Back key ends the game: on the home menu (and once it has ended). A host
    // whose Back belongs to a browser lets the browser leave the page there instead.
    static bool backEndsGame();

    // Where a jump key taps, and where a replay's taps land: inside the run's own layer, clear
    // of the HUD's pause button at the top right.
    static constexpr hd::Vec2 kJumpTapPoint{480, 200};
    // A keyboard's Space and Up. True when they jump here: in a level or a survival run under
    // way, its ready state included (the first tap starts it); the host then taps kJumpTapPoint.
    // On every menu, the pause menu and every result screen they press nothing: no button has
    // the keyboard's focus, and a button may lie under the tap point (the pause menu's).
    static bool jumpKeyJumps();

    // The keys that work the buttons of every screen: the arrows and Tab move a ring from button
    // to button, Enter (and Space, Up, where they do not jump) press or move it. In a run under
    // way they do nothing: Space and Up jump there, Escape pauses. True when the key did
    // something, so a page can leave the keys the game did not use to the browser.
    enum class MenuKey { Up, Down, Left, Right, Next, Previous, Press };
    static bool menuKey(MenuKey k);

    // One-switch play, a setting kept as "oneSwitch": one key or button does everything. In a
    // run it jumps (the host taps, as for Space); elsewhere a short press moves the ring on and
    // a press held 0.6 s presses the button under it. True when the press was the switch's.
    static bool oneSwitch();
    static void setOneSwitch(bool on);
    static bool switchKey(bool down);

    // What draws over every screen: the "Progress not saved" notice and the keyboard's ring.
    static void installOverlay();
};

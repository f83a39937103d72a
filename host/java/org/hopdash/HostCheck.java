package org.hopdash;

import java.io.File;

/**
 * Plays the host's part against the native library, the way the app's renderer would:
 * library load, surface creation, frames, a re-created surface, background and foreground.
 * Exits non-zero with a message on the first thing that is wrong.
 */
public final class HostCheck {
    private static final String FIRST_SCENE = "HomeScene";

    private static int gameEndedCalls = 0;

    private HostCheck() {}

    private static void check(boolean ok, String message) {
        if (!ok) {
            System.err.println("HostCheck FAILED: " + message);
            System.exit(1);
        }
    }

    public static void main(String[] args) {
        // A fresh settings file, so the run does not depend on an earlier one.
        String settings = System.getenv("HOPDASH_SETTINGS");
        if (settings != null && !settings.isEmpty()) {
            new File(settings).delete();
        }

        HopdashNative.setHost(() -> gameEndedCalls++);
        HopdashNative.nativeSurfaceCreated(1280, 720);
        check(HopdashNative.nativeRandomSeed() != 1,
              "the random source kept the fixed seed 1: every launch would repeat the same sounds and shakes");
        HopdashNative.nativeStep(30);
        check(HopdashNative.nativeFrameCount() == 30,
              "30 frames stepped after start, frame count is " + HopdashNative.nativeFrameCount());
        String first = HopdashNative.nativeRunningScene();
        check(FIRST_SCENE.equals(first), "first scene should be " + FIRST_SCENE + ", is \"" + first + "\"");
        long firstId = HopdashNative.nativeRunningSceneId();
        check(firstId != 0, "no scene object runs");

        // The surface comes back after the app was away: same game, same scene, frames go on.
        HopdashNative.nativeSurfaceCreated(1280, 720);
        check(FIRST_SCENE.equals(HopdashNative.nativeRunningScene()),
              "a re-created surface must keep the running scene, got \"" + HopdashNative.nativeRunningScene() + "\"");
        check(HopdashNative.nativeFrameCount() == 30,
              "a re-created surface must not restart the frame count, got " + HopdashNative.nativeFrameCount());
        HopdashNative.nativeStep(10);
        check(HopdashNative.nativeRunningSceneId() == firstId,
              "a re-created surface replaced the running scene with a new one (the first screen shown again?)");
        check(HopdashNative.nativeFrameCount() == 40,
              "frames must go on after a re-created surface, got " + HopdashNative.nativeFrameCount());

        // A touch outside every button changes nothing.
        HopdashNative.nativeTouch(HopdashNative.TOUCH_DOWN, 1270, 10);
        HopdashNative.nativeTouch(HopdashNative.TOUCH_MOVE, 1260, 12);
        HopdashNative.nativeTouch(HopdashNative.TOUCH_UP, 1260, 12);
        HopdashNative.nativeStep(5);
        check(FIRST_SCENE.equals(HopdashNative.nativeRunningScene()),
              "a touch outside the buttons changed the scene to \"" + HopdashNative.nativeRunningScene() + "\"");
        check(HopdashNative.nativeFrameCount() == 45, "frame count after the touch is " + HopdashNative.nativeFrameCount());

        // In the background no frames run.
        HopdashNative.nativePause();
        HopdashNative.nativeStep(20);
        check(HopdashNative.nativeFrameCount() == 45,
              "frames advanced in the background: " + HopdashNative.nativeFrameCount());
        HopdashNative.nativeResume();
        HopdashNative.nativeStep(15);
        check(HopdashNative.nativeFrameCount() == 60,
              "frames did not restart in the foreground: " + HopdashNative.nativeFrameCount());
        check(HopdashNative.nativeRunningSceneId() == firstId,
              "background and foreground changed the running scene");

        // A second re-creation while in the background (the usual order on a phone), then back.
        HopdashNative.nativePause();
        HopdashNative.nativeSurfaceCreated(1280, 720);
        HopdashNative.nativeResume();
        HopdashNative.nativeStep(1);
        check(HopdashNative.nativeFrameCount() == 61, "frame count after the second re-creation is " + HopdashNative.nativeFrameCount());
        check(HopdashNative.nativeRunningSceneId() == firstId, "the second re-creation replaced the running scene");

        // A system gesture cancels a press on the play button (design point 300, 176): it must
        // not be pressed. The same press released opens the level list, so the point is on it.
        float playX = 300f * 1280f / 960f;
        float playY = (640f - 176f) * 720f / 640f;
        HopdashNative.nativeTouch(HopdashNative.TOUCH_DOWN, playX, playY);
        HopdashNative.nativeTouch(HopdashNative.TOUCH_CANCEL, playX, playY);
        HopdashNative.nativeStep(60);
        check(HopdashNative.nativeRunningSceneId() == firstId,
              "a cancelled press on play left the home menu for \"" + HopdashNative.nativeRunningScene() + "\"");
        HopdashNative.nativeTouch(HopdashNative.TOUCH_DOWN, playX, playY);
        HopdashNative.nativeTouch(HopdashNative.TOUCH_UP, playX, playY);
        HopdashNative.nativeStep(60);
        check("SelectLevelScene".equals(HopdashNative.nativeRunningScene()),
              "a press released on play should open the level list, shows \"" + HopdashNative.nativeRunningScene() + "\"");

        // A second finger taps play while the first is held on an empty part of the menu: the
        // second finger's press is a tap of its own, and the first one's lift changes nothing.
        HopdashNative.nativeBack();
        HopdashNative.nativeStep(60);
        check(FIRST_SCENE.equals(HopdashNative.nativeRunningScene()),
              "Back in the level list should go home, shows \"" + HopdashNative.nativeRunningScene() + "\"");
        HopdashNative.nativeTouchPointer(HopdashNative.TOUCH_DOWN, 0, 1270, 10);
        HopdashNative.nativeTouchPointer(HopdashNative.TOUCH_POINTER_DOWN, 1, playX, playY);
        HopdashNative.nativeTouchPointer(HopdashNative.TOUCH_POINTER_UP, 1, playX, playY);
        HopdashNative.nativeTouchPointer(HopdashNative.TOUCH_UP, 0, 1270, 10);
        HopdashNative.nativeStep(60);
        check("SelectLevelScene".equals(HopdashNative.nativeRunningScene()),
              "a second finger's tap on play while the first was down should open the level list, shows \""
                  + HopdashNative.nativeRunningScene() + "\"");

        // Back in the level list goes home; that does not end the game.
        HopdashNative.nativeBack();
        HopdashNative.nativeStep(60);
        check(FIRST_SCENE.equals(HopdashNative.nativeRunningScene()),
              "Back in the level list should go home, shows \"" + HopdashNative.nativeRunningScene() + "\"");
        check(gameEndedCalls == 0, "the app was told the game ended before Back on the home menu");
        long beforeEnd = HopdashNative.nativeFrameCount();

        // The Back key on the home menu closes the game: the app is told once, no more frames.
        HopdashNative.nativeBack();
        check(gameEndedCalls == 1, "Back on the home menu must tell the app the game ended (calls: " + gameEndedCalls + ")");
        HopdashNative.nativeStep(5);
        HopdashNative.nativeBack();
        check(HopdashNative.nativeFrameCount() == beforeEnd,
              "frames advanced after Back closed the game: " + HopdashNative.nativeFrameCount());
        check(gameEndedCalls == 1, "the app was told more than once that the game ended (calls: " + gameEndedCalls + ")");

        System.out.println("HostCheck passed");
    }
}

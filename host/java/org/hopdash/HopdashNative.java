package org.hopdash;

/**
 * The native side of the game. Every call must come from the one rendering thread that
 * created the surface: the game is not thread-safe and does no locking.
 */
public final class HopdashNative {
    static {
        // Runs JNI_OnLoad, which keeps the VM handle for later calls into the host.
        System.loadLibrary("hopdash");
    }

    private HopdashNative() {}

    /** The drawing surface was created (first start) or re-created (after being away). */
    public static native void nativeSurfaceCreated(int width, int height);

    /** Advances the game by this many fixed 1/60 s frames, drawing each. */
    public static native void nativeStep(int frames);

    public static final int TOUCH_DOWN = 0;
    public static final int TOUCH_UP = 1;
    public static final int TOUCH_MOVE = 2;
    /** The system took the touch away (MotionEvent.ACTION_CANCEL): nothing it pressed is activated. */
    public static final int TOUCH_CANCEL = 3;

    /** A further finger went down (MotionEvent.ACTION_POINTER_DOWN): a touch of its own. */
    public static final int TOUCH_POINTER_DOWN = 5;
    /** A further finger was lifted (MotionEvent.ACTION_POINTER_UP). */
    public static final int TOUCH_POINTER_UP = 6;

    /** Input of one pointer (pointer 0) in surface pixels, origin at the top-left corner. */
    public static native void nativeTouch(int action, float x, float y);

    /**
     * Input of one finger, named by its MotionEvent pointer id, in surface pixels from the
     * top-left corner. The app passes getActionMasked() and, for ACTION_POINTER_DOWN and _UP,
     * the id at getActionIndex(); for ACTION_MOVE each pointer's position. A finger's press is a
     * tap of its own whatever the other fingers do: it lets go of what an earlier finger holds.
     */
    public static native void nativeTouchPointer(int action, int pointerId, float x, float y);

    /** The device's Back key. */
    public static native void nativeBack();

    /** The app went to the background. */
    public static native void nativePause();

    /** The app comes back to the foreground. */
    public static native void nativeResume();

    /** Class name of the running scene's first layer, or "" when no scene runs. */
    public static native String nativeRunningScene();

    /** Identity of the running scene object (0 when none): tells "same scene" from "a new one of the same class". */
    public static native long nativeRunningSceneId();

    /** Frames stepped since the game started. */
    public static native long nativeFrameCount();

    /** The seed the game's random source started from (new from the system's entropy at each launch). */
    public static native long nativeRandomSeed();

    /** What the library asks of the app. */
    public interface Host {
        /**
         * The game has ended (Back on the home menu); no more frames will move. Called once, on
         * the rendering thread, from inside the entry call that ended it: the activity finishes
         * itself, e.g. with runOnUiThread(activity::finish).
         */
        void gameEnded();
    }

    private static volatile Host host;

    /** The app registers itself before its first surface creation. */
    public static void setHost(Host h) {
        host = h;
    }

    /** Called by the library (see Host.gameEnded). */
    private static void onGameEnded() {
        Host h = host;
        if (h != null) {
            h.gameEnded();
        }
    }
}

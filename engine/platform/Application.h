// The application object the host drives: one per process. The host calls run() once the
// surface exists; the engine then calls the three lifecycle hooks on the game thread.
#pragma once

namespace hd {

class Application {
public:
    virtual ~Application();
    static Application* shared() { return instance_; }

    // Once, when the engine has started: set up the screen and run the first scene.
    // Returns false if the game cannot start.
    virtual bool applicationDidFinishLaunching() = 0;
    // The host app was paused: stop the frame loop, pause the music.
    virtual void applicationDidEnterBackground() = 0;
    // The host app comes back: restart the frame loop, resume the music.
    virtual void applicationWillEnterForeground() = 0;

    // Starts the application: calls applicationDidFinishLaunching.
    bool run();

protected:
    Application();

private:
    static Application* instance_;
};

}  // namespace hd

// The page's side of recorded runs: every run the player plays is kept (as on the desktop) in
// the page's localStorage, and after a pass or a survival run the page is offered a link to
// share it; a page opened on such a link watches the run instead, on a store of its own, with
// the player's input and progress left alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/Replay.h"
#include "common/ReplayTaps.h"
#include "common/ResultSettle.h"
#include "engine/base/Ref.h"

namespace hd {
class Layer;
}
class KeptRuns;
class RunRecorder;

class WebRuns {
public:
    // The kept runs' folder in the page's memory file system; localStorage keeps a copy of each
    // file under "hopdash-runs:<file>".
    static constexpr const char* kFolder = "/home/web_user/hopdash/replays";

    WebRuns();
    ~WebRuns();

    // Puts the stored runs back in the folder, reads them and records from now on.
    void startRecording();
    // The run under way is kept as left (the page is closing); recording goes on.
    void keepRunUnderWay();
    // A fresh game for tests: nothing more is recorded on this page.
    void stopRecording();

    // Reads the link; true when it holds a run to watch, else the page is told why not.
    bool startWatching(const std::string& link);
    bool watching() const { return watched_.has_value(); }
    // While a watched run plays (or waits for its files) its taps alone play it; once it has
    // ended at its result or its last frame, the watcher has the game.
    bool watchHoldsInput() const { return watching() && !watchEnded_; }
    bool watchStarted() const { return watchStarted_; }
    // After the scene of the watched run has replaced the first screen.
    void watchFromHere();
    const Replay& watched() const { return *watched_; }

    // Around every step and after every touch's beginning the host gives the game.
    void beforeStep();
    void afterStep();
    void touchBegan();

private:
    void kept(const Replay& run);

    std::unique_ptr<KeptRuns> keptRuns_;
    std::unique_ptr<RunRecorder> recorder_;
    hd::RefPtr<hd::Layer> offeredFor_;  // the run whose link the page offers, while it shows
    std::optional<Replay> watched_;
    ResultSettle watchEnd_;  // the watch ends once the run's result has played out
    uint64_t watchStart_ = 0;
    ReplayTaps watchTaps_;
    bool watchStarted_ = false;
    bool watchEnded_ = false;
};

// The page's side of recorded runs: every run the player plays is kept (as on the desktop) in
// the page's localStorage, and after a pass or a survival run the page is offered a link to
// share it; a page opened on such a link watches the run instead, on a store of its own, with
// the player's input and progress left alone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/Replay.h"
#include "engine/base/Ref.h"

namespace hd {
class Layer;
}
class KeptRuns;

class WebRuns {
public:
    // The kept runs' folder in the page's memory file system; localStorage keeps a copy of each
    // file under "hopdash-runs:<file>".
    static constexpr const char* kFolder = "/home/web_user/hopdash/replays";

    WebRuns();
    ~WebRuns();

    // Puts the stored runs back in the folder and reads them, ready to keep the runs recorded.
    void startRecording();
    // A run the game's recorder ended: kept, and the page offered its link after a pass.
    void kept(const Replay& run);
    // A fresh game for tests: its runs are not the player's, nothing more is offered.
    void stopRecording();

    // Reads the link; true when it holds a run to watch, else the page is told why not.
    bool startWatching(const std::string& link);
    bool watching() const { return watched_.has_value(); }
    // While a watched run plays (or waits for its files) its taps alone play it; once it has
    // ended at its result or its last frame, the watcher has the game.
    bool watchHoldsInput() const { return watching() && !watchEnded_; }
    bool watchStarted() const { return watchStarted_; }
    // After the game session has put the watched run's scene in place of the first screen.
    void watchFromHere();
    // The watched run has ended at its result or its last frame: the page is told how.
    void watchEnded();
    const Replay& watched() const { return *watched_; }

    // After every step: the offer of a link goes once its run is no longer shown.
    void afterStep();

private:
    std::unique_ptr<KeptRuns> keptRuns_;
    hd::RefPtr<hd::Layer> offeredFor_;  // the run whose link the page offers, while it shows
    std::optional<Replay> watched_;
    bool watchStarted_ = false;
    bool watchEnded_ = false;
};

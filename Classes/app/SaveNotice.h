// Tells the player when progress could not be saved ("Progress not saved: disk full"), over
// whatever screen shows: the Director's overlay. Each failed save shows it for a few seconds,
// so a fault that stays shows it again at every save; a save that succeeds clears it. It also
// gives a failed save its next try when the screen changes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/Node.h"

namespace hd {
class Label;
class Scene;
}  // namespace hd

class SaveNotice : public hd::Node {
public:
    // How long one failure stays on screen, in seconds of play.
    static constexpr float kShownSeconds = 4.f;

    static SaveNotice* create();
    // The text on screen now, or "" when no notice shows.
    static std::string shownText();

    void update(float dt) override;
    void draw(hd::Renderer& r, const hd::Affine& toWorld, uint8_t opacity) override;
    const char* kindName() const override { return "SaveNotice"; }

private:
    SaveNotice() = default;
    bool init();

    hd::Label* label_ = nullptr;
    std::uint64_t failuresSeen_ = 0;
    float shownFor_ = 0;
    hd::Scene* lastScene_ = nullptr;  // compared only, never followed
};

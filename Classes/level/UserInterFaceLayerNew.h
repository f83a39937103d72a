// The heads-up layer over a running level: hero icon with the lives left, the level number and
// the pause button. It claims no touches itself; only its pause button does.
#pragma once

#include "engine/scene/Layer.h"

namespace hd {
class Label;
class Sprite;
}  // namespace hd

class UserInterFaceLayerNew : public hd::Layer {
public:
    static UserInterFaceLayerNew* createWithLevel(int level);
    bool initWithLevel(int level);

    // Shows a new life count with a shake; the same count again changes nothing.
    void setLife(int life);
    void selectMenu();
    void pauseButtonPressed();

    int lifeCount() const { return lifeCount_; }
    hd::Label* lifeLabel() const { return lifeLabel_; }

private:
    int lifeCount_ = -1;  // a value no life count takes, so the first setLife always shows
    int levelNumber_ = 0;
    hd::Label* lifeLabel_ = nullptr;
    hd::Label* levelLabel_ = nullptr;
    hd::Sprite* icon_ = nullptr;
};

#include "app/SaveNotice.h"

#include "engine/platform/SettingsStore.h"
#include "engine/render/Label.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

using namespace hd;

namespace {
constexpr float kCentreX = 480, kCentreY = 40;
constexpr float kPadding = 12;
constexpr float kWidest = 900;  // of the 960 the design screen has
}  // namespace

SaveNotice* SaveNotice::create() {
    auto* n = new SaveNotice();
    if (!n->init()) {
        n->release();
        return nullptr;
    }
    n->autorelease();
    return n;
}

bool SaveNotice::init() {
    // The label (and its font's picture) is made when a notice first shows: most visits never
    // show one, and the page's first screen need not wait for a font it does not draw.
    setVisible(false);
    // What the store has already failed to write before the notice existed is news too.
    const auto& failure = SettingsStore::instance().lastSaveFailure();
    failuresSeen_ = failure.problem == SettingsStore::SaveProblem::None ? failure.failures : 0;
    scheduleUpdate();
    return true;
}

std::string SaveNotice::shownText() {
    Node* overlay = Director::instance().overlay();
    if (!overlay) return {};
    for (Node* child : overlay->getChildren())
        if (auto* notice = dynamic_cast<SaveNotice*>(child))
            return notice->isVisible() && notice->label_ ? notice->label_->getString() : std::string();
    return {};
}

void SaveNotice::update(float dt) {
    SettingsStore& store = SettingsStore::instance();
    // A save that failed is tried again before the player leaves the screen it was made on.
    Scene* scene = Director::instance().runningScene();
    if (scene != lastScene_) {
        lastScene_ = scene;
        store.retryFailedWrite();
    }
    const auto& failure = store.lastSaveFailure();
    if (failure.problem == SettingsStore::SaveProblem::None) {
        setVisible(false);
        failuresSeen_ = failure.failures;
        return;
    }
    if (failure.failures != failuresSeen_) {
        failuresSeen_ = failure.failures;
        if (!label_) {
            label_ = Label::create("", "hobo-32.fnt");
            label_->setPosition(kCentreX, kCentreY);
            addChild(label_);
        }
        label_->setString(std::string("Progress not saved: ") + SettingsStore::describe(failure.problem));
        const float width = label_->getContentSize().width;
        label_->setScale(width > kWidest ? kWidest / width : 1.f);
        shownFor_ = 0;
        setVisible(true);
        return;
    }
    if (!isVisible()) return;
    shownFor_ += dt;
    if (shownFor_ >= kShownSeconds) setVisible(false);
}

void SaveNotice::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    (void)toWorld;
    (void)opacity;
    if (!label_) return;
    // A dark band behind the words, so they read over any picture.
    const Size text{label_->getContentSize().width * label_->getScaleX(),
                    label_->getContentSize().height * label_->getScaleY()};
    r.fillRect(Rect(kCentreX - text.width / 2 - kPadding, kCentreY - text.height / 2 - kPadding / 2,
                    text.width + 2 * kPadding, text.height + kPadding),
               Color3B{0, 0, 0}, 170);
}

#include "engine/spritesheet/SpriteSheetKit.h"

#include <cmath>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/render/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace hd {

namespace {

struct SheetDoc {
    struct Sheet {
        std::string image;  // asset name, resolved next to the document
        std::map<std::string, Rect> sprites;
    };
    struct Animation {
        std::string sheet;
        std::vector<std::string> frames;
        double delay = 0;
        int repeat = 0;
    };
    std::map<std::string, Sheet> sheets;
    std::map<std::string, Animation> animations;
};

bool parseDoc(const std::string& file, const std::string& text, SheetDoc& doc, std::string& error) {
    using nlohmann::json;
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object() || j.value("format", std::string()) != "pshs") {
        error = "not a sprite-sheet document (\"format\": \"pshs\" missing)";
        return false;
    }
    if (!j.contains("version") || !j["version"].is_number_integer() || j["version"].get<int>() != 1) {
        error = "unsupported version (this kit reads version 1)";
        return false;
    }
    if (!j.contains("sheets") || !j["sheets"].is_object()) {
        error = "no \"sheets\" object";
        return false;
    }
    for (auto& [sheetName, s] : j["sheets"].items()) {
        if (!s.is_object() || !s.contains("image") || !s["image"].is_string() || !s.contains("sprites") ||
            !s["sprites"].is_object()) {
            error = "sheet '" + sheetName + "' needs an \"image\" string and a \"sprites\" object";
            return false;
        }
        SheetDoc::Sheet sheet;
        sheet.image = FileUtils::resolveSibling(file, s["image"].get<std::string>());
        for (auto& [spriteName, r] : s["sprites"].items()) {
            bool ok = r.is_array() && r.size() == 4;
            for (std::size_t i = 0; ok && i < 4; ++i) ok = r[i].is_number() && std::isfinite(r[i].get<double>());
            if (ok) ok = r[2].get<double>() >= 0 && r[3].get<double>() >= 0;
            if (!ok) {
                error = "sprite '" + spriteName + "' in sheet '" + sheetName + "' needs [x, y, w, h] with w, h >= 0";
                return false;
            }
            sheet.sprites[spriteName] =
                Rect(r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>());
        }
        doc.sheets[sheetName] = std::move(sheet);
    }
    if (j.contains("animations")) {
        if (!j["animations"].is_object()) {
            error = "\"animations\" is not an object";
            return false;
        }
        for (auto& [animName, a] : j["animations"].items()) {
            SheetDoc::Animation anim;
            bool ok = a.is_object() && a.contains("sheet") && a["sheet"].is_string() && a.contains("frames") &&
                      a["frames"].is_array() && !a["frames"].empty() && a.contains("delay") &&
                      a["delay"].is_number() && a["delay"].get<double>() > 0;
            if (ok && a.contains("repeat")) ok = a["repeat"].is_number_integer() && a["repeat"].get<int>() >= 0;
            if (!ok) {
                error = "animation '" + animName + "' needs a \"sheet\", a non-empty \"frames\" list, a \"delay\" > 0 "
                        "and a \"repeat\" >= 0";
                return false;
            }
            anim.sheet = a["sheet"].get<std::string>();
            anim.delay = a["delay"].get<double>();
            anim.repeat = a.value("repeat", 0);
            auto sheet = doc.sheets.find(anim.sheet);
            if (sheet == doc.sheets.end()) {
                error = "animation '" + animName + "' uses sheet '" + anim.sheet + "' that the document lacks";
                return false;
            }
            for (auto& f : a["frames"]) {
                if (!f.is_string() || !sheet->second.sprites.count(f.get<std::string>())) {
                    error = "animation '" + animName + "' names a frame that sheet '" + anim.sheet + "' lacks";
                    return false;
                }
                anim.frames.push_back(f.get<std::string>());
            }
            doc.animations[animName] = std::move(anim);
        }
    }
    return true;
}

std::map<std::string, std::shared_ptr<const SheetDoc>>& docCache() {
    static std::map<std::string, std::shared_ptr<const SheetDoc>> cache;
    return cache;
}

// The parsed document, or null (logged once) when it is missing or malformed.
std::shared_ptr<const SheetDoc> loadDoc(const std::string& file) {
    auto& cache = docCache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::shared_ptr<SheetDoc> doc;
    if (auto text = FileUtils::readFile(file)) {
        auto parsed = std::make_shared<SheetDoc>();
        std::string error;
        if (parseDoc(file, *text, *parsed, error)) doc = parsed;
        else logAssetProblem(file, "malformed sprite-sheet document: " + error);
    } else if (FileUtils::isSafeName(file)) {
        logAssetProblem(file, "sprite-sheet document not found under " + FileUtils::resourceRoot());
    } else {
        FileUtils::fullPath(file);  // logs the refused name
    }
    cache[file] = doc;
    return doc;
}

}  // namespace

// An animation resolved for play: each frame's texture and rectangle.
struct SheetAnimationPlan {
    struct Frame {
        RefPtr<Texture> texture;
        Rect rect;
        std::string name;
    };
    std::string name;
    std::vector<Frame> frames;
    double delay = 0;
    int repeat = 0;
};

namespace {

// Shows the plan's frames one after another on its target sprite. Forever when repeat is 0,
// otherwise done after repeat rounds, holding the last frame.
class FrameAnimation : public Action {
public:
    explicit FrameAnimation(std::shared_ptr<const SheetAnimationPlan> plan) : plan_(std::move(plan)) {}

    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        elapsed_ = 0;
        shown_ = -1;
        done_ = false;
        show(0);
    }

    float step(float dt) override {
        if (done_ || !target_) return dt;
        elapsed_ += dt;
        const auto n = static_cast<long>(plan_->frames.size());
        // A hair of slack so that a frame boundary a whole number of steps away is not missed
        // by rounding of the summed steps.
        auto index = static_cast<long>(std::floor(elapsed_ / plan_->delay + 1e-9));
        if (plan_->repeat > 0 && index >= n * plan_->repeat) {
            show(n - 1);
            done_ = true;
            double total = plan_->delay * static_cast<double>(n * plan_->repeat);
            return static_cast<float>(std::max(0.0, elapsed_ - total));
        }
        show(index % n);
        return 0;
    }

    bool isDone() const override { return done_; }

private:
    void show(long index) {
        if (index == shown_) return;
        shown_ = index;
        const auto& f = plan_->frames[static_cast<std::size_t>(index)];
        static_cast<Sprite*>(target_)->setDisplayFrame(f.texture.get(), f.rect, f.name);
    }

    std::shared_ptr<const SheetAnimationPlan> plan_;
    double elapsed_ = 0;
    long shown_ = -1;
    bool done_ = false;
};

}  // namespace

SheetSprite* SpriteSheetKit::createSprite(const std::string& sprite, const std::string& sheet,
                                          const std::string& document) {
    auto* s = new SheetSprite();
    s->autorelease();
    s->initWith(nullptr, Rect(), sprite);
    auto doc = loadDoc(document);
    if (!doc) return s;
    auto sh = doc->sheets.find(sheet);
    if (sh == doc->sheets.end()) {
        logAssetProblem(document, "no sheet '" + sheet + "' (asked for sprite '" + sprite + "')");
        return s;
    }
    auto r = sh->second.sprites.find(sprite);
    if (r == sh->second.sprites.end()) {
        logAssetProblem(document, "no sprite '" + sprite + "' in sheet '" + sheet + "'");
        return s;
    }
    s->setDisplayFrame(TextureCache::instance().addImage(sh->second.image), r->second, sprite);
    return s;
}

void SpriteSheetKit::prepareAnimation(Sprite* sprite, const std::string& animation, const std::string& document) {
    auto* s = dynamic_cast<SheetSprite*>(sprite);
    if (!s) {
        logLine("SpriteSheetKit::prepareAnimation: the sprite was not made by the kit; use createSprite");
        return;
    }
    s->stopActionByTag(kAnimationTag);
    s->prepared_.reset();
    auto doc = loadDoc(document);
    if (!doc) return;
    auto a = doc->animations.find(animation);
    if (a == doc->animations.end()) {
        logAssetProblem(document, "no animation '" + animation + "'");
        return;
    }
    auto plan = std::make_shared<SheetAnimationPlan>();
    plan->name = animation;
    plan->delay = a->second.delay;
    plan->repeat = a->second.repeat;
    const auto& sheet = doc->sheets.at(a->second.sheet);
    Texture* texture = TextureCache::instance().addImage(sheet.image);
    for (const auto& f : a->second.frames) plan->frames.push_back({texture, sheet.sprites.at(f), f});
    const auto& first = plan->frames.front();
    s->setDisplayFrame(first.texture.get(), first.rect, first.name);
    s->prepared_ = std::move(plan);
}

void SpriteSheetKit::playAnimation(Sprite* sprite) {
    auto* s = dynamic_cast<SheetSprite*>(sprite);
    if (!s || !s->prepared_) return;
    s->stopActionByTag(kAnimationTag);
    auto* action = new FrameAnimation(s->prepared_);
    action->setTag(kAnimationTag);
    s->runAction(action);
    action->release();  // the action manager holds it now
}

void SpriteSheetKit::purgeCache() { docCache().clear(); }

}  // namespace hd

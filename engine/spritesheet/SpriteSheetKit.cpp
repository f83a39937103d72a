/*
 * Reads sprite-sheet documents in JSON and makes sprites and frame animations from them. loadDoc
 * checks a whole document once and caches the result, so later code can look up an animation's
 * sheet and frames without testing again. createSprite shows one named rectangle of a sheet's
 * image. prepareAnimation turns a named animation into a plan of textures and rectangles stored on
 * the sprite, and playAnimation, which needs that plan, runs a FrameAnimation over it. Problems
 * with a document are logged, and the sprite is left without the picture or animation asked for.
 */
#include "engine/spritesheet/SpriteSheetKit.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/render/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace hd {

namespace {

// The checked form of one document. Once parseDoc succeeds, an animation's sheet exists in sheets,
// its frames exist in that sheet and its frame list is not empty.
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

using nlohmann::json;

// Shorter frame delays would only make the frame index meaningless; longer rectangles than any
// image we decode are a damaged number.
constexpr double kShortestDelay = 0.001;
constexpr double kLargestCoordinate = 65536;

// "key" is of the wrong type: says which key, what it holds and what it should hold.
std::string wrongType(const std::string& where, const json& value, const char* expected) {
    return where + " is " + std::string(value.type_name()) + ", expected " + expected;
}

// The member `key` of `obj` when it has the wanted type; otherwise sets error.
const json* member(const json& obj, const std::string& where, const char* key, json::value_t type,
                   const char* expected, std::string& error) {
    auto it = obj.find(key);
    std::string name = where + "\"" + key + "\"";
    if (it == obj.end()) {
        error = name + " is missing";
        return nullptr;
    }
    // The JSON library gives non-negative whole numbers an unsigned type of their own, so an exact
    // type match would refuse them. A wanted float therefore takes any number, such as a delay of
    // 1, and a wanted integer takes either signedness but not 1.0.
    bool ok = it->type() == type || (type == json::value_t::number_float && it->is_number()) ||
              (type == json::value_t::number_integer && it->is_number_integer());
    if (!ok) {
        error = wrongType(name, *it, expected);
        return nullptr;
    }
    // Points into obj, so it is good only while the parsed JSON lives and stays unchanged.
    return &*it;
}

bool parseSprite(const std::string& where, const json& r, Rect& out, std::string& error) {
    if (!r.is_array() || r.size() != 4) {
        error = r.is_array() ? where + " needs [x, y, w, h]" : wrongType(where, r, "an array [x, y, w, h]");
        return false;
    }
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        if (!r[i].is_number()) {
            error = wrongType(where + "[" + std::to_string(i) + "]", r[i], "a number");
            return false;
        }
        v[i] = r[i].get<double>();
        // Written as a negated comparison so that NaN fails too. Indices 2 and 3 are width and
        // height: [-4, 0, 32, 16] passes, while [0, 0, -1, 16] is refused.
        if (!(std::fabs(v[i]) <= kLargestCoordinate) || (i >= 2 && v[i] < 0)) {
            error = where + " needs [x, y, w, h] with w, h >= 0, all within " +
                    std::to_string(static_cast<int>(kLargestCoordinate));
            return false;
        }
    }
    out = Rect(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
               static_cast<float>(v[3]));
    return true;
}

// Needs doc.sheets to be complete, because the animation's sheet and frames are checked against
// it. On failure anim may be partly filled, and the caller drops it.
bool parseAnimation(const std::string& animName, const json& a, const SheetDoc& doc, SheetDoc::Animation& anim,
                    std::string& error) {
    const std::string where = "animation '" + animName + "'";
    if (!a.is_object()) {
        error = wrongType(where, a, "an object");
        return false;
    }
    const std::string in = where + ": ";
    const json* sheetName = member(a, in, "sheet", json::value_t::string, "a string", error);
    // Each lookup runs only if the one before it succeeded, so error keeps the first problem and
    // one test of delay covers all three.
    const json* frames = sheetName ? member(a, in, "frames", json::value_t::array, "an array", error) : nullptr;
    const json* delay = frames ? member(a, in, "delay", json::value_t::number_float, "a number", error) : nullptr;
    if (!delay) return false;
    if (frames->empty()) {
        error = where + " needs a non-empty \"frames\" list";
        return false;
    }
    anim.delay = delay->get<double>();
    if (!(anim.delay >= kShortestDelay) || !std::isfinite(anim.delay)) {
        error = where + " has a \"delay\" of " + delay->dump() + "; it must be at least 0.001 s";
        return false;
    }
    if (a.contains("repeat")) {
        const json* repeat = member(a, in, "repeat", json::value_t::number_integer, "an integer", error);
        if (!repeat) return false;
        // An unsigned value is compared as 64 bits before it is narrowed, so 2147483648 is refused
        // and cannot wrap to a negative int. A signed value such as -1 fails the second test.
        bool inRange = repeat->is_number_unsigned() ? repeat->get<std::uint64_t>() <= INT_MAX
                                                    : repeat->get<std::int64_t>() >= 0;
        if (!inRange) {
            error = where + " has a \"repeat\" of " + repeat->dump() + "; it must be 0 (forever) to " +
                    std::to_string(INT_MAX);
            return false;
        }
        anim.repeat = static_cast<int>(repeat->get<std::int64_t>());
    }
    anim.sheet = sheetName->get<std::string>();
    auto sheet = doc.sheets.find(anim.sheet);
    if (sheet == doc.sheets.end()) {
        error = where + " uses sheet '" + anim.sheet + "' that the document lacks";
        return false;
    }
    for (const auto& f : *frames) {
        if (!f.is_string()) {
            error = wrongType(in + "a frame", f, "a string");
            return false;
        }
        if (!sheet->second.sprites.count(f.get<std::string>())) {
            error = where + " names a frame that sheet '" + anim.sheet + "' lacks";
            return false;
        }
        anim.frames.push_back(f.get<std::string>());
    }
    return true;
}

bool parseDoc(const std::string& file, const std::string& text, SheetDoc& doc, std::string& error) {
    // With exceptions switched off, bad text comes back as a discarded value, which the next test
    // catches.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    if (!j.is_object()) {
        error = wrongType("the document", j, "an object");
        return false;
    }
    const json* format = member(j, "", "format", json::value_t::string, "a string", error);
    if (!format) return false;
    if (format->get<std::string>() != "pshs") {
        error = "not a sprite-sheet document (\"format\": \"pshs\" missing)";
        return false;
    }
    const json* version = member(j, "", "version", json::value_t::number_integer, "an integer", error);
    if (!version) return false;
    if (!version->is_number_unsigned() || version->get<std::uint64_t>() != 1) {
        error = "unsupported version (this kit reads version 1)";
        return false;
    }
    const json* sheets = member(j, "", "sheets", json::value_t::object, "an object", error);
    if (!sheets) return false;
    for (auto& [sheetName, s] : sheets->items()) {
        const std::string where = "sheet '" + sheetName + "'";
        if (!s.is_object()) {
            error = wrongType(where, s, "an object");
            return false;
        }
        const json* image = member(s, where + ": ", "image", json::value_t::string, "a string", error);
        const json* sprites = image ? member(s, where + ": ", "sprites", json::value_t::object, "an object", error)
                                    : nullptr;
        if (!sprites) return false;
        SheetDoc::Sheet sheet;
        // Resolved against the document's own name here, so later users can pass the image name on
        // without knowing which document it came from.
        sheet.image = FileUtils::resolveSibling(file, image->get<std::string>());
        for (auto& [spriteName, r] : sprites->items()) {
            // The map entry is made before the rectangle is checked; that does no harm because a
            // failure rejects the whole document.
            if (!parseSprite("sprite '" + spriteName + "' in " + where, r, sheet.sprites[spriteName], error))
                return false;
        }
        doc.sheets[sheetName] = std::move(sheet);
    }
    // Optional, and read after the sheets because parseAnimation looks them up.
    if (j.contains("animations")) {
        const json* animations = member(j, "", "animations", json::value_t::object, "an object", error);
        if (!animations) return false;
        for (auto& [animName, a] : animations->items()) {
            SheetDoc::Animation anim;
            if (!parseAnimation(animName, a, doc, anim, error)) return false;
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
    // A cached null counts as a hit, so a missing or malformed document is not read or logged
    // again until purgeCache.
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::shared_ptr<SheetDoc> doc;
    if (auto text = FileUtils::readFile(file)) {
        auto parsed = std::make_shared<SheetDoc>();
        std::string error;
        bool ok = false;
        try {
            ok = parseDoc(file, *text, *parsed, error);
        } catch (const nlohmann::json::exception& e) {  // a check above was missed: still name the file
            error = e.what();
        }
        // Only a fully checked document is kept; a partly filled one is dropped with parsed.
        if (ok) doc = parsed;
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
        // Forgetting the shown frame makes show(0) set the picture again, even if the action is
        // restarted while frame 0 is recorded as shown.
        shown_ = kNone;
        done_ = false;
        show(0);
    }

    // Returns the part of dt left unused: 0 while playing, all of it once done. With 3 frames, a
    // delay of 0.1 and repeat 2, an elapsed time of 0.45 is frame count 4, which wraps to index 1.
    // At 0.65 the count has reached the total of 6, so the last frame stays and about 0.05 is
    // returned.
    float step(float dt) override {
        if (done_ || !target_) return dt;
        elapsed_ += dt;
        const auto n = static_cast<double>(plan_->frames.size());
        // A hair of slack so that a frame boundary a whole number of steps away is not missed
        // by rounding of the summed steps. Counted in doubles: however long the animation runs
        // or however short its delay, the frame index stays inside the frame list.
        double shown = std::floor(elapsed_ / plan_->delay + 1e-9);
        if (!(shown >= 0)) shown = 0;
        const double total = n * plan_->repeat;
        if (plan_->repeat > 0 && shown >= total) {
            show(plan_->frames.size() - 1);
            done_ = true;
            // The slack above can end the animation a hair before its full time, which would make
            // the remainder negative, so it is held at 0.
            return static_cast<float>(std::max(0.0, elapsed_ - plan_->delay * total));
        }
        show(static_cast<std::size_t>(std::fmod(shown, n)));
        return 0;
    }

    bool isDone() const override { return done_; }

private:
    void show(std::size_t index) {
        // Steps are often shorter than a frame's delay, so the sprite is touched only when the
        // index changes.
        if (index == shown_) return;
        shown_ = index;
        const auto& f = plan_->frames.at(index);
        // The cast is unchecked, so this action must run on a Sprite; playAnimation starts it on a
        // SheetSprite.
        static_cast<Sprite*>(target_)->setDisplayFrame(f.texture.get(), f.rect, f.name);
    }

    std::shared_ptr<const SheetAnimationPlan> plan_;
    double elapsed_ = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t shown_ = kNone;
    bool done_ = false;
};

}  // namespace

// Returns a sprite even when the lookup fails. In that case it has no texture and an empty
// rectangle but keeps the requested name, so callers can still add and place it.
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
    // The old animation is stopped and its plan dropped before the lookups, so after a failed
    // prepare playAnimation does nothing instead of replaying the previous one.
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
    // The at() calls and front() below rely on parseAnimation having checked the sheet, the frame
    // names and that there is at least one frame.
    const auto& sheet = doc->sheets.at(a->second.sheet);
    Texture* texture = TextureCache::instance().addImage(sheet.image);
    for (const auto& f : a->second.frames) plan->frames.push_back({texture, sheet.sprites.at(f), f});
    const auto& first = plan->frames.front();
    // The first frame shows at once, before playAnimation is called.
    s->setDisplayFrame(first.texture.get(), first.rect, first.name);
    s->prepared_ = std::move(plan);
}

void SpriteSheetKit::playAnimation(Sprite* sprite) {
    auto* s = dynamic_cast<SheetSprite*>(sprite);
    if (!s || !s->prepared_) return;
    // Removing a run already in progress means that playing again starts over from the first frame
    // and leaves one animation action on the sprite.
    s->stopActionByTag(kAnimationTag);
    // The action shares the plan, so preparing another animation later does not pull it from under
    // this one.
    auto* action = new FrameAnimation(s->prepared_);
    action->setTag(kAnimationTag);
    s->runAction(action);
    action->release();  // the action manager holds it now
}

// Documents are read afresh at their next use, including those that failed before. Sprites with a
// prepared plan are not affected.
void SpriteSheetKit::purgeCache() { docCache().clear(); }

}  // namespace hd

/*
 * Runs particle emitters described by XML property lists. create() gets the parsed definition from
 * a cache keyed by path, copies its values into the emitter and sizes a fixed pool of particles.
 * update() then emits, ages and moves particles, and draw() turns the live ones into quads for a
 * single call to the Renderer. The live particles are the first count_ entries of the pool;
 * emitting, removing and drawing all rely on that, and their order is not kept.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>
#include <limits>
#include <map>
#include <optional>

#include <tinyxml2.h>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RegularFile.h"
#include "engine/render/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace hd {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;
// A definition asking for more is taken as broken rather than allocated.
constexpr int kMostParticles = 100000;

// A boolean is held in number as 0 or 1 and so counts as a number. Other kinds keep only their
// element name, which lets loadDefinition() name the wrong type in its message.
struct PlistValue {
    double number = 0;
    std::string text;
    std::string kind;  // the element it came from: "real", "string", ...
    bool isNumber() const { return kind == "real" || kind == "integer" || kind == "true" || kind == "false"; }
};

// The top-level dictionary of an XML property list.
bool readPlistDict(const std::string& xml, std::map<std::string, PlistValue>& out, std::string& error) {
    // Children are read in pairs, a <key> and the element after it. On failure `out` may already
    // hold the pairs read so far, so the caller has to clear it.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not well-formed XML (") + doc.ErrorName() + ")";
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* dict = root ? root->FirstChildElement("dict") : nullptr;
    if (!dict) {
        error = "no <plist><dict> at the top";
        return false;
    }
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement(); key; key = key->NextSiblingElement()) {
        if (std::string(key->Name()) != "key" || !key->GetText()) {
            error = std::string("expected a <key>, found <") + key->Name() + ">";
            return false;
        }
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!value) {
            error = std::string("key '") + key->GetText() + "' has no value";
            return false;
        }
        PlistValue v;
        std::string kind = value->Name();
        v.kind = kind;
        const char* body = value->GetText();
        if (kind == "real" || kind == "integer") {
            char* end = nullptr;
            // strtod leaves end at body when it finds no digits. The range test is written as a
            // negation so that a NaN, which fails every comparison, is refused along with
            // infinities.
            v.number = body ? std::strtod(body, &end) : 0;
            // Past the float range a value would turn infinite in the emitter's arithmetic.
            if (!body || end == body || !(std::fabs(v.number) <= std::numeric_limits<float>::max())) {
                error = std::string("key '") + key->GetText() + "' has a bad number";
                return false;
            }
        } else if (kind == "string") {
            v.text = body ? body : "";
        } else if (kind == "true" || kind == "false") {
            v.number = kind == "true" ? 1 : 0;
        }  // other kinds (data, arrays) are not used by an emitter
        // A key given twice keeps its last value.
        out[key->GetText()] = v;
        // Moves on to the value, so that the loop's own step lands on the next key.
        key = value;
    }
    return true;
}

// Ours are under 3 KB; a definition a thousand times that is not one.
constexpr std::size_t kMostDefinitionBytes = 1u << 20;

float clamp01(float v) { return std::clamp(v, 0.f, 1.f); }
// The added half rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(clamp01(v) * 255.f + 0.5f); }

}  // namespace

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

struct ParticleSystem::Definition {
    std::optional<std::string> bytes;  // as last read
    std::string problem;  // why it cannot be used, already logged; "" when values holds it
    std::map<std::string, PlistValue> values;
};

// Null when the name is refused or the file is missing. Otherwise the result may still carry a
// problem, which callers must check before using its values. It points into a static map, whose
// entries stay put as others are added, but its contents are replaced when the file's bytes
// change.
const ParticleSystem::Definition* ParticleSystem::definitionFor(const std::string& plistFile) {
    const std::string path = FileUtils::fullPath(plistFile);  // logs a refused name
    if (path.empty()) return nullptr;
    FileBytes file = readRegularFile(path, kMostDefinitionBytes);
    if (file.missing) {
        logAssetProblem(plistFile, "particle definition not found under " + FileUtils::resourceRoot());
        return nullptr;
    }
    // Reading a small file again is cheap; parsing it is what must happen once. The bytes are
    // compared, so a file rewritten in the same process (tests) is parsed anew.
    static std::map<std::string, Definition> cache;
    Definition& d = cache[path];
    // Unchanged bytes also mean that a malformed file is not logged again. A file that could not
    // be read leaves no bytes to compare, so it is tried and logged afresh on the next call.
    if (d.bytes && file.bytes && *d.bytes == *file.bytes) return &d;
    // Starts from nothing, since keys from the earlier contents would otherwise remain among the
    // new ones.
    d = Definition{};
    if (!file.bytes) {
        d.problem = "particle definition " + file.problem;
    } else if (std::string error; !readPlistDict(*file.bytes, d.values, error)) {
        d.problem = "malformed particle definition: " + error;
        d.values.clear();
    }
    // Moved only now, because the parsing above reads file.bytes.
    d.bytes = std::move(file.bytes);
    if (!d.problem.empty()) logAssetProblem(plistFile, d.problem);
    return &d;
}

// Returns an emitter even when the definition cannot be used; it then has an empty pool, which
// resetSystem() will not activate.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* ps = new ParticleSystem();
    ps->autorelease();
    ps->plistFile_ = plistFile;
    const Definition* d = definitionFor(plistFile);
    if (d && d->problem.empty()) {
        std::string error;
        if (ps->loadDefinition(*d, error)) {
            ps->active_ = true;
        } else {
            logAssetProblem(plistFile, "malformed particle definition: " + error);
            ps->particles_.clear();
        }
    }
    // Scheduled after a failure too, since update() is also where an emitter with autoRemove_ set
    // leaves its parent.
    ps->scheduleUpdate();
    return ps;
}

// Copies the values into the emitter, and on false may have set some of them already. A key of the
// wrong type reads as 0 and is only noted in wrongType, so one test after the last number covers
// them all.
bool ParticleSystem::loadDefinition(const Definition& definition, std::string& error) {
    const std::map<std::string, PlistValue>& d = definition.values;
    std::string wrongType;  // the first numeric key that holds something else
    auto num = [&](const char* key, double fallback = 0) {
        auto it = d.find(key);
        if (it != d.end() && !it->second.isNumber() && wrongType.empty())
            wrongType = std::string("key '") + key + "' is a <" + it->second.kind + ">, expected a number";
        return static_cast<float>(it == d.end() ? fallback : it->second.number);
    };
    // A whole number in [lowest, highest], checked before any cast to int.
    auto whole = [&](const char* key, double fallback, double lowest, double highest, int& out) {
        // A fraction is refused rather than cut off: 0.5 lies between 0 and 1 but differs from its
        // floor of 0.
        float v = num(key, fallback);
        if (!(v >= lowest && v <= highest) || v != std::floor(v)) {
            error = std::string("key '") + key + "' is " + std::to_string(v) + ", expected a whole number from " +
                    std::to_string(static_cast<long>(lowest)) + " to " + std::to_string(static_cast<long>(highest));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    };
    auto color = [&](const char* prefix) {
        std::string p(prefix);
        return Color4F{num((p + "Red").c_str()), num((p + "Green").c_str()), num((p + "Blue").c_str()),
                       num((p + "Alpha").c_str())};
    };
    if (!d.count("maxParticles")) {
        error = "no maxParticles";
        return false;
    }
    // The range is tested before the value is cast to a size and used to allocate. Zero is
    // accepted and gives an emitter that never emits.
    float maxParticles = num("maxParticles");
    if (maxParticles < 0 || maxParticles > kMostParticles) {
        error = "maxParticles out of range (0 to " + std::to_string(kMostParticles) + ")";
        return false;
    }
    int type = 0;
    if (!whole("emitterType", 0, 0, 1, type)) return false;
    emitterType_ = static_cast<EmitterType>(type);
    // Without a duration the emitter gets -1, which update() takes as endless.
    duration_ = num("duration", -1);
    life_ = num("particleLifespan");
    lifeVar_ = num("particleLifespanVariance");
    angle_ = num("angle");
    angleVar_ = num("angleVariance");
    speed_ = num("speed");
    speedVar_ = num("speedVariance");
    setPosition(num("sourcePositionx"), num("sourcePositiony"));
    posVar_ = Vec2(num("sourcePositionVariancex"), num("sourcePositionVariancey"));
    startColor_ = color("startColor");
    startColorVar_ = color("startColorVariance");
    endColor_ = color("finishColor");
    endColorVar_ = color("finishColorVariance");
    startSize_ = num("startParticleSize");
    startSizeVar_ = num("startParticleSizeVariance");
    endSize_ = num("finishParticleSize", -1);
    endSizeVar_ = num("finishParticleSizeVariance");
    gravity_ = Vec2(num("gravityx"), num("gravityy"));
    radialAccel_ = num("radialAcceleration");
    // Two spellings of the key are accepted; the shorter one wins when both are present. The
    // tangential variance below works the same way.
    radialAccelVar_ = d.count("radialAccelVariance") ? num("radialAccelVariance") : num("radialAccelerationVariance");
    tangentialAccel_ = num("tangentialAcceleration");
    tangentialAccelVar_ =
        d.count("tangentialAccelVariance") ? num("tangentialAccelVariance") : num("tangentialAccelerationVariance");
    startSpin_ = num("rotationStart");
    startSpinVar_ = num("rotationStartVariance");
    endSpin_ = num("rotationEnd");
    endSpinVar_ = num("rotationEndVariance");
    maxRadius_ = num("maxRadius");
    maxRadiusVar_ = num("maxRadiusVariance");
    minRadius_ = num("minRadius");
    minRadiusVar_ = num("minRadiusVariance");
    rotatePerSecond_ = num("rotatePerSecond");
    rotatePerSecondVar_ = num("rotatePerSecondVariance");
    int blendSource = 0, blendDestination = 0;
    if (!whole("blendFuncSource", 0x0302, 0, 0xFFFF, blendSource) ||
        !whole("blendFuncDestination", 0x0303, 0, 0xFFFF, blendDestination))
        return false;
    blend_ = blendModeFromGl(blendSource, blendDestination);
    // Comes after the last num() call, so no key escapes it, and before the texture is loaded, so
    // a refused definition loads none.
    if (!wrongType.empty()) {
        error = wrongType;
        return false;
    }

    auto tex = d.find("textureFileName");
    if (tex != d.end() && !tex->second.text.empty())
        texture_ = TextureCache::instance().addImage(FileUtils::resolveSibling(plistFile_, tex->second.text));
    else
        logAssetProblem(plistFile_, "no textureFileName (embedded texture data is not supported); particles are not drawn");

    auto n = static_cast<std::size_t>(maxParticles);
    particles_.assign(n, Particle{});
    quads_.reserve(n);
    // Particles per second, set so that the pool fills in about one mean lifespan: 100 particles
    // living 2 seconds give 50. A lifespan of 0 gives a rate of 0, and update() then emits
    // nothing.
    emissionRate_ = life_ > 0 ? maxParticles / life_ : 0;
    return true;
}

// Ends emission only; particles already alive play on until their time runs out.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

// Drops the live particles at once by setting count_ to 0. Their slots keep old contents, which
// addParticle() overwrites.
void ParticleSystem::resetSystem() {
    active_ = !particles_.empty();
    elapsed_ = 0;
    emitCounter_ = 0;
    count_ = 0;
}

Affine ParticleSystem::parentToWorld() const {
    return getParent() ? getParent()->nodeToWorldTransform() : Affine{};
}

// The caller makes sure that count_ is below the pool's size. Slots are reused without being
// reset, so whatever update() and draw() read for this emitter type must be set here; a new
// Particle field needs a line in this method.
void ParticleSystem::addParticle() {
    Particle& p = particles_[static_cast<std::size_t>(count_++)];
    p.timeToLive = std::max(0.f, life_ + lifeVar_ * Random::effectMinus1To1());
    // Drawn one by one: the order of a call's arguments is the compiler's choice, and builds by
    // two compilers must place the same particle in the same spot.
    const float offsetX = Random::effectMinus1To1();
    const float offsetY = Random::effectMinus1To1();
    p.pos = Vec2(posVar_.x * offsetX, posVar_.y * offsetY);
    // Free fixes the birth place in world space, so the particle stays behind when the emitter
    // moves. Relative fixes it in the parent's space, and Grouped leaves the offset to the
    // emitter's own transform.
    switch (positionType_) {
        case PositionType::Free: p.startPos = parentToWorld().apply(position_); break;
        case PositionType::Relative: p.startPos = position_; break;
        case PositionType::Grouped: p.startPos = Vec2(); break;
    }

    auto vary = [](float base, float var) { return base + var * Random::effectMinus1To1(); };
    // Parts of a braced initialiser are evaluated left to right, so these random draws keep one
    // order with every compiler, as a function call's arguments would not.
    Color4F start{clamp01(vary(startColor_.r, startColorVar_.r)), clamp01(vary(startColor_.g, startColorVar_.g)),
                  clamp01(vary(startColor_.b, startColorVar_.b)), clamp01(vary(startColor_.a, startColorVar_.a))};
    Color4F end{clamp01(vary(endColor_.r, endColorVar_.r)), clamp01(vary(endColor_.g, endColorVar_.g)),
                clamp01(vary(endColor_.b, endColorVar_.b)), clamp01(vary(endColor_.a, endColorVar_.a))};
    // Turns a whole-life change into a change per second: over 2 seconds, red going from 1 to 0
    // changes by -0.5 a second. A particle with no time to live gets 0 rather than a division by
    // zero, and is removed in the same update().
    float inv = p.timeToLive > 0 ? 1.f / p.timeToLive : 0.f;
    p.color = start;
    p.deltaColor = {(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv, (end.a - start.a) * inv};

    float startSize = std::max(0.f, vary(startSize_, startSizeVar_));
    p.size = startSize;
    // A finish size of -1 keeps the start size.
    p.deltaSize = endSize_ < 0 ? 0.f : (std::max(0.f, vary(endSize_, endSizeVar_)) - startSize) * inv;

    float startSpin = vary(startSpin_, startSpinVar_);
    p.rotation = startSpin;
    p.deltaRotation = (vary(endSpin_, endSpinVar_) - startSpin) * inv;

    float a = vary(angle_, angleVar_) * kDegToRad;
    if (emitterType_ == EmitterType::Gravity) {
        float speed = vary(speed_, speedVar_);
        // dir is a velocity, with the speed already multiplied in.
        p.dir = Vec2(std::cos(a) * speed, std::sin(a) * speed);
        p.radialAccel = vary(radialAccel_, radialAccelVar_);
        p.tangentialAccel = vary(tangentialAccel_, tangentialAccelVar_);
    } else {
        // A particle starts at the maximum radius and reaches the minimum one as its life ends.
        float startRadius = vary(maxRadius_, maxRadiusVar_);
        float endRadius = vary(minRadius_, minRadiusVar_);
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inv;
        p.angle = a;
        // Holds radians per second despite its name: 180 in the definition is stored as about
        // 3.14.
        p.degreesPerSecond = vary(rotatePerSecond_, rotatePerSecondVar_) * kDegToRad;
    }
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        // Seconds per particle, the inverse of emissionRate_. At 50 a second it is 0.02, so a step
        // of 0.05 emits two and carries 0.01 over to the next step.
        const float rate = 1.f / emissionRate_;
        const int most = static_cast<int>(particles_.size());
        // Time is not saved up while the pool is full; otherwise freed slots would be refilled in
        // a burst.
        if (count_ < most) emitCounter_ += dt;
        while (count_ < most && emitCounter_ > rate) {
            addParticle();
            emitCounter_ -= rate;
        }
    }
    if (active_) {
        // Counted after emission, so the step in which the duration runs out still emits its
        // share.
        elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ > duration_) stopSystem();
    }

    // The index moves on only past a survivor, so a particle moved into a dead one's slot is aged
    // in this same pass. Particles emitted above are aged by the full dt as well.
    for (int i = 0; i < count_;) {
        Particle& p = particles_[static_cast<std::size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last live particle takes the dead one's slot.
            p = particles_[static_cast<std::size_t>(--count_)];
            continue;
        }
        if (emitterType_ == EmitterType::Gravity) {
            Vec2 radial;
            float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // A particle exactly at its origin has no outward direction, and the test avoids
            // dividing by zero.
            if (len > 0) radial = Vec2(p.pos.x / len, p.pos.y / len);
            // The outward direction turned a quarter counterclockwise: (1, 0) becomes (0, 1).
            Vec2 tangential(-radial.y, radial.x);
            Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
            // Velocity changes before position, so this step's acceleration already counts in its
            // movement; swapping the two lines would alter the paths.
            p.dir += accel * dt;
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // The position comes wholly from angle and radius, replacing the random offset given
            // at birth. Because of the minus signs, angle 0 and radius 10 lie at (-10, 0).
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Stays last in update(): leaving the parent may release the emitter, so no member is touched
    // after it.
    if (!active_ && count_ == 0 && autoRemove_ && getParent()) {
        unscheduleUpdate();
        removeFromParent();
    }
}

// Free positions are in world space already, Relative ones still need the parent's transform, and
// Grouped ones follow the emitter's own, moving and turning with it.
Vec2 ParticleSystem::drawnPosition(const Particle& p, const Affine& parentWorld, const Affine& toWorld) const {
    switch (positionType_) {
        case PositionType::Free: return p.startPos + p.pos;
        case PositionType::Relative: return parentWorld.apply(p.startPos + p.pos);
        case PositionType::Grouped: break;
    }
    return toWorld.apply(p.pos);
}

// Works out the transforms itself, so it can be called outside draw(). An index beyond the live
// particles gives a default Vec2. As removal reorders the pool, an index need not mean the same
// particle after an update().
Vec2 ParticleSystem::particleWorldPosition(int index) const {
    if (index < 0 || index >= count_) return {};
    Affine parentWorld = parentToWorld();
    return drawnPosition(particles_[static_cast<std::size_t>(index)], parentWorld,
                         parentWorld * nodeToParentTransform());
}

void ParticleSystem::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (count_ == 0 || !texture_ || !texture_->isValid()) return;
    // toWorld is the parent's transform times the emitter's own, so multiplying by the inverse of
    // the latter leaves the parent's.
    const Affine parentWorld = toWorld * nodeToParentTransform().inverse();
    // Sizes follow the emitter's scale on screen.
    const float scale = std::sqrt(std::fabs(toWorld.a * toWorld.d - toWorld.b * toWorld.c));
    quads_.clear();
    for (int i = 0; i < count_; ++i) {
        const Particle& p = particles_[static_cast<std::size_t>(i)];
        Vec2 c = drawnPosition(p, parentWorld, toWorld);
        float half = p.size * scale / 2;
        float rad = p.rotation * kDegToRad;
        // Half the size is multiplied in here, so the corners below need only signs. At 90 degrees
        // cs is 0 and sn is half, which takes corner (-1, -1) to (-half, +half), a clockwise
        // quarter turn.
        float cs = std::cos(rad) * half, sn = std::sin(rad) * half;
        const uint8_t cr = toByte(p.color.r), cg = toByte(p.color.g), cb = toByte(p.color.b);
        // The product is worked out as an int before the division, so it does not overflow a byte:
        // 128 * 128 / 255 gives 64.
        const auto ca = static_cast<uint8_t>(toByte(p.color.a) * opacity / 255);
        // Corners (-1,-1), (1,-1), (1,1), (-1,1) turned clockwise by the particle's rotation.
        const float ox[4] = {-1, 1, 1, -1}, oy[4] = {-1, -1, 1, 1};
        Quad q;
        for (int k = 0; k < 4; ++k) q.corners[k] = {c.x + ox[k] * cs + oy[k] * sn, c.y - ox[k] * sn + oy[k] * cs};
        q.u0 = 0, q.v0 = 0, q.u1 = 1, q.v1 = 1;
        q.r = cr, q.g = cg, q.b = cb, q.a = ca;
        quads_.push_back(q);
    }
    r.drawQuads(texture_.get(), quads_.data(), quads_.size(), blend_);
}

}  // namespace hd

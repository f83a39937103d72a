// A particle emitter read from a particle-definition plist (gravity or radial emitter). It steps
// itself once a frame while its scene runs, and draws every live particle as a textured quad.
// All particles are allocated up front; a frame allocates nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/render/Backend.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"

namespace hd {

class ParticleSystem : public Node {
public:
    enum class PositionType {
        Free,      // particles stay where they were emitted in the world
        Relative,  // particles follow the emitter's parent, not the emitter
        Grouped,   // particles follow the emitter
    };
    enum class EmitterType { Gravity = 0, Radial = 1 };

    // A missing or malformed file logs one line and gives an empty system that is finished at
    // once (and removes itself on its first step when asked to).
    static ParticleSystem* create(const std::string& plistFile);
    ~ParticleSystem() override;

    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    // A finite system removes itself from its parent once it has emitted for its duration and
    // its last particle has died.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    // Emitting (not yet past its duration, not stopped).
    bool isActive() const { return active_; }
    void stopSystem();
    // Starts emitting again from the beginning, dropping live particles.
    void resetSystem();
    int getParticleCount() const { return count_; }
    int getTotalParticles() const { return static_cast<int>(particles_.size()); }
    float getDuration() const { return duration_; }
    EmitterType getEmitterType() const { return emitterType_; }
    BlendMode getBlendMode() const { return blend_; }
    Texture* getTexture() const { return texture_.get(); }
    // Where a live particle is drawn, in design-screen coordinates.
    Vec2 particleWorldPosition(int index) const;

    void update(float dt) override;
    void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) override;
    const char* kindName() const override { return "ParticleSystem"; }
    std::string describeImage() const override { return plistFile_; }

protected:
    ParticleSystem();

private:
    struct Color4F {
        float r = 0, g = 0, b = 0, a = 0;
    };
    struct Particle {
        Vec2 pos;       // offset from where it was emitted
        Vec2 startPos;  // the emitter's place at emission (world, parent or own space by type)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity emitter
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radial emitter
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };
    // A definition file read and parsed, kept for the run: a level start creates its emitters
    // again and again, and a large file must not be parsed at each one.
    struct Definition;
    static const Definition* definitionFor(const std::string& plistFile);
    bool loadDefinition(const Definition& d, std::string& error);
    void addParticle();
    Affine parentToWorld() const;
    Vec2 drawnPosition(const Particle& p, const Affine& parentToWorld, const Affine& toWorld) const;

    std::string plistFile_;
    RefPtr<Texture> texture_;
    std::vector<Particle> particles_;
    int count_ = 0;
    bool active_ = false;
    bool autoRemove_ = false;
    float elapsed_ = 0, emitCounter_ = 0, emissionRate_ = 0;
    PositionType positionType_ = PositionType::Free;
    EmitterType emitterType_ = EmitterType::Gravity;
    BlendMode blend_ = BlendMode::Alpha;

    // The definition.
    float duration_ = 0;
    float life_ = 0, lifeVar_ = 0;
    float angle_ = 0, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    Vec2 posVar_;
    Color4F startColor_, startColorVar_, endColor_, endColorVar_;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    Vec2 gravity_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    float maxRadius_ = 0, maxRadiusVar_ = 0, minRadius_ = 0, minRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;

    std::vector<Quad> quads_;
};

}  // namespace hd

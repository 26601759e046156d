// Particle systems read from a description file (docs/PARTICLES.md).
#pragma once

#include <string>
#include <vector>

#include "fz/node.h"
#include "fz/texture.h"

namespace fz {

// The description, as read from the property-list file.
struct ParticleConfig {
    int maxParticles = 50;
    float duration = 0.5f;  // seconds of emission; -1 emits for ever
    float emissionRate = 100.0f;  // particles per second
    float lifespan = 0.5f, lifespanVariance = 0.0f;
    float angle = 90.0f, angleVariance = 360.0f;  // degrees, 0 = right, 90 = up
    float speed = 200.0f, speedVariance = 50.0f;
    Vec2 gravity;
    Vec2 sourcePositionVariance;
    float startSize = 30.0f, startSizeVariance = 0.0f;
    float endSize = 10.0f, endSizeVariance = 0.0f;
    float startSpin = 0.0f, startSpinVariance = 0.0f;
    float endSpin = 0.0f, endSpinVariance = 0.0f;
    Color4B startColor{255, 255, 255, 255}, startColorVariance{0, 0, 0, 0};
    Color4B endColor{255, 255, 255, 0}, endColorVariance{0, 0, 0, 0};
    bool additiveBlend = false;
    std::string textureFileName;  // relative to the description file

    // Parses the property-list text. False (leaving defaults) when damaged.
    static bool parse(const std::string& plistText, ParticleConfig& out);
};

class ParticleSystem : public Node {
public:
    // Null, with one log line, when the file is missing or damaged.
    static ParticleSystem* create(const std::string& plistFile);
    ~ParticleSystem() override;

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    // Removes itself from its parent once emission ended and no particle lives.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemove_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    bool isActive() const { return active_; }
    std::size_t getParticleCount() const { return particles_.size(); }
    const ParticleConfig& getConfig() const { return config_; }
    void stopSystem();
    void resetSystem();
    // The same seed (not zero) gives the same spray; each system gets its own.
    void setRandomSeed(uint32_t seed) { randomState_ = seed; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Transform& transform, uint8_t opacity) override;

protected:
    ParticleSystem();
    bool initWithFile(const std::string& plistFile);

private:
    struct Particle {
        Vec2 position, velocity;
        float life = 0, age = 0;
        float size = 0, sizeDelta = 0;
        float spin = 0, spinDelta = 0;
        float color[4] = {1, 1, 1, 1};
        float colorDelta[4] = {0, 0, 0, 0};
    };
    void emitOne();
    void emitForStep(float dt);
    void advanceParticles(float dt);
    void removeSelfIfFinished();
    float randomMinus1To1();

    ParticleConfig config_;
    std::vector<Particle> particles_;
    Texture2D* texture_ = nullptr;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    bool active_ = true;
    // Still emitting; particles already out live on after stopSystem.
    bool emitting_ = true;
    bool autoRemove_ = false;
    uint32_t randomState_ = 0x12345678u;
};

}  // namespace fz

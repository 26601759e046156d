/*
 * Turns a property-list description into a config and runs the short-lived sprites it describes.
 * While active, an update first emits by accumulated time, then ages and moves the living
 * particles; once emission has stopped and the last particle is gone, the system goes inactive and
 * may detach itself from its parent. Drawing only reads the particles. Random draws come from a
 * state held per system, so their order is part of the behaviour.
 */
#include "fz/particle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fz/file_utils.h"
#include "fz/log.h"
#include "fz/plist.h"
#include "fz/renderer.h"

namespace fz {

namespace {

constexpr float kPi = 3.14159265358979f;

// A missing key counts as success and leaves the default in `out`; a present value that is not a
// number fails.
bool readNumber(const PlistValue& root, const char* key, float& out) {
    const PlistValue* value = root.find(key);
    if (!value) return true;
    if (value->type != PlistValue::Type::INTEGER && value->type != PlistValue::Type::REAL) return false;
    out = static_cast<float>(value->asNumber());
    return true;
}

bool readColor(const PlistValue& root, const char* key, Color4B& out) {
    const PlistValue* value = root.find(key);
    if (!value) return true;
    if (value->type != PlistValue::Type::STRING) return false;
    int c[4];
    char extra = 0;
    // The trailing %c catches leftovers: "255 128 0 255" converts 4 items and passes, while "255
    // 128 0 255 7" converts 5 and "255 128 0" only 3, so both fail.
    if (std::sscanf(value->string.c_str(), "%d %d %d %d %c", &c[0], &c[1], &c[2], &c[3], &extra) != 4) return false;
    for (int part : c) {
        if (part < 0 || part > 255) return false;
    }
    out = Color4B(static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                  static_cast<uint8_t>(c[3]));
    return true;
}

bool readBlend(const PlistValue& root, bool& additive) {
    const PlistValue* value = root.find("blend");
    if (!value) return true;
    if (value->type != PlistValue::Type::STRING) return false;
    if (value->string != "normal" && value->string != "additive") return false;
    additive = value->string == "additive";
    return true;
}

bool readString(const PlistValue& root, const char* key, std::string& out) {
    const PlistValue* value = root.find(key);
    if (!value) return true;
    if (value->type != PlistValue::Type::STRING) return false;
    out = value->string;
    return true;
}

bool readConfig(const PlistValue& root, ParticleConfig& c) {
    // Starts from the default so that a missing key keeps it. The chain below stops at the first
    // bad key and leaves `c` half filled, so callers must discard it on failure.
    float maxParticles = static_cast<float>(c.maxParticles);
    bool ok = readNumber(root, "maxParticles", maxParticles) && maxParticles >= 0 &&
              readNumber(root, "duration", c.duration) && readNumber(root, "emissionRate", c.emissionRate) &&
              readNumber(root, "lifespan", c.lifespan) && readNumber(root, "lifespanVariance", c.lifespanVariance) &&
              readNumber(root, "angle", c.angle) && readNumber(root, "angleVariance", c.angleVariance) &&
              readNumber(root, "speed", c.speed) && readNumber(root, "speedVariance", c.speedVariance) &&
              readNumber(root, "gravityX", c.gravity.x) && readNumber(root, "gravityY", c.gravity.y) &&
              readNumber(root, "sourceVarianceX", c.sourcePositionVariance.x) &&
              readNumber(root, "sourceVarianceY", c.sourcePositionVariance.y) &&
              readNumber(root, "startSize", c.startSize) &&
              readNumber(root, "startSizeVariance", c.startSizeVariance) &&
              readNumber(root, "endSize", c.endSize) && readNumber(root, "endSizeVariance", c.endSizeVariance) &&
              readNumber(root, "startSpin", c.startSpin) &&
              readNumber(root, "startSpinVariance", c.startSpinVariance) &&
              readNumber(root, "endSpin", c.endSpin) && readNumber(root, "endSpinVariance", c.endSpinVariance) &&
              readColor(root, "startColor", c.startColor) &&
              readColor(root, "startColorVariance", c.startColorVariance) &&
              readColor(root, "endColor", c.endColor) && readColor(root, "endColorVariance", c.endColorVariance) &&
              readBlend(root, c.additiveBlend) && readString(root, "texture", c.textureFileName);
    c.maxParticles = static_cast<int>(maxParticles);
    return ok;
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

void channels(const Color4B& color, float out[4]) {
    out[0] = color.r / 255.0f;
    out[1] = color.g / 255.0f;
    out[2] = color.b / 255.0f;
    out[3] = color.a / 255.0f;
}

// Different systems should not burst identically, yet runs must repeat.
uint32_t nextSeed() {
    // The multiplier is odd, so different counts give different products modulo 2^32. Seeds follow
    // creation order: the first system gets 0x12345678 ^ 0x9E3779B9 = 0x8C032FC1.
    static uint32_t created = 0;
    return 0x12345678u ^ (++created * 0x9E3779B9u);
}

}  // namespace

// `out` is written only after the whole description has been read, so on failure the caller keeps
// its old values.
bool ParticleConfig::parse(const std::string& plistText, ParticleConfig& out) {
    PlistValue root;
    std::string error;
    if (!parsePlist(plistText, root, error) || root.type != PlistValue::Type::DICT) return false;
    ParticleConfig parsed;
    if (!readConfig(root, parsed)) return false;
    out = parsed;
    return true;
}

ParticleSystem::ParticleSystem() : randomState_(nextSeed()) {}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleSystem* system = new ParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    if (!Node::init()) return false;
    FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(plistFile);
    if (path.empty()) {
        log("particle description %s not found", plistFile.c_str());
        return false;
    }
    if (!ParticleConfig::parse(files.getStringFromFile(path), config_)) {
        log("particle description %s is damaged", plistFile.c_str());
        return false;
    }
    if (!config_.textureFileName.empty()) {
        std::size_t slash = plistFile.rfind('/');
        std::string directory = slash == std::string::npos ? "" : plistFile.substr(0, slash + 1);
        setTexture(TextureCache::getInstance().addImage(directory + config_.textureFileName));
    }
    // readConfig has refused negative counts, so the cast cannot wrap. emitForStep stops at the
    // same count, so push_back stays within this reserve.
    particles_.reserve(static_cast<std::size_t>(config_.maxParticles));
    return true;
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // Retain comes before release, in case letting go of the old texture frees something that held
    // the new one. Null clears the texture.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    markDirty();
}

void ParticleSystem::stopSystem() {
    emitting_ = false;
    emitCounter_ = 0.0f;
}

// The random state is not rewound, so a second run draws different numbers from the first.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    emitting_ = true;
    active_ = true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::update(float dt) {
    if (!active_) return;
    // Counted before the step, so that the step in which the last particle dies still marks the
    // node dirty.
    std::size_t before = particles_.size();
    // New particles are advanced by the full `dt` in this same step, so one with zero life is gone
    // before it can be drawn.
    if (emitting_) emitForStep(dt);
    advanceParticles(dt);
    if (before > 0 || !particles_.empty()) markDirty();
    if (!emitting_ && particles_.empty()) {
        active_ = false;
        removeSelfIfFinished();
    }
}

void ParticleSystem::emitForStep(float dt) {
    if (config_.emissionRate > 0.0f) {
        float interval = 1.0f / config_.emissionRate;
        emitCounter_ += dt;
        // With a rate of 10 the interval is 0.1 s: a step of 0.25 s emits 2 and carries about 0.05
        // s over to the next step.
        while (emitCounter_ >= interval && particles_.size() < static_cast<std::size_t>(config_.maxParticles)) {
            emitOne();
            emitCounter_ -= interval;
        }
        // A full system does not save up particles for later.
        emitCounter_ = std::min(emitCounter_, interval);
    }
    elapsed_ += dt;
    // A negative duration never ends by itself. The check follows the emission, so the step that
    // reaches the end still emits for its whole `dt`.
    if (config_.duration >= 0.0f && elapsed_ >= config_.duration) stopSystem();
}

// Takes 17 draws per particle, even where a variance is zero. Adding, removing or reordering a
// draw changes all the later ones and so the look of a repeated run.
void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p;
    // One draw per statement: the order of a call's arguments is the
    // compiler's choice, and x86-64 and arm64 compilers choose differently.
    float offsetX = c.sourcePositionVariance.x * randomMinus1To1();
    float offsetY = c.sourcePositionVariance.y * randomMinus1To1();
    p.position = Vec2(offsetX, offsetY);
    p.life = std::max(0.0f, c.lifespan + c.lifespanVariance * randomMinus1To1());
    float radians = (c.angle + c.angleVariance * randomMinus1To1()) * kPi / 180.0f;
    float speed = c.speed + c.speedVariance * randomMinus1To1();
    p.velocity = Vec2(std::cos(radians), std::sin(radians)) * speed;
    // Deltas are per second: size 10 to 30 over a life of 2 s gives (30 - 10) * 0.5 = 10. Zero
    // life gives zero deltas instead of a division by zero.
    float inverseLife = p.life > 0.0f ? 1.0f / p.life : 0.0f;
    p.size = std::max(0.0f, c.startSize + c.startSizeVariance * randomMinus1To1());
    float endSize = std::max(0.0f, c.endSize + c.endSizeVariance * randomMinus1To1());
    p.sizeDelta = (endSize - p.size) * inverseLife;
    p.spin = c.startSpin + c.startSpinVariance * randomMinus1To1();
    float endSpin = c.endSpin + c.endSpinVariance * randomMinus1To1();
    p.spinDelta = (endSpin - p.spin) * inverseLife;
    float start[4], startVariance[4], end[4], endVariance[4];
    channels(c.startColor, start);
    channels(c.startColorVariance, startVariance);
    channels(c.endColor, end);
    channels(c.endColorVariance, endVariance);
    for (int i = 0; i < 4; ++i) {
        p.color[i] = clamp01(start[i] + startVariance[i] * randomMinus1To1());
        float target = clamp01(end[i] + endVariance[i] * randomMinus1To1());
        p.colorDelta[i] = (target - p.color[i]) * inverseLife;
    }
    particles_.push_back(p);
}

void ParticleSystem::advanceParticles(float dt) {
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap, which avoids shifting the rest but changes the
            // drawing order. `i` stays put so that the particle moved here is advanced in this
            // step too.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // The new velocity moves the particle: from rest, gravity -100 and a step of 0.1 s give
        // velocity -10 and a move of -1.
        p.velocity += config_.gravity * dt;
        p.position += p.velocity * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        p.spin += p.spinDelta * dt;
        for (int c = 0; c < 4; ++c) p.color[c] = clamp01(p.color[c] + p.colorDelta[c] * dt);
        ++i;
    }
}

// Called from our own update: the pool keeps us alive until the frame ends,
// so nothing here runs on a deleted object.
void ParticleSystem::removeSelfIfFinished() {
    if (!autoRemove_ || !getParent()) return;
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}

float ParticleSystem::randomMinus1To1() {
    uint32_t x = randomState_;
    // This xorshift never turns a nonzero state into zero. The division below is done in double,
    // because a float cannot hold 4294967295 exactly; results lie within -1 and 1.
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState_ = x;
    return static_cast<float>(x / 4294967295.0 * 2.0 - 1.0);
}

void ParticleSystem::draw(Renderer& renderer, const Transform& transform, uint8_t opacity) {
    if (!texture_) return;
    Rect whole(0, 0, static_cast<float>(texture_->getPixelsWide()), static_cast<float>(texture_->getPixelsHigh()));
    for (const Particle& p : particles_) {
        float half = p.size * 0.5f;
        // Spin is clockwise like node rotation.
        float radians = -p.spin * kPi / 180.0f;
        float cs = std::cos(radians), sn = std::sin(radians);
        const Vec2 local[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) {
            // With a spin of 90 the angle is -90 degrees, so corner (half, half) lands on (half,
            // -half).
            Vec2 turned(local[i].x * cs - local[i].y * sn, local[i].x * sn + local[i].y * cs);
            corners[i] = transform.apply(p.position + turned);
        }
        // Only alpha takes the node's opacity: 0.5 with opacity 128 gives 64.
        Color4B tint(static_cast<uint8_t>(p.color[0] * 255.0f), static_cast<uint8_t>(p.color[1] * 255.0f),
                     static_cast<uint8_t>(p.color[2] * 255.0f),
                     static_cast<uint8_t>(p.color[3] * static_cast<float>(opacity)));
        renderer.drawQuad(texture_, corners, whole, tint);
    }
}

}  // namespace fz

/*
 * Tests particle effects from the plist text that describes them to the quads they draw. Parsing
 * fills a config or rejects the text, a system created from a file simulates that config over
 * runtime frames, and its lifetime is followed through the particle count, the active flag and its
 * place in the scene. Systems draw from a random source of their own, which can be seeded, so
 * effects neither use up the game's random numbers nor differ between machines.
 */
#include <algorithm>

#include "fz/director.h"
#include "fz/layer.h"
#include "fz/particle.h"
#include "fz/random.h"
#include "fz/renderer.h"
#include "services_fixture.h"

namespace services_test {
namespace {

// Wraps bare key and value pairs in the smallest plist the parser accepts, so each test shows only
// the keys it cares about.
std::string plistDict(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

TEST(ParticleConfigParse, ReadsEveryKey) {
    // No two numeric keys share a value, so a key read into the wrong field fails its check.
    // Integers and reals are mixed, and negative values appear for duration and gravity.
    std::string text = plistDict(R"(
        <key>maxParticles</key><integer>80</integer> <key>duration</key><real>-1</real>
        <key>emissionRate</key><real>40</real> <key>lifespan</key><real>1.5</real>
        <key>lifespanVariance</key><real>0.25</real> <key>angle</key><integer>270</integer>
        <key>angleVariance</key><real>15</real> <key>speed</key><real>120</real>
        <key>speedVariance</key><real>30</real> <key>gravityX</key><real>5</real>
        <key>gravityY</key><real>-600</real> <key>sourceVarianceX</key><real>8</real>
        <key>sourceVarianceY</key><real>9</real> <key>startSize</key><real>24</real>
        <key>startSizeVariance</key><real>4</real> <key>endSize</key><real>2</real>
        <key>endSizeVariance</key><real>1</real> <key>startSpin</key><real>10</real>
        <key>startSpinVariance</key><real>11</real> <key>endSpin</key><real>12</real>
        <key>endSpinVariance</key><real>13</real>
        <key>startColor</key><string>255 200 100 255</string>
        <key>startColorVariance</key><string>0 10 20 0</string>
        <key>endColor</key><string>1 2 3 0</string> <key>endColorVariance</key><string>4 5 6 7</string>
        <key>blend</key><string>additive</string> <key>texture</key><string>spark.png</string>)");
    fz::ParticleConfig c;
    ASSERT_TRUE(fz::ParticleConfig::parse(text, c));
    EXPECT_EQ(c.maxParticles, 80);
    EXPECT_FLOAT_EQ(c.duration, -1);
    EXPECT_FLOAT_EQ(c.emissionRate, 40);
    EXPECT_FLOAT_EQ(c.lifespan, 1.5f);
    EXPECT_FLOAT_EQ(c.lifespanVariance, 0.25f);
    EXPECT_FLOAT_EQ(c.angle, 270);
    EXPECT_FLOAT_EQ(c.angleVariance, 15);
    EXPECT_FLOAT_EQ(c.speed, 120);
    EXPECT_FLOAT_EQ(c.speedVariance, 30);
    // Two separate keys, gravityX and gravityY, end up in one vector; the source variance below
    // works the same way.
    EXPECT_EQ(c.gravity, fz::Vec2(5, -600));
    EXPECT_EQ(c.sourcePositionVariance, fz::Vec2(8, 9));
    EXPECT_FLOAT_EQ(c.startSize, 24);
    EXPECT_FLOAT_EQ(c.startSizeVariance, 4);
    EXPECT_FLOAT_EQ(c.endSize, 2);
    EXPECT_FLOAT_EQ(c.endSizeVariance, 1);
    EXPECT_FLOAT_EQ(c.startSpin, 10);
    EXPECT_FLOAT_EQ(c.startSpinVariance, 11);
    EXPECT_FLOAT_EQ(c.endSpin, 12);
    EXPECT_FLOAT_EQ(c.endSpinVariance, 13);
    EXPECT_EQ(c.startColor, fz::Color4B(255, 200, 100, 255));
    EXPECT_EQ(c.startColorVariance, fz::Color4B(0, 10, 20, 0));
    EXPECT_EQ(c.endColor, fz::Color4B(1, 2, 3, 0));
    EXPECT_EQ(c.endColorVariance, fz::Color4B(4, 5, 6, 7));
    EXPECT_TRUE(c.additiveBlend);
    EXPECT_EQ(c.textureFileName, "spark.png");
}

TEST(ParticleConfigParse, MissingKeysKeepDefaults) {
    fz::ParticleConfig c;
    ASSERT_TRUE(fz::ParticleConfig::parse(plistDict("<key>speed</key><real>7</real>"), c));
    // Compared with a fresh config and not with literals, so a changed default does not break this
    // test.
    fz::ParticleConfig defaults;
    EXPECT_FLOAT_EQ(c.speed, 7);
    EXPECT_EQ(c.maxParticles, defaults.maxParticles);
    EXPECT_FLOAT_EQ(c.duration, defaults.duration);
    EXPECT_EQ(c.endColor, defaults.endColor);
    EXPECT_FALSE(c.additiveBlend);
}

TEST(ParticleConfigParse, DamagedDescriptionsLeaveTheConfigAlone) {
    // In order: a colour with three components instead of four, a component above 255, a word
    // where a number belongs, an unknown blend mode, a root that is not a dictionary, and text cut
    // off in the middle.
    const std::string damaged[] = {
        plistDict("<key>startColor</key><string>255 255 255</string>"),
        plistDict("<key>endColor</key><string>0 0 0 256</string>"),
        plistDict("<key>speed</key><string>fast</string>"),
        plistDict("<key>blend</key><string>multiply</string>"),
        "<plist><array/></plist>",
        "<plist><dict><key>speed</key>",
    };
    for (const std::string& text : damaged) {
        fz::ParticleConfig c;
        // A value found in none of the texts, so a parse that reset or overwrote the speed before
        // failing would be noticed.
        c.speed = 1234;
        EXPECT_FALSE(fz::ParticleConfig::parse(text, c)) << text;
        EXPECT_FLOAT_EQ(c.speed, 1234) << text;
    }
}

class ParticleSystemTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Emission of 50 per second for 0.2 seconds makes about 10 particles, below the limit of
        // 20, and each lives about 0.3 seconds, so the effect is over after about half a second.
        // The picture it names is not written here: tests that want a texture add it themselves.
        writeRes("particle/burst.plist", plistDict(R"(
            <key>maxParticles</key><integer>20</integer> <key>duration</key><real>0.2</real>
            <key>emissionRate</key><real>50</real> <key>lifespan</key><real>0.3</real>
            <key>startSize</key><real>16</real> <key>texture</key><string>spark.png</string>)"));
        scene = fz::Scene::create();
        fz::Director::getInstance()->runWithScene(scene);
        runtime->step();
    }
    fz::Scene* scene = nullptr;
};

TEST_F(ParticleSystemTest, RunsItsCourseAndRemovesItselfWithoutTouchingGameRandoms) {
    writeRes("particle/spark.png", asString(tinyPng(8, 8)));
    fz::ParticleSystem* system = fz::ParticleSystem::create("particle/burst.plist");
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->getTexture(), nullptr) << "texture beside the description";
    system->setAutoRemoveOnFinish(true);
    scene->addChild(system);
    // Three scripted values are queued for the game's generator. If the particles drew from it,
    // fewer than three would be left at the end.
    fz::Random::script({1, 2, 3});

    runtime->step(6);
    EXPECT_GT(system->getParticleCount(), 0u);
    EXPECT_LE(system->getParticleCount(), 20u);
    EXPECT_TRUE(system->isActive());
    EXPECT_GT(runtime->graphics().lastQuadCount(), 0u) << "particles are drawn";

    // Emission time, one particle life and a margin of 0.1 seconds.
    runtime->advance(0.2f + 0.3f + 0.1f);
    // The scene is asked and not the system, since the pointer may be dangling once the scene has
    // let its child go.
    EXPECT_EQ(scene->getChildrenCount(), 0u) << "gone after emission and the last particle's life";
    EXPECT_EQ(fz::Random::scriptedLeft(), 3u);
}

TEST_F(ParticleSystemTest, WithoutItsPictureItStillSimulatesAndFinishes) {
    fz::ParticleSystem* system = fz::ParticleSystem::create("particle/burst.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
    scene->addChild(system);
    runtime->step(6);
    EXPECT_GT(system->getParticleCount(), 0u);
    // Longer than the 0.5 seconds of emission and last life, so the system is finished but stays
    // in the scene.
    runtime->advance(0.7f);
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(system->getParent(), scene) << "auto-remove is off by default";

    // A finished system can be started again without being created or added anew.
    system->resetSystem();
    runtime->step(3);
    EXPECT_TRUE(system->isActive());
    EXPECT_GT(system->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, StoppedSystemLetsLivingParticlesFinish) {
    fz::ParticleSystem* system = fz::ParticleSystem::create("particle/burst.plist");
    ASSERT_NE(system, nullptr);
    scene->addChild(system);
    runtime->step(6);
    std::size_t alive = system->getParticleCount();
    system->stopSystem();
    runtime->step(1);
    // At most, not exactly, as many: a particle may die during this frame, but none may be born.
    EXPECT_LE(system->getParticleCount(), alive) << "no new particles";
    // Active means that particles are still alive, not only that new ones are being emitted.
    EXPECT_TRUE(system->isActive());
    // Just over the 0.3 second life, so even a particle born right before the stop has died.
    runtime->advance(0.35f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_FALSE(system->isActive());
}

// The spawn offset takes the first draw for x and the next for y on every
// machine, so a seeded spray lands alike on the desktop and the phone.
TEST_F(ParticleSystemTest, ASeededSprayPlacesItsFirstParticleAlikeEverywhere) {
    writeRes("particle/spark.png", asString(tinyPng(8, 8)));
    // One update at 1000 per second would call for about 16 particles, and the limit of 1 keeps
    // only the first. With no speed and equal start and end sizes it stays as it was born.
    writeRes("particle/still.plist", plistDict(R"(
        <key>maxParticles</key><integer>1</integer> <key>duration</key><real>-1</real>
        <key>emissionRate</key><real>1000</real> <key>lifespan</key><real>10</real>
        <key>angleVariance</key><real>0</real> <key>speed</key><real>0</real>
        <key>speedVariance</key><real>0</real> <key>sourceVarianceX</key><real>100</real>
        <key>sourceVarianceY</key><real>10</real> <key>startSize</key><real>2</real>
        <key>endSize</key><real>2</real> <key>texture</key><string>spark.png</string>)"));
    fz::ParticleSystem* system = fz::ParticleSystem::create("particle/still.plist");
    ASSERT_NE(system, nullptr);
    // The seed has to be set before the first update, which makes the draws. The system is never
    // added to a scene, so nothing but the explicit update advances it.
    system->setRandomSeed(0x2545F491u);
    system->update(1.0f / 60);
    ASSERT_EQ(system->getParticleCount(), 1u);

    fz::Renderer renderer;
    // The view reaches 1000 units each way, far beyond the possible offsets of 100 and 10, so the
    // quad lies inside it wherever it lands.
    renderer.beginFrame(fz::Rect(-1000, -1000, 2000, 2000));
    system->draw(renderer, fz::Transform::identity(), 255);
    renderer.endFrame();
    ASSERT_EQ(renderer.quadCount(), 1u);
    // The bounds start inside out so that the first vertex replaces both. The midpoint of the
    // extremes is the centre of the square, even if it is rotated.
    fz::Vec2 low(1e9f, 1e9f), high(-1e9f, -1e9f);
    for (const fz::Vertex& v : renderer.batches().at(0).vertices) {
        low = fz::Vec2(std::min(low.x, v.position.x), std::min(low.y, v.position.y));
        high = fz::Vec2(std::max(high.x, v.position.x), std::max(high.y, v.position.y));
    }
    // 100 and 10 times the first two draws of the seed, 0.758933 and 0.0906511.
    EXPECT_NEAR((low.x + high.x) / 2, 75.89328f, 1e-3);
    // Swapping the two draws would give about 9.07 for x and 7.59 for y, so this pair of checks
    // fixes the order as well as the values.
    EXPECT_NEAR((low.y + high.y) / 2, 0.9065112f, 1e-3);
}

TEST_F(ParticleSystemTest, MissingOrDamagedDescriptionGivesNullWithOneLine) {
    writeRes("particle/bad.plist", plistDict("<key>blend</key><string>odd</string>"));
    for (const char* name : {"particle/bad.plist", "particle/none.plist"}) {
        // A new capture for each name keeps the counts apart: one line for the rejected file, one
        // for the absent file.
        LogCapture log;
        EXPECT_EQ(fz::ParticleSystem::create(name), nullptr) << name;
        EXPECT_EQ(log.lines.size(), 1u) << name;
    }
}

}  // namespace
}  // namespace services_test

// The board's pieces as a player sees them: every bubble kind with its
// overlays, a row of prop buttons and a bitmap number, drawn by the real
// backend from the generated art. The screenshot is kept in the build tree
// (showcase.png) for reviewing the art in place.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "board/bubble.h"
#include "fz/application.h"
#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/layer.h"
#include "fz/sdl_host.h"
#include "fz/texture.h"
#include "fz/view.h"
#include "globals.h"
#include "numbers/number.h"
#include "props/prop.h"
#include "shell/texture_key.h"

namespace fs = std::filesystem;

namespace {

// Runs the desktop host for five frames with a small application that lays out bubbles, props and
// a number on a plain backdrop, then loads the screenshot and probes it at the places where they
// were put. A probe passes when its colour is far enough from the backdrop, so it shows that
// something was drawn there, not that it is the right picture. The scene and the probes share the
// backdrop colour and the bubble grid, but the positions of the props and the number are written
// out in both and must change together.
const fz::Color4B kBackdrop(40, 44, 60, 255);

// Five to a row, with rows going down as y shrinks. Index 7 gives column 2 and row 1, so (360,
// 1030); the integer division is what picks the row.
fz::Vec2 bubbleSlot(int index) { return fz::Vec2(120.0f + 120.0f * (index % 5), 1150.0f - 120.0f * (index / 5)); }

class ShowcaseApp : public fz::Application {
public:
    bool applicationDidFinishLaunching() override {
        fz::Director* director = fz::Director::getInstance();
        // The window is exactly half the design size both ways, so the fixed width policy leaves
        // no bars and the probes can simply halve coordinates.
        auto* view = fz::DisplayView::createWithRect("Showcase", fz::Rect(0, 0, 360, 640));
        director->setDisplayView(view);
        view->setDesignResolutionSize(720, 1280, fz::ResolutionPolicy::FIXED_WIDTH);
        // The search path comes first because the sheets below are named relative to it. The
        // digits are loaded before makeScene, which asks for them by the same name.
        fz::FileUtils::getInstance().addSearchPath("res");
        applyTextureKey(readTextureKeySetting());
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("bg/playbg.plist");
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("fonts/score_number.plist");
        Number::getInstance()->loadNumber("score_number", "score_number_%d.png", 0);
        director->runWithScene(makeScene());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    static fz::Scene* makeScene() {
        fz::Scene* scene = fz::Scene::create();
        fz::LayerColor* layer = fz::LayerColor::create(kBackdrop);
        scene->addChild(layer);
        addBubbles(layer);
        addProps(layer);
        // These ten digits show each digit once and still fit a 32-bit int.
        fz::Node* number = Number::getInstance()->convert("score_number", 1234567890, GRAVITY_CENTER);
        // With the anchor in the middle, the position below is the number's centre, which the test
        // scans around.
        number->setAnchorPoint(fz::Vec2(0.5f, 0.5f));
        number->setScale(1.5f);
        number->setPosition(fz::Vec2(360, 330));
        layer->addChild(number);
        return scene;
    }

    // Kinds 1..19 plain, then a colour bubble with candy, poison and shield.
    static void addBubbles(fz::Node* layer) {
        // Kinds start at 1 and slots at 0, so kind 19 lands in slot 18 and leaves slot 19 for the
        // dressed bubble.
        for (int type = 1; type < 20; ++type) {
            Bubble* bubble = Bubble::create(static_cast<BUBBLE_TYPE>(type));
            bubble->setPosition(bubbleSlot(type - 1));
            layer->addChild(bubble);
        }
        Bubble* dressed = Bubble::create(BUBBLE_COLOR_3, true, true);
        dressed->setPosition(bubbleSlot(19));
        layer->addChild(dressed);
    }

    static void addProps(fz::Node* layer) {
        const PROP_TYPE kinds[] = {PROP_COLORFUL, PROP_SHIELD, PROP_BOMB, PROP_LIGHTING, PROP_FIRE, PROP_SUPER};
        for (int k = 0; k < 6; ++k) {
            // The second argument runs 0, 1, 0, 3, 0, 5, so buttons with zero and with a nonzero
            // value alternate.
            Prop* prop = Prop::create(kinds[k], k % 2 == 0 ? 0 : k);
            prop->setPosition(fz::Vec2(100.0f * (k + 1), 180));
            layer->addChild(prop);
        }
    }
};

// Rows are stepped by pitch, as they may be padded, and only the pixel's own bytes are copied, so
// both 24-bit and 32-bit pictures can be read. The point must lie inside the surface.
SDL_Color pixelAt(SDL_Surface* shot, int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    Uint32 value = 0;
    std::memcpy(&value, static_cast<Uint8*>(shot->pixels) + y * shot->pitch + x * shot->format->BytesPerPixel,
                shot->format->BytesPerPixel);
    SDL_GetRGBA(value, shot->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

bool isBackdrop(SDL_Color c) {
    // The three channel differences are added up: 3 in each makes 9 and still counts as backdrop,
    // 4 in each makes 12 and does not. Alpha is ignored.
    return std::abs(c.r - kBackdrop.r) + std::abs(c.g - kBackdrop.g) + std::abs(c.b - kBackdrop.b) < 12;
}

TEST(Showcase, EveryBubbleKindPropAndDigitIsDrawnFromTheArt) {
    // The final 0 keeps a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string res = std::string(FZ_BINARY_DIR) + "/bin/res";
    ASSERT_TRUE(fs::exists(res + "/bg/playbg.plist")) << "build the assets first";
    fz::sdl::HostOptions options;
    options.dataDir = (fs::temp_directory_path() / "fz_showcase_data").string();
    options.resDir = res;
    options.screenshotPath = std::string(FZ_BINARY_DIR) + "/showcase.png";
    options.frames = 5;
    ASSERT_EQ(fz::sdl::runHost(options, [] { new ShowcaseApp(); }), fz::sdl::kExitOk);
    fs::remove_all(options.dataDir);

    SDL_Surface* shot = IMG_Load(options.screenshotPath.c_str());
    ASSERT_NE(shot, nullptr);
    // Window pixels are half the design points; y is flipped.
    auto windowPoint = [](fz::Vec2 p) { return std::make_pair(int(p.x / 2), int((1280 - p.y) / 2)); };
    // Slot 0 at (120, 1150) is probed at window pixel (60, 65), the bubble's position itself.
    for (int i = 0; i < 20; ++i) {
        auto [x, y] = windowPoint(bubbleSlot(i));
        EXPECT_FALSE(isBackdrop(pixelAt(shot, x, y))) << "bubble slot " << i;
    }
    for (int k = 1; k <= 6; ++k) {
        auto [x, y] = windowPoint(fz::Vec2(100.0f * k, 180));
        EXPECT_FALSE(isBackdrop(pixelAt(shot, x, y))) << "prop " << k;
    }
    int digitPixels = 0;
    auto [nx, ny] = windowPoint(fz::Vec2(360, 330));
    // The centre falls on pixel (180, 475), so this scans x from 60 to 299 along row 483. Gaps
    // between digits show the backdrop, hence only more than 60 of the 240 pixels have to differ.
    for (int x = nx - 120; x < nx + 120; ++x) digitPixels += isBackdrop(pixelAt(shot, x, ny + 8)) ? 0 : 1;
    EXPECT_GT(digitPixels, 60) << "the bitmap number";
    SDL_FreeSurface(shot);
}

}  // namespace

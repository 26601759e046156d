// Frames that repaint only what changed must give the very picture a whole
// redraw gives: a scene changes one thing after another (aiming dots move, a
// rotated sprite turns, sprites fade, come, go and change texture, a label
// changes its text) and after every frame the window is compared with the
// same frame drawn from scratch, also on a screen short enough for side bars.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fz/director.h"
#include "fz/label.h"
#include "fz/layer.h"
#include "fz/platform.h"
#include "fz/renderer.h"
#include "fz/sdl_graphics.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "fz/view.h"

namespace {

// Picture bytes drawn by `shade(x, y)`, which returns RGBA.
std::vector<unsigned char> pictureBytes(int width, int height, const std::function<SDL_Color(int, int)>& shade) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < height; ++y) {
        auto row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            SDL_Color c = shade(x, y);
            Uint8* p = row + 4 * x;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    std::vector<unsigned char> bytes(size_t(width) * height * 4 + 4096);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), int(bytes.size()));
    IMG_SavePNG_RW(surface, out, 0);
    bytes.resize(size_t(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

SDL_Color gradient(int x, int y) { return SDL_Color{Uint8(x * 255 / 720), Uint8(y * 255 / 1280), 150, 255}; }

// A ball with a soft rim: partly transparent pixels at every edge.
std::function<SDL_Color(int, int)> ball(SDL_Color colour, int size) {
    return [colour, size](int x, int y) {
        float radius = size / 2.0f, d = std::hypot(x + 0.5f - radius, y + 0.5f - radius);
        float shade = 1.0f - 0.5f * std::min(d / radius, 1.0f);
        return SDL_Color{Uint8(colour.r * shade), Uint8(colour.g * shade), Uint8(colour.b * shade),
                         Uint8(255 * std::clamp(radius - d, 0.0f, 1.0f))};
    };
}

// The asset build makes it before this test is built.
std::string shippedFont() { return std::string(FZ_BINARY_DIR) + "/bin/res/fonts/Comic Sans MS.ttf"; }

struct WindowSize {
    int width, height;
};

class PartialRedraw : public ::testing::TestWithParam<WindowSize> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        // As in the game, where the renderer is chosen without a hint: draw
        // calls are queued and run together.
        setenv("SDL_RENDER_BATCHING", "1", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG);
        ASSERT_EQ(TTF_Init(), 0);
        ASSERT_TRUE(graphics_.openWindow("partial redraw", GetParam().width, GetParam().height));
        fz::Platform platform;
        platform.graphics = &graphics_;
        platform.frameSize = graphics_.windowSize();
        platform.openWindow = [this](const std::string&, const fz::Size&) { return graphics_.windowSize(); };
        fz::Platform::install(platform);
        fz::Director* director = fz::Director::getInstance();
        fz::DisplayView* view =
            fz::DisplayView::createWithRect("partial redraw", fz::Rect(0, 0, GetParam().width, GetParam().height));
        director->setDisplayView(view);
        view->setDesignResolutionSize(720, 1280, fz::ResolutionPolicy::FIXED_WIDTH);
    }

    void TearDown() override {
        fz::Director::getInstance()->end();
        fz::AutoreleasePool::current().clear();
        for (fz::Texture2D* texture : textures_) texture->release();
        graphics_.shutdown();
        fz::Platform::install(fz::Platform());
        TTF_Quit();
        SDL_Quit();
    }

    fz::Texture2D* texture(const std::vector<unsigned char>& bytes) {
        fz::BackendTexture backend;
        EXPECT_TRUE(graphics_.createTexture(bytes, backend));
        fz::Texture2D* made = fz::Texture2D::create(backend, "picture");
        made->retain();
        textures_.push_back(made);
        return made;
    }

    std::vector<Uint32> windowPixels() {
        fz::Size size = graphics_.outputSize();
        std::vector<Uint32> pixels(size_t(size.width) * size_t(size.height));
        SDL_RenderReadPixels(graphics_.renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             int(size.width) * 4);
        return pixels;
    }

    // Draws the frame as it changed, then the same frame whole; the two must agree.
    void expectSameAsWholeRedraw(const std::string& step) {
        fz::Director* director = fz::Director::getInstance();
        std::size_t partialBefore = graphics_.partialFrames();
        director->markDirty();
        director->mainLoop(0.0f);
        EXPECT_EQ(graphics_.partialFrames(), partialBefore + 1) << step << ": the frame was drawn whole";
        std::vector<Uint32> partial = windowPixels();
        graphics_.repaintAll();
        director->markDirty();
        director->mainLoop(0.0f);
        std::vector<Uint32> whole = windowPixels();
        ASSERT_EQ(partial.size(), whole.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < whole.size(); ++i) differing += partial[i] != whole[i];
        EXPECT_EQ(differing, 0u) << step << ": pixels differ from a whole redraw";
    }

    fz::sdl::SdlGraphics graphics_;
    std::vector<fz::Texture2D*> textures_;
};

fz::Sprite* addSprite(fz::Node* parent, fz::Texture2D* texture, float x, float y, int z = 0) {
    fz::Sprite* sprite = fz::Sprite::createWithTexture(texture);
    sprite->setPosition(x, y);
    parent->addChild(sprite, z);
    return sprite;
}

TEST_P(PartialRedraw, EveryFrameEqualsAWholeRedraw) {
    fz::Texture2D* background = texture(pictureBytes(720, 1280, gradient));
    fz::Texture2D* red = texture(pictureBytes(61, 61, ball(SDL_Color{230, 60, 60, 255}, 61)));
    fz::Texture2D* blue = texture(pictureBytes(61, 61, ball(SDL_Color{70, 110, 240, 255}, 61)));
    fz::Texture2D* barrel = texture(pictureBytes(40, 140, [](int x, int y) {
        return SDL_Color{Uint8(100 + x), Uint8(60 + y / 2), 40, 255};
    }));

    fz::Scene* scene = fz::Scene::create();
    addSprite(scene, background, 360, 640);
    std::vector<fz::Sprite*> board;
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 11; ++col)
            board.push_back(addSprite(scene, (row + col) % 3 ? red : blue, 40 + 61 * col + (row % 2) * 30, 1200 - 53 * row));
    std::vector<fz::Sprite*> dots;
    for (int i = 0; i < 16; ++i) {
        dots.push_back(addSprite(scene, blue, 0, 0, 2));
        dots.back()->setScale(i % 2 ? 0.3f : 0.6f);
    }
    fz::Sprite* cannon = addSprite(scene, barrel, 360, 160, 3);
    // Turned about the middle of a box it fills the top of, with soft edges:
    // only its ink counts as damage, which must still hold every change.
    fz::Texture2D* margined = texture(pictureBytes(100, 240, [](int x, int y) {
        const bool inked = x >= 20 && x < 80 && y >= 8 && y < 150;
        const bool rim = x == 20 || x == 79 || y == 8 || y == 149;
        return SDL_Color{Uint8(120 + x), Uint8(40 + y / 2), 200, Uint8(inked ? (rim ? 90 : 255) : 0)};
    }));
    fz::Sprite* sight = addSprite(scene, margined, 560, 260, 3);
    ASSERT_TRUE(std::filesystem::exists(shippedFont())) << shippedFont();
    fz::Label* label = fz::Label::createWithTTF("Score 0", shippedFont(), 40);
    ASSERT_NE(label, nullptr);
    label->setPosition(150, 60);
    scene->addChild(label, 4);
    auto aim = [&](float degrees) {
        float radians = degrees * 3.14159265f / 180.0f;
        for (std::size_t i = 0; i < dots.size(); ++i)
            dots[i]->setPosition(360 + std::sin(radians) * 45.5f * (i + 2), 160 + std::cos(radians) * 45.5f * (i + 2));
        cannon->setRotation(degrees);
        sight->setRotation(-1.7f * degrees);
    };
    aim(0);
    fz::Director::getInstance()->runWithScene(scene);
    fz::Director::getInstance()->mainLoop(0.0f);

    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"nothing changed", [] {}},
        {"aiming left", [&] { aim(-17.3f); }},
        {"aiming further left", [&] { aim(-21.9f); }},
        {"aiming right", [&] { aim(33.1f); }},
        {"a bubble fades", [&] { board[12]->setOpacity(120); }},
        {"a bubble goes", [&] { board[13]->removeFromParent(); }},
        {"a bubble comes", [&] { addSprite(scene, red, 500, 700, 1); }},
        {"a bubble shrinks", [&] { board[20]->setScale(0.77f); }},
        {"a bubble changes colour", [&] { board[21]->setTexture(blue == board[21]->getTexture() ? red : blue); }},
        {"the background fades", [&] { scene->getChildren().front()->setOpacity(200); }},
        {"the label changes", [&] { label->setString("Score 12345"); }},
        {"a bubble moves under the dots", [&] { board[30]->setPosition(380, 400); }},
        {"a bubble draws over the cannon", [&] { board[31]->setLocalZOrder(5); board[31]->setPosition(360, 200); }},
        {"a margined picture shrinks", [&] { sight->setScale(0.77f); }},
        {"a margined picture moves a fraction", [&] { sight->setPosition(561.37f, 258.6f); }},
        {"a margined picture turns again", [&] { aim(11.4f); }},
    };
    for (const auto& step : steps) {
        step.second();
        expectSameAsWholeRedraw(step.first);
    }
    // A frame where nothing changed repaints nothing.
    fz::Director::getInstance()->markDirty();
    fz::Director::getInstance()->mainLoop(0.0f);
    EXPECT_TRUE(fz::Director::getInstance()->getRenderer().damage().empty());
}

// A faded picture shows the blend of its colour and the background by the
// faded alpha, drawn as it is, at the window's density or scaled; where the
// picture is transparent the background stays. A picture with no
// transparent pixel (kept in the window's own layout) fades the same.
TEST_P(PartialRedraw, AFadedPictureBlendsByItsFadedAlpha) {
    const SDL_Color background{40, 200, 90, 255}, ball{230, 60, 60, 255};
    fz::Texture2D* ground = texture(pictureBytes(720, 1280, [&](int, int) { return background; }));
    // A square of one colour with a transparent frame two texels wide.
    fz::Texture2D* square = texture(pictureBytes(60, 60, [&](int x, int y) {
        bool frame = x < 2 || y < 2 || x >= 58 || y >= 58;
        return frame ? SDL_Color{0, 0, 0, 0} : ball;
    }));
    fz::Texture2D* solid = texture(pictureBytes(60, 60, [&](int, int) { return ball; }));
    fz::Scene* scene = fz::Scene::create();
    addSprite(scene, ground, 360, 640);
    struct Case {
        float scale;
        uint8_t opacity;
        bool opaque = false;  // the solid picture, without the transparent frame
    };
    const Case cases[] = {{1.0f, 120}, {0.5f, 200}, {1.7f, 30}, {1.0f, 255}, {1.0f, 90, true}, {0.5f, 160, true}};
    auto placeOf = [](std::size_t i) { return fz::Vec2(120 + 160 * float(i % 4), 640 - 200 * float(i / 4)); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        fz::Sprite* sprite = addSprite(scene, cases[i].opaque ? solid : square, placeOf(i).x, placeOf(i).y);
        sprite->setScale(cases[i].scale);
        sprite->setOpacity(cases[i].opacity);
    }
    fz::Director::getInstance()->runWithScene(scene);
    fz::Director::getInstance()->mainLoop(0.0f);
    std::vector<Uint32> pixels = windowPixels();
    // The design area fills the window's width, or its height between bars.
    const fz::Size output = graphics_.outputSize();
    const float k = std::min(output.width / 720.0f, output.height / 1280.0f);
    const float left = (output.width - 720.0f * k) / 2, top = (output.height - 1280.0f * k) / 2;
    auto pixelAt = [&](float x, float y) {
        int px = int(left + x * k), py = int(top + (1280.0f - y) * k);
        return pixels[size_t(py) * size_t(graphics_.outputSize().width) + size_t(px)];
    };
    auto channel = [](Uint32 pixel, int shift) { return int((pixel >> shift) & 0xFF); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        float a = cases[i].opacity / 255.0f;
        Uint32 inside = pixelAt(placeOf(i).x, placeOf(i).y);
        const int shifts[3] = {16, 8, 0};
        const Uint8 fore[3] = {ball.r, ball.g, ball.b}, back[3] = {background.r, background.g, background.b};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(channel(inside, shifts[c]), fore[c] * a + back[c] * (1 - a), 3.0)
                << "scale " << cases[i].scale << " opacity " << int(cases[i].opacity) << " channel " << c;
        if (cases[i].opaque) continue;
        Uint32 frame = pixelAt(placeOf(i).x - 29.5f * cases[i].scale, placeOf(i).y);
        EXPECT_EQ(channel(frame, 8), int(background.g)) << "scale " << cases[i].scale << ": the frame lets the background through";
    }
}

// A picture decoded ahead comes with its copy at the window's density made
// on the decoder's side; drawn, whole or faded, it must look as the same
// picture made at once, whose copy is made when first drawn.
TEST_P(PartialRedraw, APictureDecodedAheadDrawsAsOneMadeAtOnce) {
    fz::Director* director = fz::Director::getInstance();
    fz::Scene* scene = fz::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(0.0f);  // a frame drawn: the density is known
    const std::vector<unsigned char> pictures[] = {pictureBytes(720, 1280, gradient),
                                                   pictureBytes(61, 61, ball(SDL_Color{230, 60, 60, 255}, 61))};
    for (const std::vector<unsigned char>& bytes : pictures) {
        for (uint8_t opacity : {uint8_t(255), uint8_t(120)}) {
            std::vector<Uint32> shown[2];
            for (int ahead = 0; ahead < 2; ++ahead) {
                fz::BackendTexture backend;
                bool made = ahead ? graphics_.createDecodedTexture(graphics_.decodePicture(bytes), backend)
                                  : graphics_.createTexture(bytes, backend);
                ASSERT_TRUE(made);
                fz::Texture2D* texture = fz::Texture2D::create(backend, "picture");
                texture->retain();
                textures_.push_back(texture);
                scene->removeAllChildren();
                addSprite(scene, texture, 360, 640)->setOpacity(opacity);
                graphics_.repaintAll();
                director->markDirty();
                director->mainLoop(0.0f);
                shown[ahead] = windowPixels();
            }
            EXPECT_TRUE(shown[0] == shown[1]) << "picture of " << bytes.size() << " bytes, opacity " << int(opacity);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, PartialRedraw, ::testing::Values(WindowSize{360, 640}, WindowSize{540, 960}, WindowSize{800, 1000}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace

// The SDL backend and host, driven end to end on SDL's headless drivers:
// a window opens, scenes draw into it, scripted touches reach buttons, and
// the screenshot shows what the scene put where.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fz/application.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/file_utils.h"
#include "fz/label.h"
#include "fz/layer.h"
#include "fz/sdl_graphics.h"
#include "fz/sdl_host.h"
#include "fz/sprite.h"
#include "fz/texture.h"
#include "fz/view.h"
#include "shell/texture_key.h"

namespace fs = std::filesystem;

namespace {

// The tests tell whether the button was tapped from this colour in the top left corner. It differs
// from the pressed colour by 10 + 100 + 60 = 170 in colourDistance, far beyond the tolerance of 6.
const fz::Color4B kBackground(30, 60, 120, 255);
const fz::Color3B kPressedBackground(40, 160, 60);

struct Picture {
    // A size of zero means that nothing could be loaded. The tests assert the size before they
    // read pixels, since at() checks no bounds.
    int width = 0, height = 0;
    std::vector<SDL_Color> pixels;  // row by row from the top
    SDL_Color at(int x, int y) const { return pixels[y * width + x]; }
    // The average colour of a block, to compare regions rather than single pixels.
    SDL_Color mean(int x0, int y0, int w, int h) const;
};

// The block must lie inside the picture and hold at least one pixel, or the division below is by
// zero. Each channel's mean is rounded down, and alpha is set to 255 rather than averaged.
SDL_Color Picture::mean(int x0, int y0, int w, int h) const {
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x, ++n) {
            SDL_Color c = at(x, y);
            r += c.r, g += c.g, b += c.b;
        }
    return SDL_Color{Uint8(r / n), Uint8(g / n), Uint8(b / n), 255};
}

// Takes over `loaded` and frees it, so callers can pass a loader's result straight in. A null
// surface gives an empty picture.
Picture toPicture(SDL_Surface* loaded) {
    Picture picture;
    if (!loaded) return picture;
    // On a little-endian machine this format lies in memory as red, green, blue, alpha, the order
    // in which the bytes are read below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    picture.width = rgba->w;
    picture.height = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, not by 4 * w, because SDL may pad the end of a row.
        auto row = reinterpret_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            picture.pixels.push_back(SDL_Color{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]});
    }
    SDL_FreeSurface(rgba);
    return picture;
}

Picture loadPicture(const std::string& path) { return toPicture(IMG_Load(path.c_str())); }

// Pictures that may be in the engine's encrypted container are opened with
// the game's texture key, as the game itself would.
Picture loadAsset(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as the
    // declaration of a function.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (fz::isPackedTexture(bytes)) {
        std::vector<unsigned char> plain;
        // If unpacking fails, the caller gets an empty picture of width 0, which the title test
        // reports through its assertion on the width.
        if (!fz::unpackTexture(bytes, readTextureKeySetting().part, plain)) return {};
        bytes.swap(plain);
    }
    // The memory stream reads from `bytes` without copying, so the vector has to live until
    // decoding is done. The final 1 has SDL_image close the stream, on failure too.
    return toPicture(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1));
}

std::size_t distinctColours(const Picture& picture) {
    std::set<Uint32> colours;
    // Red, green and blue are packed into one number as the set's key. Alpha is left out, so
    // pixels that differ only in alpha count as one colour.
    for (const SDL_Color& c : picture.pixels) colours.insert(Uint32(c.r) << 16 | Uint32(c.g) << 8 | c.b);
    return colours.size();
}

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white. Alpha plays no part.
int colourDistance(SDL_Color a, SDL_Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

int colourDistance(SDL_Color a, fz::Color3B b) { return colourDistance(a, SDL_Color{b.r, b.g, b.b, 255}); }

// A picture with a smooth two-way gradient: many colours, nothing blank.
void writeGradient(const std::string& path, int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < height; ++y) {
        auto row = reinterpret_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            Uint8* p = row + 4 * x;
            // Dividing by the full width keeps the ramp just short of 255: at width 200, column 20
            // gets red 25 and column 180 gets 229. Green does the same down the rows.
            p[0] = Uint8(255 * x / width), p[1] = Uint8(255 * y / height), p[2] = 200, p[3] = 255;
        }
    }
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

void writeSolid(const std::string& path, int width, int height, SDL_Color colour) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, colour.a));
    IMG_SavePNG(surface, path.c_str());
    SDL_FreeSurface(surface);
}

// Prefers the font in the build tree, then asks fontconfig for its nearest match, which may be
// another family. The result is empty when neither gives a path, and the label test checks for
// that first.
std::string findFont() {
    std::string shipped = std::string(FZ_BINARY_DIR) + "/bin/res/fonts/Comic Sans MS.ttf";
    if (fs::exists(shipped)) return shipped;
    std::string found;
    if (FILE* pipe = popen("fc-match -f '%{file}' 'Comic Neue'", "r")) {
        // The format prints no newline, so fgets stops at a full buffer or the end of the output;
        // the loop joins the pieces of a long path.
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) found += buffer;
        pclose(pipe);
    }
    return found;
}

// Where the test scene puts things, in design points (720 x 1280 visible).
const fz::Vec2 kSpriteAt(360, 900);
// Mirrored in the 1280-point height this is y = 880, clear of the button's 350 to 450. The tests
// for swapped y directions rely on that gap.
const fz::Vec2 kButtonAt(360, 400);
const fz::Vec2 kLabelAt(360, 1150);

// Screen pixel of a design point in a 360 x 640 window (scale 0.5).
int px(float designX) { return int(designX * 0.5f); }
// Design y runs upwards and picture rows run downwards, hence the subtraction: the button's 400
// becomes row 440 and the sprite's 900 row 190. This holds only for the 360 x 640 window.
int py(float designY) { return int((1280 - designY) * 0.5f); }

// The visible size on the latest frame of a run.
fz::Size visibleSizeSeen;

// A stand-in for the game's application object: a colour layer, a sprite,
// a label and a button that recolours the layer when tapped.
class WindowTestApp : public fz::Application {
public:
    // `duringRun` is called once, a few frames into the run.
    WindowTestApp(const fs::path& assets, std::function<void()> duringRun)
        : assets_(assets), duringRun_(std::move(duringRun)) {}

    bool applicationDidFinishLaunching() override {
        fz::Director* director = fz::Director::getInstance();
        auto* view = fz::DisplayView::createWithRect("Window test", fz::Rect(0, 0, 360, 640));
        director->setDisplayView(view);
        // With the width fixed at 720 points, the visible height follows the window's shape: 360 x
        // 640 gives a scale of 0.5 and 1280 points.
        view->setDesignResolutionSize(720, 1280, fz::ResolutionPolicy::FIXED_WIDTH);
        director->setAnimationInterval(1.0 / 60);
        director->runWithScene(makeScene());
        return true;
    }
    void applicationDidEnterBackground() override { fz::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { fz::Director::getInstance()->startAnimation(); }

private:
    fz::Scene* makeScene() {
        fz::Scene* scene = fz::Scene::create();
        fz::LayerColor* layer = fz::LayerColor::create(kBackground);
        scene->addChild(layer);
        fz::Sprite* sprite = fz::Sprite::create((assets_ / "gradient.png").string());
        sprite->setPosition(kSpriteAt);
        layer->addChild(sprite);
        fz::Label* label = fz::Label::createWithTTF("Window test", findFont(), 64);
        label->setPosition(kLabelAt);
        layer->addChild(label);
        fz::Button* button = fz::Button::create((assets_ / "button.png").string());
        button->setPosition(kButtonAt);
        // The listener holds the layer as a plain pointer, so the layer must still exist whenever
        // the button reports a touch. Only ENDED recolours it; the press alone changes nothing.
        button->addTouchEventListener([layer](fz::Ref*, fz::Button::TouchEventType type) {
            if (type == fz::Button::TouchEventType::ENDED) layer->setColor(kPressedBackground);
        });
        layer->addChild(button);
        // At 60 frames a second 0.05 s is about three frames, which leaves the rest of a ten-frame
        // run to handle what the callback does and to draw it. The lambda uses `this`, so the
        // application must outlive the scheduled call.
        if (duringRun_) layer->scheduleOnce([this](float) { duringRun_(); }, 0.05f, "during run");
        // Overwritten on each call, so after the run the test finds the size that followed any
        // resize, not the one at launch.
        layer->schedule([](float) { visibleSizeSeen = fz::Director::getInstance()->getVisibleSize(); }, "watch");
        return scene;
    }

    fs::path assets_;
    std::function<void()> duringRun_;
};

class WindowTest : public ::testing::Test {
protected:
    // Each test gets its own new directory, so a screenshot found there can't be left over from
    // another test.
    void SetUp() override {
        // The headless drivers, unless the environment chose others.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        std::string pattern = (fs::temp_directory_path() / "fz_window_XXXXXX").string();
        // mkdtemp writes the chosen name over the six X's, so it needs a writable buffer; data()
        // on a non-const string gives one.
        dir_ = mkdtemp(pattern.data());
        writeGradient((dir_ / "gradient.png").string(), 200, 200);
        // At the default scale of 0.5 this picture covers 120 x 50 window pixels, the extent that
        // the tests probe and tap.
        writeSolid((dir_ / "button.png").string(), 240, 100, SDL_Color{240, 140, 20, 255});
        options_.dataDir = (dir_ / "data").string();
        options_.screenshotPath = (dir_ / "shot.png").string();
        // The scripts act on frames 3 to 5 and duringRun fires at about the third, so fewer frames
        // could end the run before their effect is drawn.
        options_.frames = 10;
    }
    void TearDown() override { fs::remove_all(dir_); }

    int runTestApp(std::function<void()> duringRun = nullptr) {
        fs::path assets = dir_;
        // The directory and the callback are captured by value, so the factory and the application
        // it makes own their copies.
        return fz::sdl::runHost(options_, [assets, duringRun] { new WindowTestApp(assets, duringRun); });
    }

    // Call this before runTestApp, which passes the script's path on in the options. A line holds
    // a frame number, an action and a point in design points; # starts a comment.
    void writeScript(const std::string& text) {
        options_.inputPath = (dir_ / "taps.txt").string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the host reads it.
        std::ofstream(options_.inputPath) << text;
    }

    fs::path dir_;
    fz::sdl::HostOptions options_;
};

}  // namespace

TEST_F(WindowTest, ScreenshotShowsTheSceneWhereItPutsThings) {
    ASSERT_EQ(runTestApp(), fz::sdl::kExitOk);
    Picture shot = loadPicture(options_.screenshotPath);
    // The size checks are assertions because the fixed pixel positions below would reach outside a
    // smaller or empty picture.
    ASSERT_EQ(shot.width, 360);
    ASSERT_EQ(shot.height, 640);

    SDL_Color corner = shot.mean(0, 0, 20, 20);
    EXPECT_LE(colourDistance(corner, fz::Color3B(kBackground.r, kBackground.g, kBackground.b)), 6);

    // The gradient keeps its orientation: red grows to the right, green
    // downwards (picture rows run from the top, like the screen's).
    SDL_Color left = shot.at(px(kSpriteAt.x) - 40, py(kSpriteAt.y));
    // The sprite is 100 pixels wide around (180, 190), so 40 pixels either way stays inside it.
    // These points fall near texel columns 20 and 180, with reds of about 25 and 229, so a margin
    // of 60 leaves room for filtering.
    SDL_Color right = shot.at(px(kSpriteAt.x) + 40, py(kSpriteAt.y));
    SDL_Color top = shot.at(px(kSpriteAt.x), py(kSpriteAt.y) - 40);
    SDL_Color bottom = shot.at(px(kSpriteAt.x), py(kSpriteAt.y) + 40);
    EXPECT_GT(right.r, left.r + 60);
    EXPECT_GT(bottom.g, top.g + 60);

    SDL_Color button = shot.at(px(kButtonAt.x), py(kButtonAt.y));
    EXPECT_LE(colourDistance(button, SDL_Color{240, 140, 20, 255}), 6);
    // 240 points wide is 120 pixels at this window size.
    EXPECT_LE(colourDistance(shot.at(px(kButtonAt.x) + 55, py(kButtonAt.y)), button), 6);
    // Half the button is 60 pixels: 55 to the right is still button, 65 is already background.
    // Together they pin the drawn width to within a few pixels.
    EXPECT_LE(colourDistance(shot.at(px(kButtonAt.x) + 65, py(kButtonAt.y)), corner), 6);

    // Only the gradient can supply this many colours; the background and the button are flat.
    EXPECT_GT(distinctColours(shot), 1000u);
}

TEST_F(WindowTest, LabelTextIsDrawnAroundItsPosition) {
    ASSERT_FALSE(findFont().empty()) << "no font for the label";
    ASSERT_EQ(runTestApp(), fz::sdl::kExitOk);
    Picture shot = loadPicture(options_.screenshotPath);
    ASSERT_EQ(shot.width, 360);
    // Counts bright pixels in a 200 x 30 box around (180, 65). The background has red 30 and green
    // 60, so it can't pass the threshold of 200.
    int inked = 0;
    for (int x = px(kLabelAt.x) - 100; x < px(kLabelAt.x) + 100; ++x)
        for (int y = py(kLabelAt.y) - 15; y < py(kLabelAt.y) + 15; ++y)
            if (shot.at(x, y).r > 200 && shot.at(x, y).g > 200) ++inked;
    EXPECT_GT(inked, 100) << "white text pixels around the label";
}

TEST_F(WindowTest, ScriptedTapReachesTheButtonInDesignPoints) {
    // The button spans x 240 to 480 and y 350 to 450 in design points, so the small move to (365,
    // 405) stays on it and the release still counts as a tap.
    writeScript("# press and release on the button\n3 down 360 400\n4 move 365 405\n5 up 365 405\n");
    ASSERT_EQ(runTestApp(), fz::sdl::kExitOk);
    Picture shot = loadPicture(options_.screenshotPath);
    ASSERT_EQ(shot.width, 360);
    EXPECT_LE(colourDistance(shot.mean(0, 0, 20, 20), kPressedBackground), 6);
}

TEST_F(WindowTest, ScriptedTapElsewhereLeavesTheButtonAlone) {
    // Same x, mirrored y: a host that forgot the screen's y runs downwards
    // would hit the button here.
    writeScript("3 down 360 880\n5 up 360 880\n");
    ASSERT_EQ(runTestApp(), fz::sdl::kExitOk);
    Picture shot = loadPicture(options_.screenshotPath);
    ASSERT_EQ(shot.width, 360);
    EXPECT_LE(colourDistance(shot.mean(0, 0, 20, 20), fz::Color3B(kBackground.r, kBackground.g, kBackground.b)), 6);
}

// Window events as SDL delivers them: pixels from the top left of the window.
void pushMouseTap(int x, int y) {
    // Press and release are queued together, so the host has to handle both in order, even when it
    // takes them in within one frame.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x, event.button.y = y;
        SDL_PushEvent(&event);
    }
}

void pushFingerTap(float x, float y) {
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event event{};
        event.type = type;
        // Press and release carry the same finger id, which makes them one touch.
        event.tfinger.fingerId = 7;
        // SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's
        // pixels: row 440 of 640 is 0.6875.
        event.tfinger.x = x, event.tfinger.y = y;
        SDL_PushEvent(&event);
    }
}

TEST_F(WindowTest, MouseAndFingerTapsReachTheButtonThroughWindowCoordinates) {
    struct Case {
        const char* name;
        std::function<void()> tap;
        bool hits;
    };
    // The button is 120 x 50 pixels around (180, 440) in the 360 x 640 window.
    const Case cases[] = {
        {"mouse on the button", [] { pushMouseTap(180, 440); }, true},
        {"mouse at the mirrored height", [] { pushMouseTap(180, 200); }, false},
        {"finger on the button", [] { pushFingerTap(0.5f, 440.0f / 640); }, true},
        {"finger beside the button", [] { pushFingerTap(0.9f, 440.0f / 640); }, false},
    };
    // Each case starts the host again in this same process and overwrites the same screenshot, so
    // this also needs the host to be able to run several times over.
    for (const Case& c : cases) {
        ASSERT_EQ(runTestApp(c.tap), fz::sdl::kExitOk) << c.name;
        Picture shot = loadPicture(options_.screenshotPath);
        ASSERT_EQ(shot.width, 360) << c.name;
        fz::Color3B expected = c.hits ? kPressedBackground : fz::Color3B(kBackground.r, kBackground.g, kBackground.b);
        EXPECT_LE(colourDistance(shot.mean(0, 0, 20, 20), expected), 6) << c.name;
    }
}

TEST_F(WindowTest, SizeOptionOverridesTheRequestedWindow) {
    // The application itself asks for 360 x 640, so a screenshot of this size shows that the
    // options won.
    options_.width = 540;
    options_.height = 1170;
    ASSERT_EQ(runTestApp(), fz::sdl::kExitOk);
    Picture shot = loadPicture(options_.screenshotPath);
    EXPECT_EQ(shot.width, 540);
    EXPECT_EQ(shot.height, 1170);
}

TEST_F(WindowTest, ResizedWindowKeepsTheDesignWidthAndScalesThePicture) {
    // The resize is done from inside the run, while the host's window exists; the frames after it
    // must pick up the new size.
    ASSERT_EQ(runTestApp([] { SDL_SetWindowSize(fz::sdl::hostGraphics().window(), 540, 1170); }),
              fz::sdl::kExitOk);
    Picture shot = loadPicture(options_.screenshotPath);
    ASSERT_EQ(shot.width, 540);
    ASSERT_EQ(shot.height, 1170);
    // 720 points over 540 pixels: 0.75 pixels per point, 1560 points high.
    EXPECT_EQ(visibleSizeSeen, fz::Size(720, 1560));
    // px() and py() assume a scale of 0.5 and 1280 points, so this run needs its own mapping: the
    // button at (360, 400) lands on pixel (270, 870).
    auto at = [&](fz::Vec2 p) { return shot.at(int(p.x * 0.75f), int((1560 - p.y) * 0.75f)); };
    EXPECT_LE(colourDistance(at(kButtonAt), SDL_Color{240, 140, 20, 255}), 6);
    // 110 points is just inside the button's half width of 120, so this fails if the picture did
    // not grow with the window.
    EXPECT_LE(colourDistance(at(kButtonAt + fz::Vec2(110, 0)), SDL_Color{240, 140, 20, 255}), 6);
    SDL_Color left = at(kSpriteAt - fz::Vec2(80, 0)), right = at(kSpriteAt + fz::Vec2(80, 0));
    EXPECT_GT(right.r, left.r + 60);
}

TEST_F(WindowTest, BadInputScriptStopsBeforeAnyWindowOpens) {
    // The first line is valid and the second has an unknown action. The factory must not be called
    // even so, which means the whole script is checked before anything starts.
    writeScript("3 down 360 400\n4 tap 1 2\n");
    bool started = false;
    EXPECT_EQ(fz::sdl::runHost(options_, [&] { started = true; }), fz::sdl::kExitUsage);
    EXPECT_FALSE(started);
    EXPECT_FALSE(fs::exists(options_.screenshotPath));
}

// The real program, as a player or a script starts it.
class ProgramTest : public WindowTest {
protected:
    // Runs the program as a child process and returns its exit code. The child inherits the
    // environment, so the SDL drivers chosen in SetUp apply to it too.
    int runProgram(const std::vector<std::string>& extra) {
        std::string program = std::string(FZ_BINARY_DIR) + "/bin/fizzlepop";
        std::vector<std::string> args = {program, "--data-dir", options_.dataDir, "--screenshot",
                                         options_.screenshotPath, "--frames", "30"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The emulator goes in front, so it becomes args[0], the file that is executed, and the
        // program's path becomes its first argument.
        if (const std::string emulator = FZ_TEST_EMULATOR; !emulator.empty()) args.insert(args.begin(), emulator);
        pid_t child = fork();
        if (child == 0) {
            std::vector<char*> argv;
            // These pointers refer to the strings in `args`, which must stay unchanged until
            // execv. The list has to end with a null pointer.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(args[0].c_str(), argv.data());
            // Reached only if execv failed. _exit ends the child at once, without running the test
            // program's exit handlers a second time; the parent sees 127.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal gives -1, so a crash can't be mistaken for an expected exit
        // code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(ProgramTest, TitleScreenshotShowsTheTitleBackground) {
    std::string program = std::string(FZ_BINARY_DIR) + "/bin/fizzlepop";
    ASSERT_TRUE(fs::exists(program)) << "build the fizzlepop program first";
    ASSERT_EQ(runProgram({}), 0);
    Picture shot = loadPicture(options_.screenshotPath);
    ASSERT_EQ(shot.width, 360);
    ASSERT_EQ(shot.height, 640);
    EXPECT_GT(distinctColours(shot), 500u) << "a blank frame";

    // The corners are free of buttons: there the screenshot is the title
    // background, scaled from its 720-point width to the window's 360 pixels.
    Picture background = loadAsset(std::string(FZ_BINARY_DIR) + "/bin/res/bg/start_bg.png");
    ASSERT_GT(background.width, 0) << "the title background picture";
    // The background is centred on the 720 x 1280 design area, so half of any excess lies beyond
    // each edge and is skipped before comparing.
    int offsetX = (background.width - 720) / 2, offsetY = (background.height - 1280) / 2;
    // Top left corners of 40-pixel blocks, 4 pixels in from the window's edges: 316 + 40 = 356 of
    // 360, and 596 + 40 = 636 of 640.
    const int corners[][2] = {{4, 4}, {316, 4}, {4, 596}, {316, 596}};
    for (const auto& c : corners) {
        SDL_Color drawn = shot.mean(c[0], c[1], 40, 40);
        // One window pixel covers two picture pixels each way, so the block at 316 is compared
        // with 80 columns from 632 on, plus the offset. Means even out what scaling does to single
        // pixels.
        SDL_Color expected = background.mean(offsetX + 2 * c[0], offsetY + 2 * c[1], 80, 80);
        EXPECT_LE(colourDistance(drawn, expected), 30) << "corner at " << c[0] << "," << c[1];
    }
}

TEST_F(ProgramTest, UnknownOptionExitsWithUsageError) {
    std::string program = std::string(FZ_BINARY_DIR) + "/bin/fizzlepop";
    ASSERT_TRUE(fs::exists(program)) << "build the fizzlepop program first";
    EXPECT_EQ(runProgram({"--no-such-option"}), 2);
    // The bad option must end the program before it draws and saves anything.
    EXPECT_FALSE(fs::exists(options_.screenshotPath));
}

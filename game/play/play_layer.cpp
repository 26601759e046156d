/*
 * Builds the play scene for current_game_level and brings it to the point where the opening scroll
 * runs. A factory runs init, which publishes the layer through playLayer, adds the scenery and has
 * initBoard turn the level text into bubbles parented to bar. An unplayable level stops there and
 * schedules the way back to the level list. The order matters: the season index must be set before
 * pictures are named, bar and the labels must exist before the board is filled, and the lowest row
 * must be known before the scroll target is computed. Effect pictures load separately, in parts
 * spread over frames.
 */
#include "play/play_layer.h"

#include <functional>
#include <climits>
#include <map>
#include <utility>

#include "fz/action.h"
#include "fz/animation.h"
#include "fz/button.h"
#include "fz/director.h"
#include "fz/event.h"
#include "fz/label.h"
#include "fz/log.h"
#include "fz/random.h"
#include "fz/texture.h"

#include "board/bubble_manager.h"
#include "board/bubble_pictures.h"
#include "globals.h"
#include "numbers/number.h"
#include "play/aim_path.h"
#include "play/hidden_candy_marker.h"
#include "play/level_loader.h"
#include "play/level_text.h"
#include "save/data_manager.h"
#include "shell/back_key.h"
#include "shell/router.h"

namespace {

const char* const kFont = "fonts/Comic Sans MS.ttf";
constexpr int kAimingDots = 60;
// Shots the shop's booster adds to a level.
constexpr int kBoosterShots = 8;

// One strip of numbered pictures. fileFormat takes the frame index counted from 0, so frames = 5
// means pictures 0 to 4; name is the key the animation is cached under.
struct FrameAnimation {
    const char* name;
    const char* fileFormat;
    int frames;
    fz::Size frameSize;
    float delay;
};

// The preload closures hold references to these entries, so the table needs static lifetime.
const FrameAnimation kEffectAnimations[] = {
    {"lightning_animation", "particle/lighting_%d.png", 5, fz::Size(720, 64), 0.05f},
    {"fire_animation", "particle/fire_effect_%d.png", 5, fz::Size(64, 1280), 0.05f},
    {"normalEffect", "particle/blue_effect/%d.png", 7, fz::Size(128, 128), 0.1f},
    {"bomb_effect", "particle/bomb_effect_%d.png", 2, fz::Size(320, 320), 0.05f},
};

// Takes one rectangle of frameSize from the top left corner of each picture.
void registerAnimation(const FrameAnimation& spec) {
    fz::Animation* animation = fz::Animation::create();
    for (int i = 0; i < spec.frames; ++i) {
        std::string file = fz::stringFormat(spec.fileFormat, i);
        animation->addSpriteFrame(
            fz::SpriteFrame::create(file, fz::Rect(0, 0, spec.frameSize.width, spec.frameSize.height)));
    }
    animation->setDelayPerUnit(spec.delay);
    fz::AnimationCache::getInstance().addAnimation(animation, spec.name);
}

fz::Sprite* frameSprite(const std::string& frameName, float x, float y) {
    fz::Sprite* sprite = fz::Sprite::createWithSpriteFrameName(frameName);
    sprite->setPosition(x, y);
    return sprite;
}

// Reads game_first_level at the moment of the call; the format must hold exactly one %d.
std::string seasonFrame(const char* format) { return fz::stringFormat(format, game_first_level); }

}  // namespace

PlayLayer* PlayLayer::create() { return createPlaying(std::nullopt); }

// The text is stored before init because init already reads the board from it. An empty text still
// counts as given, since only the optional's presence is tested later. A layer whose init fails
// has not been autoreleased yet, so it is deleted here.
PlayLayer* PlayLayer::createPlaying(std::optional<std::string> levelText) {
    PlayLayer* layer = new PlayLayer();
    layer->givenLevelText = std::move(levelText);
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

fz::Scene* PlayLayer::createScene() {
    fz::Scene* scene = fz::Scene::create();
    PlayLayer* layer = create();
    // Without a layer the scene is still returned, only empty.
    if (layer) scene->addChild(layer);
    return scene;
}

fz::Scene* PlayLayer::createSceneWithLevelText(const std::string& levelText) {
    fz::Scene* scene = fz::Scene::create();
    PlayLayer* layer = createPlaying(levelText);
    if (layer) scene->addChild(layer);
    return scene;
}

PlayLayer::~PlayLayer() {
    DataManager::getInstance()->saveData();
    propList.clear();
    stone1List.clear();
    stone2List.clear();
    stone3List.clear();
    leafList.clear();
    pathList.clear();
    dotList.clear();
    stoneList.clear();
    floatingScores.clear();
    setCollidedRowCol(nullptr);
    // A newer layer's init may have taken over playLayer before this one is destroyed; clearing it
    // unconditionally would cut the rest of the game off from the live layer.
    if (playLayer == this) playLayer = nullptr;
}

bool PlayLayer::init() {
    if (!fz::Layer::init()) return false;
    playLayer = this;
    // current_game_level counts from 0, so the quotient is the season and the remainder the place
    // within it, both from 0.
    game_first_level = current_game_level / LEVELS_PER_SEASON;
    game_second_level = current_game_level % LEVELS_PER_SEASON;
    Number::getInstance()->loadNumber("levels_no", "levelssecondnum%d.png", 0);
    visibleSize = fz::Director::getInstance()->getVisibleSize();

    addBackground();
    addBar();
    addCannon();
    addShotCounter();
    addWaiter();
    addProps();
    addBorders();
    addHeader();
    clearBoard();
    if (!initBoard()) {
        // Returning true keeps the layer alive so that its scheduled exit can run; false would
        // make createPlaying delete it. The touch listener, dots and marker are not set up on this
        // path.
        leaveUnplayableLevel();
        return true;
    }
    addTouchListener();
    addAimingDots();
    addHiddenCandyMarker();
    generateWaitBubble();
    startOpeningScroll();
    scheduleTipAfterPreload();
    state = GAME_OPENING;
    return true;
}

void PlayLayer::addBackground() {
    fz::Sprite* background = fz::Sprite::create(seasonFrame("bg/bg_%d.jpg"));
    background->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(background);
}

void PlayLayer::addBar() {
    // Leaves 90 units for the header, which is centred 45 below the top. With the bottom anchor
    // set below, this is the y of the bar's lower edge: 1190 for a height of 1280.
    barTopY = visibleSize.height - 90;
    bar = fz::Sprite::createWithSpriteFrameName(seasonFrame("bar_%d.png"));
    bar->setAnchorPoint(fz::Vec2(0.5f, 0.0f));
    bar->setPosition(369.25f, barTopY);
    addChild(bar);
}

void PlayLayer::addCannon() {
    float y = visibleSize.height / 2 - 427;
    cannon = frameSprite(seasonFrame("cannon_%d.png"), 360, y);
    addChild(cannon);
    // Added after the cannon so the base covers the barrel's foot.
    addChild(frameSprite(seasonFrame("cannon_bottom_%d.png"), 360, y));
}

void PlayLayer::addShotCounter() {
    fz::Sprite* background =
        frameSprite(seasonFrame("bubblenumberbackground%d.png"), 482, visibleSize.height / 2 - 442.25f);
    background->setScale(0.7f);
    addChild(background);
    shotLabel = fz::Label::createWithTTF("0", kFont, 50);
    // The label is a child of the background, so it is centred in the background's unscaled size
    // and shrinks with its 0.7 scale.
    fz::Size size = background->getContentSize();
    shotLabel->setPosition(size.width / 2, size.height / 2);
    background->addChild(shotLabel);
}

void PlayLayer::addWaiter() {
    waiter = frameSprite("waiter.png", 604, visibleSize.height / 2 - 457.5f);
    addChild(waiter);
}

void PlayLayer::addProps() {
    // Walked in key order, which fixes the buttons' order on the bar.
    std::map<PROP_TYPE, int> props;
    for (PROP_TYPE type : {PROP_COLORFUL, PROP_SHIELD, PROP_BOMB, PROP_SUPER, PROP_LIGHTING, PROP_FIRE})
        props[type] = 0;
    fz::Sprite* propBar = fz::Sprite::createWithSpriteFrameName("special_board.png");
    float boardHeight = propBar->getContentSize().height;
    propBar->setPosition(360, boardHeight / 2);
    addChild(propBar);
    // Slots are counted from 1, which puts the six buttons at x = 100, 200 and so on up to 600.
    int k = 1;
    for (const auto& entry : props) {
        Prop* prop = Prop::create(entry.first, entry.second);
        prop->setPosition(100.0f * k++, boardHeight / 2 - 4);
        addChild(prop);
        propList.pushBack(prop);
    }
    // Left out of propList, so a walk over the bar's buttons does not meet it. Its x lies half a
    // screen width past the right edge.
    addBubbleProp = Prop::create(PROP_BUBBLES, 0);
    addBubbleProp->setPosition(1.5f * visibleSize.width, visibleSize.height);
    addChild(addBubbleProp);
}

void PlayLayer::addBorders() {
    addChild(frameSprite(seasonFrame("boder_left_%d.png"), 10, visibleSize.height / 2));
    addChild(frameSprite(seasonFrame("boder_right_%d.png"), 710, visibleSize.height / 2));
}

void PlayLayer::addHeader() {
    fz::Sprite* header = frameSprite(seasonFrame("header_%d.png"), 360, visibleSize.height - 45);
    addChild(header);

    fz::Node* levelNumber = Number::getInstance()->convert("levels_no", current_game_level + 1, GRAVITY_CENTER);
    levelNumber->setAnchorPoint(fz::Vec2(0.5f, 0.5f));
    levelNumber->setScale(0.55f);
    levelNumber->setPosition(50, 66);
    header->addChild(levelNumber);

    starBar = fz::Sprite::create("pause/star_value.png");
    starBar->setPosition(120, 47);
    // The left anchor pins the left end, so a change of scaleX moves only the right end.
    starBar->setAnchorPoint(fz::Vec2(0.0f, 0.5f));
    starBar->setScaleX(160);
    header->addChild(starBar);

    fz::Sprite* starBorder = fz::Sprite::create("pause/star_border.png");
    starBorder->setPosition(200, 53);
    header->addChild(starBorder);

    scoreLabel = fz::Label::createWithTTF("0", kFont, 36);
    scoreLabel->setPosition(386, 48);
    header->addChild(scoreLabel);

    // An interval of 0 means once a frame.
    schedule([this](float dt) { increamentScore(dt); }, 0.0f, "increamentScore");

    candyLabel = fz::Label::createWithTTF("0/0", kFont, 36);
    candyLabel->setPosition(570, 48);
    header->addChild(candyLabel);

    fz::Button* pause = fz::Button::create("pause/pause.png");
    pause->setScaleY(0.9f);
    pause->setPosition(674.5f, 50);
    pause->addTouchEventListener([](fz::Ref*, fz::Button::TouchEventType type) {
        // Only the release counts, so pressing or dragging on the button does not pause.
        if (type != fz::Button::TouchEventType::ENDED || playLayer->levelDecided) return;
        playClick();
        router::openPauseMenu();
    });
    header->addChild(pause);
    // Back pauses, as on a phone; back again on the menu resumes.
    onBackKey(this, [] {
        if (playLayer->levelDecided) return;
        playClick();
        router::openPauseMenu();
    });
}

void PlayLayer::clearBoard() {
    for (auto& row : board)
        for (Bubble*& cell : row) cell = nullptr;
}

void PlayLayer::addTouchListener() {
    fz::EventListenerTouchOneByOne* listener = fz::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](fz::Touch* touch, fz::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](fz::Touch* touch, fz::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](fz::Touch* touch, fz::Event* event) { onTouchEnded(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

void PlayLayer::addAimingDots() {
    // The dots are created once, hidden, and kept in dotList for reuse. Even ones are twice the
    // size of odd ones, giving a large-small rhythm along the path. As children of bar they take
    // positions in bar's coordinates, like the bubbles.
    for (int i = 0; i < kAimingDots; ++i) {
        fz::Sprite* dot = fz::Sprite::create(bubbleParticleImageNames[BUBBLE_NONE]);
        dot->setScale(i % 2 == 0 ? 0.6f : 0.3f);
        dot->setPosition(0, 0);
        dot->setVisible(false);
        bar->addChild(dot);
        dotList.pushBack(dot);
    }
}

void PlayLayer::addHiddenCandyMarker() {
    // Needs barTopY, so addBar must have run.
    hiddenCandyMarker = HiddenCandyMarker::create(barTopY);
    addChild(hiddenCandyMarker);
    schedule([this](float) { refreshHiddenCandyMarker(); }, 0.0f, "hiddenCandyMarker");
}

void PlayLayer::startOpeningScroll() {
    RowCol lowest(lowestRow, 0);
    fz::Vec2 world = bar->convertToWorldSpace(BubbleManager::getPostionByRowCol(&lowest));
    // Moving bar by the gap between the wanted and the present y of the lowest row puts that row
    // 122 below the middle. With height 1280 the wanted y is 518: a row at 200 gives 518 - 200 +
    // 1190 = 1508, so the board rises by 318. A row at 900 gives 808, below the resting y, so the
    // target stays 1190.
    double target = (visibleSize.height / 2.0 - 122.0) - world.y + bar->getPositionY();
    barTargetY = target > barTopY ? static_cast<float>(target) : barTopY;
    isBarMoving = true;
    schedule([this](float dt) { moveBarToSuitablePostion(dt); }, 1.0f / 60.0f, "moveBarToSuitablePostion");
}

void PlayLayer::scheduleTipAfterPreload() {
    runAction(fz::Sequence::create(fz::DelayTime::create(0.2f), fz::CallFunc::create([this] {
                                       // Read when the delay is over, so a preload completed by
                                       // then is not started again.
                                       if (!hasPreLoadPlayScence)
                                           schedule([this](float) { preloadNextPart(); }, "preload");
                                       // Opens in the same callback, so the preload may still be
                                       // running behind the tip.
                                       router::openLevelTip(current_game_level + 1);
                                   })));
}

namespace {

// The preload in parts of about one picture each: loaded all in one frame
// they stalled it for over 20 ms, a visible hitch.
std::vector<std::function<void()>> preloadParts() {
    // The effect table gives 5 + 5 + 7 + 2 = 19 pictures and 4 registrations; with the digits that
    // makes 24 parts besides the particle pictures.
    std::vector<std::function<void()>> parts;
    for (const char* picture : bubbleParticleImageNames)
        parts.emplace_back([picture] { fz::TextureCache::getInstance().addImage(picture); });
    for (const FrameAnimation& spec : kEffectAnimations) {
        for (int i = 0; i < spec.frames; ++i)
            parts.emplace_back([&spec, i] { fz::TextureCache::getInstance().addImage(fz::stringFormat(spec.fileFormat, i)); });
        // Comes after the strip's own pictures, so registering finds them loaded and stays a cheap
        // part.
        parts.emplace_back([&spec] { registerAnimation(spec); });
    }
    parts.emplace_back([] {
        fz::SpriteFrameCache::getInstance().addSpriteFramesWithFile("fonts/score_number.plist");
        Number::getInstance()->loadNumber("score_number", "score_number_%d.png", 0);
    });
    return parts;
}

}  // namespace

void PlayLayer::prefetchPictures() {
    fz::TextureCache& cache = fz::TextureCache::getInstance();
    // The season is worked out afresh because game_first_level is set only by init and may still
    // belong to the level played before.
    cache.prefetchImage(fz::stringFormat("bg/bg_%d.jpg", current_game_level / LEVELS_PER_SEASON));
    for (const char* picture : {"pause/star_value.png", "pause/star_border.png", "pause/pause.png", "shopping/addprop.png",
                                "shopping/close.png"})
        cache.prefetchImage(picture);
    for (const auto* names : {bubbleImageNames, bubbleParticleImageNames})
        for (int type = 0; type < kBubbleTypeCount; ++type)
            if (names[type]) cache.prefetchImage(names[type]);
    for (const char* picture : propImageNames)
        if (picture) cache.prefetchImage(picture);
    for (const FrameAnimation& spec : kEffectAnimations)
        for (int i = 0; i < spec.frames; ++i) cache.prefetchImage(fz::stringFormat(spec.fileFormat, i));
    fz::SpriteFrameCache::getInstance().prefetchSpriteFramesWithFile("fonts/score_number.plist");
    router::prefetchLevelTip(current_game_level + 1);
}

// Runs the whole list in one go and neither reads nor sets the progress kept by preloadNextPart.
void PlayLayer::preLoad() {
    for (const std::function<void()>& part : preloadParts()) part();
}

// One part a frame; a shot fired before the end loads the rest at once, as
// its effects need them.
void PlayLayer::preloadNextPart() {
    // The list is built once and shared by all layers, while preloadedParts belongs to one layer:
    // a layer left halfway through makes the next one start again at part 0.
    static const std::vector<std::function<void()>> parts = preloadParts();
    if (hasPreLoadPlayScence || preloadedParts >= parts.size()) {
        hasPreLoadPlayScence = true;
        unschedule("preload");
        return;
    }
    parts[preloadedParts++]();
    // After the last part this extra call takes the early exit above, so the flag is set and the
    // schedule removed in the same frame. The loop in finishPreload ends on that flag.
    if (preloadedParts == parts.size()) preloadNextPart();
}

void PlayLayer::finishPreload() {
    while (!hasPreLoadPlayScence) preloadNextPart();
}

// ---- level loading ----

bool PlayLayer::initBoard() {
    // The editor hands over the board it has just saved.
    LevelToPlay found = givenLevelText ? LevelToPlay{true, readLevelText(*givenLevelText)}
                                       : loadLevelToPlay(current_game_level);
    // Nothing has been placed or counted yet, so the caller can give up the level with nothing to
    // undo.
    if (!found.playable) return false;
    const LevelDescription& level = found.level;
    std::string where = fz::stringFormat("level %d", current_game_level + 1);
    // The line is passed as an argument, not as the format, so a percent sign in it is not taken
    // for a conversion.
    for (const std::string& line : summarizeRepairs(where, level.repairs)) fz::log("%s", line.c_str());

    // Without a shot number the count stays 0 and the booster adds nothing.
    if (level.hasShots) {
        shotCount = level.shots;
        // Compared before adding, since signed overflow is undefined: 30 becomes 38, while INT_MAX
        // - 3 becomes INT_MAX.
        if (addBubbleNumber) shotCount = shotCount > INT_MAX - kBoosterShots ? INT_MAX : shotCount + kBoosterShots;
        shotTotal = shotCount;
        shotLabel->setString(fz::stringFormat("%d", shotCount));
    }
    if (!level.boardEmpty) {
        // One shift per load: every code keeps one colour for the whole board.
        int shift = colourShiftFromRandom(fz::Random::next());
        for (int i = 0; i < LEVEL_ROWS; ++i)
            for (int j = 0; j < LEVEL_COLS; ++j) {
                int code = level.codes[i][j];
                if (code == 0) continue;
                CellContent content = cellContentForCode(code, shift);
                // Counts what is really placed as candy, not the figure in the description.
                if (content.candy) ++candyCount;
                placeLoadedBubble(Bubble::create(content.type, content.candy, content.poison), i, j);
            }
    }
    // Fixed once the whole board is placed; an empty board leaves both at 0 and the label at 0/0.
    candyTotal = candyCount;
    candyLabel->setString(fz::stringFormat("0/%d", candyTotal));
    // Needs the final lowestRow, and measures with bar still at its resting height.
    highestRow = getHighestRowByLowest(lowestRow);
    return true;
}

// Called from init, while the shop's scene change that builds this layer is
// still under way: the way back waits for the next frame.
void PlayLayer::leaveUnplayableLevel() {
    // Keeps the pause button and the back key from opening the menu before the scene changes.
    levelDecided = true;
    scheduleOnce([](float) { fz::Director::getInstance()->replaceScene(router::levelsScene()); }, 0.0f,
                 "leaveUnplayableLevel");
}

void PlayLayer::placeLoadedBubble(Bubble* bubble, int row, int col) {
    // The cell must be set first, as the position is derived from it.
    bubble->setRowCol(RowCol::create(row, col));
    bubble->setPosition(BubbleManager::getPostionByRowCol(bubble->getRowCol()));
    bar->addChild(bubble);
    board[row][col] = bubble;
    // Rows count downwards, so the largest index is the lowest row. It starts at 0, which an empty
    // board and a board filled only in row 0 therefore share.
    if (row > lowestRow) lowestRow = row;
    BUBBLE_TYPE type = bubble->getBType();
    if (board::isStone(type)) stoneList.pushBack(bubble);
}

// ---- scrolling ----

int PlayLayer::getHighestRowByLowest(int row) {
    // Only y is used, so column 0 can stand for the whole row. The result depends on how far bar
    // is scrolled at the time of the call.
    auto screenY = [this](int r) {
        RowCol cell(r, 0);
        return bar->convertToWorldSpace(BubbleManager::getPostionByRowCol(&cell)).y;
    };
    float y = screenY(row);
    while (row > 0 && y < barTopY - 30.5f) {
        --row;
        y = screenY(row);
    }
    return row;
}

#include "screens/PuzzleScene.h"

#include <cmath>
#include <cstdio>

#include "board/Puzzle.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TextWidget.h"
#include "screens/ChildFinder.h"
#include "screens/NoticeLine.h"
#include "screens/PictureZoom.h"
#include "sound/Sound.h"

using engine::Controller;
using engine::ImageView;
using engine::Layout;
using engine::Node;
using engine::RefCounted;
using engine::Size;
using engine::TextWidget;
using engine::Vec2;
using engine::Widget;

namespace {

constexpr const char* kTag = "puzzle";
constexpr const char* kSceneFile = "PuzzleScene.csb";
constexpr const char* kGameOverFile = "GameOVer.csb";
constexpr const char* kMenuMusic = "music/gamebg.mp3";
// Where the line of a result that could not be kept goes: centred just above the result card.
constexpr float kUnsavedLineX = 360.0f;
constexpr float kUnsavedLineY = 1228.0f;
constexpr float kUnsavedLineWidth = 680.0f;
// Said across the board area when the picture cannot be loaded, so there is no board; the line
// leaves this much of the area's width free.
constexpr const char* kNoPictureText = "This picture could not be loaded";
constexpr float kNoPictureMargin = 40.0f;

// The grid sizes of each level, easiest first: a board of a level is drawn from its range, and a
// solved board counts for the level whose range starts at or below its grid size.
struct GridSizes {
    GameLevel level;
    int smallest;
    int largest;
};
constexpr GridSizes kGridSizesByLevel[] = {
    {kGameLevelEasy, 2, 3},
    {kGameLevelMedium, 4, 6},
    {kGameLevelInsane, 7, 9},
};

// The line saying why the last result is not kept, over `parent`, when it is not.
void showUnsavedLine(Node* parent) {
    const std::string unsaved = GameData::getInstance()->getUnsavedReason();
    if (unsaved.empty())
        return;
    ENGINE_LOG_INFO(kTag, "the result could not be kept: %s", unsaved.c_str());
    Node* line = createNoticeLine("This result could not be kept: " + unsaved, kUnsavedLineWidth);
    line->setPosition(engine::Vec2(kUnsavedLineX, kUnsavedLineY));
    parent->addChild(line, 1);
}

}  // namespace

PuzzleScene* PuzzleScene::create(const Package& package, GameLevel level, unsigned int index) {
    PuzzleScene* scene = engine::makeAutoreleased<PuzzleScene>();
    scene->initWith(package, level, index);
    return scene;
}

PuzzleScene::~PuzzleScene() = default;

int PuzzleScene::drawGridSize(GameLevel level) {
    // An unknown level plays as the easiest.
    GridSizes sizes = kGridSizesByLevel[0];
    for (const GridSizes& candidate : kGridSizesByLevel) {
        if (candidate.level == level)
            sizes = candidate;
    }
    return engine::randomInt(sizes.smallest, sizes.largest);
}

uint32_t PuzzleScene::wholeSeconds(float seconds) {
    // The float-to-unsigned conversion is undefined outside the unsigned range, and NaN is
    // neither; a clock that shows 0 or its largest value is the sound answer for both.
    if (!(seconds > 0.0f))
        return 0;
    if (seconds >= 4294967295.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(seconds);
}

GameRecord PuzzleScene::makeRecord(int gridSize, float seconds, int stars) {
    GameRecord record;
    record.stars = stars > 0 ? static_cast<uint32_t>(stars) : 0;
    record.time = wholeSeconds(seconds);
    record.level = kGridSizesByLevel[0].level;
    for (const GridSizes& sizes : kGridSizesByLevel) {
        if (gridSize >= sizes.smallest)
            record.level = sizes.level;
    }
    return record;
}

std::string PuzzleScene::formatClock(uint32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
    return text;
}

void PuzzleScene::initWith(const Package& packageIn, GameLevel level, unsigned int index) {
    Scene::init();
    imageIndex = index;
    package = &packageIn;
    const int gridSize = drawGridSize(level);

    if (index < package->images.size()) {
        picturePath = package->images[index];
    } else {
        ENGINE_LOG_WARN(kTag, "package \"%s\" has no picture %u (it has %zu); no board",
                        package->name.c_str(), index, package->images.size());
    }
    // The texture cache logs a picture it cannot load; the screen then leaves out the board and
    // the thumbnail, which would only show nothing.
    engine::Texture* texture = nullptr;
    if (!picturePath.empty())
        texture = engine::nodeServices().textureCache->getOrLoadSquare(picturePath);

    Node* root = engine::SceneReader::loadFile(kSceneFile);
    if (!root)
        return;  // logged by the reader; the back key still leaves the screen
    addChild(root);

    ChildFinder finder(kTag, kSceneFile);
    Layout* panel = finder.find<Layout>(root, "", "Panel_1");
    Layout* boardArea = finder.find<Layout>(panel, "Panel_1", "Panel_2");
    if (boardArea && texture) {
        const Size boardSize = boardArea->getContentSize();
        puzzle = Puzzle::create(picturePath, gridSize, boardSize);
        puzzle->setOnGameDone(
            [this](int n, float seconds, int stars) { onPuzzleDone(n, seconds, stars); });
        puzzle->setPosition(boardSize.width / 2, boardSize.height / 2);
        boardArea->addChild(puzzle);
    } else if (boardArea) {
        // An empty board area with a clock at 00:00:00 would look as if the game had hung.
        const Size areaSize = boardArea->getContentSize();
        Node* line = createNoticeLine(kNoPictureText, areaSize.width - kNoPictureMargin);
        line->setPosition(engine::Vec2(areaSize.width / 2, areaSize.height / 2));
        boardArea->addChild(line);
    }
    if (boardArea) {
        boardArea->setClippingEnabled(true);
    }

    if (auto* close = finder.find<Widget>(panel, "Panel_1", "close")) {
        close->setClickHandler(
            clickWithSound([](RefCounted*) { Controller::getInstance()->popScene(); }));
    }

    timeLabel = finder.find<TextWidget>(panel, "Panel_1", "time");
    if (timeLabel)
        timeLabel->setString("00:00:00");
    if (puzzle)
        puzzle->setTimeUpdate([this](float seconds) { onTimeUpdate(seconds); });

    // The thumbnail makes no button sound.
    ImageView* preview = finder.find<ImageView>(panel, "Panel_1", "preview");
    if (preview && texture) {
        preview->loadTexture(picturePath);
        preview->setScale(kThumbnailSize / static_cast<float>(texture->getPixelWidth()),
                          kThumbnailSize / static_cast<float>(texture->getPixelHeight()));
        preview->setClickHandler([this, preview](RefCounted*) { showPreview(preview); });
    }
    finder.report();
}

void PuzzleScene::onEnter() {
    Scene::onEnter();
    // Each shipped package has its own track; the player's own packages have none and play the
    // menu track instead.
    if (package && package->ownPictures)
        playMusic(kMenuMusic);
    else if (package)
        playMusic(("music/" + package->name + ".mp3").c_str());
}

void PuzzleScene::onExit() {
    Scene::onExit();
    playMusic(kMenuMusic);
}

void PuzzleScene::onPuzzleDone(int gridSize, float seconds, int stars) {
    // The board reports again at every later drop while one group is left; the result is
    // stored, the panel shown and the advertisement requested once per solved board.
    if (gameOver)
        return;
    onGameOver(makeRecord(gridSize, seconds, stars));
}

void PuzzleScene::onTimeUpdate(float seconds) {
    if (!timeLabel)
        return;
    // The text only changes once a second; laying it out again every frame would be waste.
    std::string text = formatClock(wholeSeconds(seconds));
    if (text != timeLabel->getString())
        timeLabel->setString(text);
}

void PuzzleScene::showPreview(Node* thumbnail) {
    showPictureZoom(this, thumbnail, picturePath, kOverlayName);
}

void PuzzleScene::onGameOver(const GameRecord& record) {
    gameOver = true;
    stopMusic();
    GameData::getInstance()->save(picturePath, record);

    Node* root = engine::SceneReader::loadFile(kGameOverFile);
    if (root) {
        root->setName(kGameOverName);
        addChild(root);
        // The panel takes the presses now: the second press of a quick double click that
        // dropped the last piece is not one on its buttons.
        Controller::getInstance()->noteOverlay();
    }
    ChildFinder finder(kTag, kGameOverFile);
    Layout* panel = root ? finder.find<Layout>(root, "", "Panel_2") : nullptr;
    Layout* card = finder.find<Layout>(panel, "Panel_2", "Panel_1");

    if (Node* stars =
            finder.find<Node>(card, "Panel_2/Panel_1", "star" + std::to_string(record.stars)))
        stars->setVisible(true);
    Node* frame = finder.find<Node>(card, "Panel_2/Panel_1", "Image_3");
    if (Node* success = finder.find<Node>(frame, "Panel_2/Panel_1/Image_3", "success"))
        success->setVisible(true);
    playEffect(PackageDataManager::getInstance()->getMusic(static_cast<int>(record.stars)).c_str());

    ImageView* image = finder.find<ImageView>(frame, "Panel_2/Panel_1/Image_3", "image");
    if (image && image->loadTexture(picturePath)) {
        const Size frameSize = frame->getContentSize();
        const Size imageSize = image->getContentSize();
        if (imageSize.width > 0 && imageSize.height > 0) {
            image->setScale((frameSize.width - kFrameInset) / imageSize.width,
                            (frameSize.height - kFrameInset) / imageSize.height);
        }
    }

    auto* reload = finder.find<Widget>(panel, "Panel_2", "reload");
    if (reload) {
        reload->setClickHandler(clickWithSound([this, record](RefCounted*) {
            Controller::getInstance()->replaceScene(
                [this, record] { return PuzzleScene::create(*package, record.level, imageIndex); });
        }));
    }
    auto* back = finder.find<Widget>(panel, "Panel_2", "back");
    if (back) {
        back->setClickHandler(
            clickWithSound([](RefCounted*) { Controller::getInstance()->popScene(); }));
    }
    if (auto* next = finder.find<Widget>(panel, "Panel_2", "goon")) {
        if (imageIndex + 1 < package->images.size()) {
            next->setClickHandler(clickWithSound([this, record](RefCounted*) {
                Controller::getInstance()->replaceScene([this, record] {
                    return PuzzleScene::create(*package, record.level, imageIndex + 1);
                });
            }));
        } else {
            // Only "goon" goes: "reload" and "back" stay where the scene file puts them.
            next->setVisible(false);
        }
    }

    // A result that could not be written is said where it is shown, not only in the terminal:
    // the player can free the disk before the next result, which saves it too.
    // Where the storage confirms the save later (the browser's), the line comes once it has
    // said how the save went.
    Node* lineParent = root ? root : this;
    whenSaveIsSettled(lineParent, [lineParent] { showUnsavedLine(lineParent); });
    if (auto* time = finder.find<TextWidget>(card, "Panel_2/Panel_1", "time"))
        time->setString(formatClock(record.time));
    finder.report();
    showAdmob();
}

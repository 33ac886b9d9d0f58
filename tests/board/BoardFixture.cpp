/*
 * Gives each board test reset stores, a fixed random seed and two callbacks, one counting merge
 * sounds and one collecting board warnings, then runs an empty scene for makeBoard to fill. Pieces
 * can then be moved in two ways: placeItem sets a group's position directly, while dragItem goes
 * through touch input.
 */
#include "tests/board/BoardFixture.h"

#include <filesystem>
#include <sstream>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"

using namespace engine;

void BoardFixture::SetUp() {
    EngineTest::SetUp();
    PackageDataManager::resetInstance();
    GameData::resetInstance();
    // Whatever is drawn from the engine's generator repeats from run to run.
    setRandomSeed(20240607);
    AudioEngine::getInstance()->setRequestListener([this](const AudioRequest& request) {
        if (request.kind == AudioRequest::Kind::PlayEffect && request.path == "music/split.wav")
            ++mergeSounds;
    });
    setLogHook([this](LogLevel level, const std::string& tag, const std::string& text) {
        if (level >= LogLevel::Warning && tag == "board")
            boardWarnings.push_back(text);
    });
    scene = Scene::create();
    Controller::getInstance()->runWithScene(scene);
    stepFrames(1);
}

void BoardFixture::TearDown() {
    // Both callbacks capture this fixture, so they are removed before anything is torn down; a
    // late log line or sound would otherwise reach a destroyed object.
    setLogHook({});
    AudioEngine::getInstance()->setRequestListener({});
    EngineTest::TearDown();
    PackageDataManager::resetInstance();
    GameData::resetInstance();
}

std::string BoardFixture::writePicture(int width, int height) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts wrap modulo 256: column 37 gives 259, stored as 3. As 7 and 5 are odd, red
            // repeats only after 256 columns and green after 256 rows.
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5),
                                     static_cast<uint8_t>((x + y) * 3), 255});
        }
    }
    std::ostringstream name;
    name << dataDir.path() << "picture-" << width << "x" << height << ".png";
    // An ASSERT needs a void function, so a failed write is only recorded and the path is returned
    // all the same.
    EXPECT_TRUE(savePixelsAsPng(rgba, width, height, name.str()));
    return name.str();
}

// `picture` may also be the key of a texture already in the cache, as GroupEffectsTest does with
// "large".
Puzzle* BoardFixture::makeBoard(const std::string& picture, int gridSize, Size boardSize) {
    Puzzle* board = Puzzle::create(picture, gridSize, boardSize);
    board->setPosition(kBoardCentre);
    scene->addChild(board);
    return board;
}

void BoardFixture::useStarLimits(const std::vector<int>& limits) {
    // The catalogue is read from a folder of the test's own; the mask comes along from the
    // game's content.
    std::ostringstream row;
    row << "[";
    for (size_t i = 0; i < limits.size(); ++i) row << (i ? ", " : "") << limits[i];
    row << "]";
    std::ostringstream score;
    score << R"({"star": [)";
    // Limits 10 and 20 make the row "[10, 20]", and the same row is written eight times.
    for (int r = 0; r < 8; ++r) score << (r ? ", " : "") << row.str();
    score << R"(], "music": ["s/1.wav", "s/2.wav", "s/3.wav"]})";
    content.write("score.json", score.str());
    content.write("package.json", R"({"levels": [
        [{"name": "E", "preview": "e.png", "images": ["e.png"]}],
        [{"name": "M", "preview": "m.png", "images": ["m.png"]}],
        [{"name": "I", "preview": "i.png", "images": ["i.png"]}]]})");
    std::filesystem::copy_file(std::string(JIGSAW_CONTENT_DIR) + "/alpha.png",
                               content.path() + "alpha.png",
                               std::filesystem::copy_options::overwrite_existing);
    Files::getInstance()->setContentRoot(content.path());
    // Dropped only after the content root has moved, so that the next instance finds the new
    // files.
    PackageDataManager::resetInstance();
}

Vec2 BoardFixture::worldOf(const PuzzleItem* item) {
    return item->convertToWorldSpace(Vec2(0.0f, 0.0f));
}

void BoardFixture::placeItem(PuzzleItem* item, Vec2 boardPoint) {
    // An item's position is relative to its group. To land an item at (50, 0) in its group on
    // (-200, 200), the group goes to (-250, 200), taking its other pieces along. This holds while
    // the group is neither scaled nor turned.
    item->getPuzzleContainer()->setPosition(boardPoint - item->getPosition());
}

void BoardFixture::dragItem(const PuzzleItem* item, Vec2 delta, int steps) {
    const Vec2 from = worldOf(item);
    drag(from, from + delta, steps);
}

int BoardFixture::depthOf(const PuzzleItem* item) {
    // Joined pieces share one container and so report the same depth.
    return item->getPuzzleContainer()->getDrawOrder();
}

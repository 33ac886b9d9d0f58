/*
 * Gives screen tests a running controller with a plain base scene, a text log of audio requests
 * and a counter of ad calls. Setup hooks the audio engine and the Java bridge into the fixture's
 * own members, and teardown unhooks them and resets the data singletons, so one test's state does
 * not reach the next. A test that needs another catalogue switches the content root first, then
 * opens screens over the base scene. The remaining helpers find nodes, drive pieces and pages by
 * touch, and query the log.
 */
#include "tests/screens/ScreenFixture.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "board/Puzzle.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "screens/PageWithIndex.h"
#include "screens/PuzzleScene.h"
#include "sound/Sound.h"

namespace testing_support {

using engine::AudioRequest;
using engine::Controller;
using engine::Vec2;

namespace {

// The kind becomes a prefix, so a test can match one exact request or a whole group such as
// "effect:". Stop, pause and resume carry no path.
std::string describe(const AudioRequest& request) {
    switch (request.kind) {
        case AudioRequest::Kind::PlayMusic:
            return "music:" + request.path;
        case AudioRequest::Kind::StopMusic:
            return "stop";
        case AudioRequest::Kind::PauseMusic:
            return "pause";
        case AudioRequest::Kind::ResumeMusic:
            return "resume";
        case AudioRequest::Kind::PlayEffect:
            return "effect:" + request.path;
    }
    return "?";
}

}  // namespace

// Links the real content into the folder entry by entry and writes only the catalogue as a file.
// The folder must not yet hold these names, as symlink fails on an existing one. A failed
// assertion returns from this function only; the caller runs on.
void makeContentWithCatalogue(const std::string& folder, const std::string& catalogue) {
    const std::string content = JIGSAW_CONTENT_DIR;
    DIR* dir = opendir(content.c_str());
    ASSERT_NE(dir, nullptr) << content;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // If package.json were linked too, the write at the end would follow the link and
        // overwrite the real catalogue.
        if (name == "." || name == ".." || name == "package.json")
            continue;
        ASSERT_EQ(symlink((content + "/" + name).c_str(), (folder + "/" + name).c_str()), 0)
            << name;
    }
    closedir(dir);
    std::ifstream in(std::string(JIGSAW_TEST_DATA_DIR) + "/screens/fixtures/" + catalogue);
    ASSERT_TRUE(in) << catalogue;
    std::ostringstream text;
    text << in.rdbuf();
    std::ofstream(folder + "/package.json") << text.str();
}

void ScreenFixture::useCatalogue(const std::string& catalogue) {
    makeContentWithCatalogue(contentDir.path(), catalogue);
    engine::Files::getInstance()->setContentRoot(contentDir.path());
    PackageDataManager::resetInstance();
}

void ScreenFixture::SetUp() {
    EngineTest::SetUp();
    GameData::resetInstance();
    PackageDataManager::resetInstance();
    engine::AudioEngine::getInstance()->setRequestListener(
        [this](const AudioRequest& request) { requests.push_back(describe(request)); });
    engine::JavaBridge::registerStaticMethod(kAppActivityClass, "showAd", "()V", [this] { ++ads; });
    base = engine::Scene::create();
    Controller::getInstance()->runWithScene(base);
    stepFrames(1);
}

// Both callbacks capture this fixture, so they must be dropped before it is destroyed.
void ScreenFixture::TearDown() {
    EngineTest::TearDown();
    engine::AudioEngine::getInstance()->setRequestListener(nullptr);
    engine::JavaBridge::unregisterAll();
    GameData::resetInstance();
    PackageDataManager::resetInstance();
}

// With a positive gridSize, tries seeds from 1 upwards until the level draws that size; a size the
// level can never draw would loop forever. Zero or less leaves the random state alone.
PuzzleScene* ScreenFixture::openPuzzle(const Package& package, GameLevel level, unsigned index,
                                       int gridSize) {
    if (gridSize > 0) {
        uint32_t seed = 1;
        for (;; ++seed) {
            engine::setRandomSeed(seed);
            if (PuzzleScene::drawGridSize(level) == gridSize)
                break;
        }
        // The trial draw has already advanced the generator, so seeding again rewinds it for the
        // scene.
        engine::setRandomSeed(seed);
    }
    PuzzleScene* scene = PuzzleScene::create(package, level, index);
    Controller::getInstance()->pushScene(scene);
    stepFrames(1);
    return scene;
}

Vec2 ScreenFixture::pieceAt(Puzzle* board, int index) {
    return board->getPuzzleItem(index)->convertToWorldSpace(Vec2(0, 0));
}

// Spreads the pieces towards the corners first, so that they start apart: an area 600 wide gives x
// = 250. Pieces 1 to 3 are then dragged to their places relative to piece 0, whose position is
// read afresh for each drag.
void ScreenFixture::solveTwoByTwo(Puzzle* board) {
    ASSERT_TRUE(board->isBuilt());
    ASSERT_EQ(board->getGridSize(), 2);
    const engine::Size area = board->getContentSize();
    const float x = area.width / 2 - 50, y = area.height / 2 - 50;
    const Vec2 corners[4] = {{-x, y}, {x, y}, {-x, -y}, {x, -y}};
    for (int i = 0; i < 4; ++i)
        board->getPuzzleItem(i)->getPuzzleContainer()->setPosition(corners[i]);
    const float w = board->getPuzzleItem(0)->getItemWidth();
    const float h = board->getPuzzleItem(0)->getItemHeight();
    // Row by row from the top left; y grows upwards, so the lower row is at -h.
    const Vec2 offsets[4] = {{0, 0}, {w, 0}, {0, -h}, {w, -h}};
    for (int i = 1; i < 4; ++i) drag(pieceAt(board, i), pieceAt(board, 0) + offsets[i]);
}

// A missing step yields null, and an empty path yields the node itself.
engine::Node* ScreenFixture::childAt(engine::Node* node, std::initializer_list<const char*> path) {
    for (const char* name : path) {
        if (!node)
            return nullptr;
        node = node->getChildByName(name);
    }
    return node;
}

PageWithIndex* ScreenFixture::pagedViewOf(engine::Node* screen) {
    engine::Node* area = childAt(screen, {"PackageListScene", "Panel_1", "Panel_2", "packages"});
    if (!area)
        return nullptr;
    for (engine::Node* child : area->getChildren()) {
        if (auto* pages = dynamic_cast<PageWithIndex*>(child))
            return pages;
    }
    return nullptr;
}

// A negative dx swipes left: -400 drags from x = 560 to x = 160.
void ScreenFixture::swipePages(float dx) {
    // The middle of the paged area of "PackageListScene.csb", in world units.
    const Vec2 middle(360, 555);
    drag(middle - Vec2(dx / 2, 0), middle + Vec2(dx / 2, 0), 6);
    stepFrames(30);
}

// Keeps the order of the requests; an empty prefix matches them all.
std::vector<std::string> ScreenFixture::requestsOf(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& request : requests) {
        if (request.compare(0, prefix.size(), prefix) == 0)
            found.push_back(request);
    }
    return found;
}

// Compares the whole text, unlike the prefix search above.
int ScreenFixture::countRequests(const std::string& request) const {
    int count = 0;
    for (const std::string& r : requests) count += r == request ? 1 : 0;
    return count;
}

}  // namespace testing_support

// The main menu as the launch scene: the music switch, the insane lock and the screens each
// button opens, on the game's own content.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/platform/Window.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "screens/MainScene.h"
#include "screens/NoticeLine.h"
#include "screens/PackageListScene.h"
#include "screens/PackageScene.h"
#include "screens/PuzzleScene.h"
#include "screens/RecordScene.h"
#include "tests/screens/ScreenFixture.h"

using engine::Button;
using engine::Controller;
using engine::Vec2;

namespace {

class MainSceneTest : public testing_support::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        requests.clear();
    }

    // Launches the game as the start hook does; the menu becomes the running scene.
    void launch() {
        controller->reset();
        ASSERT_TRUE(app.onLaunched());
        stepFrames(1);
        menu = dynamic_cast<MainScene*>(controller->getRunningScene());
        ASSERT_NE(menu, nullptr);
    }
    Button* button(const char* name) const {
        return dynamic_cast<Button*>(menu->getChildByName("MainScene")->getChildByName(name));
    }
    static Vec2 centreOf(const engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    void tapButton(const char* name) {
        Button* found = button(name);
        ASSERT_NE(found, nullptr) << name;
        tap(centreOf(found));
        stepFrames(1);
    }
    // Escape and a finger on `at` go down in one frame, and come up in the batch of window
    // events of the next: the key first, or the finger first.
    void backKeyAndTapInOneFrame(Vec2 at, bool keyFirst) {
        auto key = [](Uint32 type) {
            SDL_Event event{};
            event.type = type;
            event.key.keysym.sym = SDLK_ESCAPE;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        };
        auto finger = [at](Uint32 type) {
            SDL_Event event{};
            event.type = type;
            event.tfinger.fingerId = 1;
            event.tfinger.x = at.x / kDesignSize.width;
            event.tfinger.y = 1.0f - at.y / kDesignSize.height;
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        };
        key(SDL_KEYDOWN);
        finger(SDL_FINGERDOWN);
        stepFrames(1);
        if (keyFirst) {
            key(SDL_KEYUP);
            finger(SDL_FINGERUP);
        } else {
            finger(SDL_FINGERUP);
            key(SDL_KEYUP);
        }
        stepFrames(1);
    }
    // Back to the screen below, as the back key does.
    void back() {
        controller->getWindow()->handleKey(engine::KeyCode::Back, true);
        controller->getWindow()->handleKey(engine::KeyCode::Back, false);
        stepFrames(1);
    }

    GameApplication app;
    Controller* controller = Controller::getInstance();
    MainScene* menu = nullptr;
};

TEST_F(MainSceneTest, FirstLaunchPlaysTheMenuMusicShowsTheSpeakerAndLocksInsane) {
    ASSERT_FALSE(dataDir.exists("game.json"));
    launch();
    EXPECT_EQ(requestsOf("music:"), std::vector<std::string>{"music:music/gamebg.mp3"});
    Button* voice = menu->getVoiceButton();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getNormalFile(), "res/Speaker-icon.png");
    EXPECT_EQ(voice->getPressedFile(), "res/Speaker-icon.png");

    Button* insane = menu->getInsaneButton();
    ASSERT_NE(insane, nullptr);
    EXPECT_FALSE(insane->isBright());
    EXPECT_EQ(insane->getCurrentTexture(),
              controller->getTextureCache()->getOrLoad("ui/insane_locked.png"));
    // Locked, a press answers with the button sound and a short shake, and opens nothing; a
    // second press during the shake adds no second one.
    const Vec2 rest = insane->getPosition();
    tapButton("insane");
    stepFrames(1, 0.06f);
    EXPECT_NE(insane->getPosition().x, rest.x) << "shaking";
    tapButton("insane");
    stepFrames(1, 0.06f);
    EXPECT_EQ(controller->getSceneCount(), 1u);
    EXPECT_EQ(countRequests("effect:music/button.wav"), 2);
    stepFrames(10, 0.06f);
    EXPECT_EQ(insane->getPosition(), rest) << "back in its place";
    EXPECT_EQ(insane->getActionCount(), 0u);
    EXPECT_EQ(controller->getSceneCount(), 1u);
    // An open difficulty opens its packages at the same kind of tap.
    tapButton("easy");
    EXPECT_NE(dynamic_cast<PackageListScene*>(controller->getRunningScene()), nullptr);
    EXPECT_EQ(countRequests("effect:music/button.wav"), 3);
}

TEST_F(MainSceneTest, SolvedMediumPuzzleUnlocksInsaneWhenThePlayerWalksBack) {
    launch();
    Button* insane = menu->getInsaneButton();
    // While locked, the menu leaves the button where it is.
    insane->setPositionX(20);
    controller->pushScene(engine::Scene::create());
    stepFrames(1);
    back();
    EXPECT_FALSE(insane->isBright());
    EXPECT_FLOAT_EQ(insane->getPositionX(), 20);

    // A medium result stored by the game-over panel, then the panel's "back".
    const Package forest = PackageDataManager::getInstance()->getPackage(kGameLevelMedium, 0);
    PuzzleScene* puzzle = openPuzzle(forest, kGameLevelMedium, 0);
    puzzle->onGameOver(PuzzleScene::makeRecord(4, 75.0f, 2));
    EXPECT_TRUE(GameData::getInstance()->IsInsanceEnable());
    tap(Vec2(360, 180));
    stepFrames(1);
    ASSERT_EQ(controller->getRunningScene(), menu);

    EXPECT_TRUE(insane->isEnabled());
    EXPECT_TRUE(insane->isBright());
    EXPECT_FLOAT_EQ(insane->getPositionX(), MainScene::kInsaneUnlockedX);
    tapButton("insane");
    EXPECT_NE(dynamic_cast<PackageListScene*>(controller->getRunningScene()), nullptr);
}

TEST_F(MainSceneTest, TheBackKeyAndAButtonInOneFrameChangeTheScreenOnce) {
    struct Case {
        const char* button;
        bool keyFirst;
        bool backWins;
    };
    launch();
    // A game-over panel button, over a screen standing in for the package screen.
    const Package forest = PackageDataManager::getInstance()->getPackage(kGameLevelMedium, 0);
    for (const Case& c : {Case{"reload", true, true}, Case{"goon", true, true},
                          Case{"back", true, true}, Case{"reload", false, false}}) {
        SCOPED_TRACE(std::string(c.button) + (c.keyFirst ? ", key first" : ", key second"));
        engine::Scene* below = engine::Scene::create();
        controller->pushScene(below);
        stepFrames(1);
        PuzzleScene* puzzle = openPuzzle(forest, kGameLevelMedium, 0);
        puzzle->onGameOver(PuzzleScene::makeRecord(4, 75.0f, 2));
        engine::Node* button = childAt(puzzle, {PuzzleScene::kGameOverName, "Panel_2", c.button});
        ASSERT_NE(button, nullptr);
        backKeyAndTapInOneFrame(button->getParent()->convertToWorldSpace(button->getPosition()),
                                c.keyFirst);
        if (c.backWins) {
            EXPECT_EQ(controller->getRunningScene(), below);
            EXPECT_EQ(controller->getSceneCount(), 2u);
        } else {
            auto* replay = dynamic_cast<PuzzleScene*>(controller->getRunningScene());
            ASSERT_NE(replay, nullptr);
            EXPECT_NE(replay, puzzle);
            EXPECT_EQ(controller->getSceneCount(), 3u);
            back();
            EXPECT_EQ(controller->getRunningScene(), below);
        }
        back();
        ASSERT_EQ(controller->getRunningScene(), menu);
    }

    // The close button of a list and the back key: one screen back, and the game goes on.
    tapButton("easy");
    engine::Node* close =
        childAt(controller->getRunningScene(), {"PackageListScene", "Panel_1", "close"});
    ASSERT_NE(close, nullptr);
    backKeyAndTapInOneFrame(close->getParent()->convertToWorldSpace(close->getPosition()), true);
    EXPECT_EQ(controller->getRunningScene(), menu);
    EXPECT_FALSE(controller->isEnding());
}

TEST_F(MainSceneTest, MusicSwitchedOffStaysOffThroughThePackageListAndBack) {
    launch();
    tapButton("voice");
    EXPECT_EQ(menu->getVoiceButton()->getNormalFile(), "res/Ban.png");
    EXPECT_FALSE(GameData::getInstance()->isMusicOn());
    EXPECT_EQ(requests.back(), "stop");

    requests.clear();
    tapButton("easy");
    ASSERT_NE(dynamic_cast<PackageListScene*>(controller->getRunningScene()), nullptr);
    back();
    ASSERT_EQ(controller->getRunningScene(), menu);
    EXPECT_EQ(menu->getVoiceButton()->getNormalFile(), "res/Ban.png");
    EXPECT_EQ(menu->getVoiceButton()->getPressedFile(), "res/Ban.png");
    EXPECT_TRUE(requestsOf("music:").empty());
    EXPECT_TRUE(requestsOf("effect:").empty());

    // And on again: the menu track starts from the switch.
    tapButton("voice");
    EXPECT_EQ(menu->getVoiceButton()->getNormalFile(), "res/Speaker-icon.png");
    EXPECT_EQ(requests.back(), "music:music/gamebg.mp3");
}

// The note across the top of the menu: a sound switch that cannot be written says so at once
// and why; the next switch that is written takes the note away; a game that keeps no results
// says so from its launch, and its switch does not replace that note.
TEST_F(MainSceneTest, TheMenuTellsWhenItsChangesAreNotKept) {
    expectErrorLines("files", "writing failed");
    expectErrorLines("files", "creating the temporary file failed");
    auto noteText = [this]() -> std::string {
        engine::Node* note = menu->getChildByName(kNoticeLineName);
        if (!note)
            return "";
        auto* label = dynamic_cast<engine::Label*>(note->getChildren().at(0));
        return label ? label->getString() : "?";
    };
    struct Case {
        const char* name;
        engine::Files::SaveStep step;
        int cause;
        const char* note;
    };
    const Case cases[] = {
        {"disk full", engine::Files::SaveStep::Write, ENOSPC,
         "Changes are not kept: the disk is full"},
        {"read-only folder", engine::Files::SaveStep::Create, EROFS,
         "Changes are not kept: the records folder cannot be written to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameData::resetInstance();
        ASSERT_NO_FATAL_FAILURE(launch());
        EXPECT_EQ(noteText(), "");
        engine::Files::failSaveStepForTesting(c.step, c.cause);
        tapButton("voice");
        engine::Files::failSaveStepForTesting(std::nullopt);
        EXPECT_EQ(noteText(), c.note);
        EXPECT_FALSE(dataDir.exists("game.json"));
        tapButton("voice");
        EXPECT_EQ(noteText(), "");
        EXPECT_TRUE(dataDir.exists("game.json"));
        std::filesystem::remove(dataDir.path() + "game.json");
    }

    GameData::resetInstance();
    GameData::turnSavingOff("another Jigsaw has the records open");
    ASSERT_NO_FATAL_FAILURE(launch());
    EXPECT_EQ(noteText(), "Results are not kept: another Jigsaw has the records open");
    tapButton("voice");
    EXPECT_EQ(noteText(), "Results are not kept: another Jigsaw has the records open");
    GameData::turnSavingOff("");
}

// Where the host's storage answers later (the browser's), the menu tells a switch it refused
// once it has answered, while the menu is shown, and takes the note away once a later one is
// stored.
TEST_F(MainSceneTest, ASwitchTheStorageRefusesLaterIsToldOnTheMenuOnceItAnswers) {
    std::vector<uint64_t> handedOn;
    engine::Files::setSaveListener(
        [&](const std::string&, uint64_t number) { handedOn.push_back(number); });
    auto noteText = [this]() -> std::string {
        engine::Node* note = menu->getChildByName(kNoticeLineName);
        auto* label = note ? dynamic_cast<engine::Label*>(note->getChildren().at(0)) : nullptr;
        return note ? (label ? label->getString() : "?") : "";
    };
    launch();
    for (const char* failure : {"the browser's storage is full", ""}) {
        SCOPED_TRACE(failure);
        handedOn.clear();
        tapButton("voice");
        ASSERT_EQ(handedOn.size(), 1u);
        EXPECT_TRUE(GameData::getInstance()->isSavePending());
        engine::Files::reportHandedOnSaves(handedOn[0], failure);
        stepFrames(2);
        EXPECT_EQ(noteText(), *failure ? std::string("Changes are not kept: ") + failure : "");
    }
    engine::Files::setSaveListener(nullptr);
}

TEST_F(MainSceneTest, EachDifficultyOpensThePackagesOfExactlyItsLevelAndRecordsItsScreen) {
    GameData::getInstance()->save("pictures/forest/2.jpg", GameRecord{3, 40, kGameLevelMedium});
    launch();
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    struct Case {
        const char* button;
        GameLevel level;
    };
    for (const Case& c : {Case{"easy", kGameLevelEasy}, Case{"medium", kGameLevelMedium},
                          Case{"insane", kGameLevelInsane}}) {
        SCOPED_TRACE(c.button);
        tapButton(c.button);
        ASSERT_NE(dynamic_cast<PackageListScene*>(controller->getRunningScene()), nullptr);
        EXPECT_EQ(controller->getSceneCount(), 2u);
        // The front picture of its first package (the first button drawn on the first page)
        // opens the package screen of that package at that level.
        std::vector<Button*> found;
        std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
            for (engine::Node* child : node->getChildren()) {
                if (auto* b = dynamic_cast<Button*>(child); b && b->getName() != "close")
                    found.push_back(b);
                collect(child);
            }
        };
        collect(controller->getRunningScene());
        ASSERT_FALSE(found.empty());
        tap(centreOf(found.front()));
        stepFrames(1);
        auto* package = dynamic_cast<PackageScene*>(controller->getRunningScene());
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->getLevel(), c.level);
        EXPECT_EQ(package->getPackage().name, catalogue->getPackage(c.level, 0).name);
        back();
        back();
        ASSERT_EQ(controller->getRunningScene(), menu);
    }
    tapButton("record");
    EXPECT_NE(dynamic_cast<RecordScene*>(controller->getRunningScene()), nullptr);
    back();
    EXPECT_EQ(controller->getRunningScene(), menu);
    back();
    EXPECT_TRUE(controller->isEnding());
}

TEST_F(MainSceneTest, MenuWithoutAButtonNamesItAndTheRestWorks) {
    // The game's content, but a menu file without "insane".
    testing_support::TempDir content;
    for (const auto& entry : std::filesystem::directory_iterator(JIGSAW_CONTENT_DIR)) {
        if (entry.path().filename() != "MainScene.csb")
            std::filesystem::create_symlink(entry.path(),
                                            content.path() + entry.path().filename().string());
    }
    std::string menuFile = *engine::Files::getInstance()->readText(MainScene::kSceneFile);
    const size_t at = menuFile.find("\"name\" : \"insane\"");
    ASSERT_NE(at, std::string::npos);
    menuFile.replace(at, 17, "\"name\" : \"locked\"");
    content.write(MainScene::kSceneFile, menuFile);
    engine::Files::getInstance()->setContentRoot(content.path());

    std::vector<std::string> warnings;
    engine::setLogHook(
        [&](engine::LogLevel level, const std::string& tag, const std::string& text) {
            if (level >= engine::LogLevel::Warning)
                warnings.push_back(tag + ": " + text);
        });
    launch();
    engine::setLogHook(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("MainScene.csb: no button \"insane\""), std::string::npos)
        << warnings[0];
    EXPECT_EQ(menu->getInsaneButton(), nullptr);

    tapButton("voice");
    EXPECT_FALSE(GameData::getInstance()->isMusicOn());
    tapButton("medium");
    EXPECT_NE(dynamic_cast<PackageListScene*>(controller->getRunningScene()), nullptr);
    back();
    back();
    EXPECT_TRUE(controller->isEnding());
}

// A font that is gone is named in one line, however many screens, scene nodes and labels need it;
// every screen still opens.
TEST_F(MainSceneTest, MissingFontIsNamedOnceOverEveryScreen) {
    testing_support::TempDir content;
    for (const auto& entry : std::filesystem::directory_iterator(JIGSAW_CONTENT_DIR)) {
        if (entry.path().filename() != "fonts")
            std::filesystem::create_symlink(entry.path(),
                                            content.path() + entry.path().filename().string());
    }
    engine::Files::getInstance()->setContentRoot(content.path());
    GameData::getInstance()->save("pictures/meadow/1.jpg", GameRecord{2, 40, kGameLevelEasy});

    std::vector<std::string> named;
    engine::setLogHook([&](engine::LogLevel, const std::string& tag, const std::string& text) {
        if (text.find("fonts/puzzle.fnt") != std::string::npos)
            named.push_back(tag + ": " + text);
    });
    launch();
    for (const char* name : {"easy", "medium", "record"}) {
        SCOPED_TRACE(name);
        tapButton(name);
        EXPECT_NE(controller->getRunningScene(), menu);
        if (std::string(name) == "easy") {
            const Package& meadow = PackageDataManager::getInstance()->getPackage(0, 0);
            controller->pushScene(PackageScene::create(meadow, kGameLevelEasy));
            stepFrames(1);
            PuzzleScene* puzzle = openPuzzle(meadow, kGameLevelEasy, 0);
            puzzle->onGameOver(PuzzleScene::makeRecord(2, 10.0f, 3));
            stepFrames(1);
            back();
            back();
        }
        back();
        EXPECT_EQ(controller->getRunningScene(), menu);
    }
    engine::setLogHook(nullptr);
    EXPECT_EQ(named.size(), 1u) << testing::PrintToString(named);
}

}  // namespace

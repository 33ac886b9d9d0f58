/*
 * Drives the speaker button end to end: a tap injected through the window reaches the button,
 * whose handler is onMusicSwitch wrapped in clickWithSound. The tests then look at the audio
 * requests, the stored switch, the button's pictures and the records file on disk. The request
 * listener turns requests into strings, and tapSpeaker empties that list first, so a check after
 * it sees the last tap alone. The records store and the audio engine are shared by the whole
 * process, which is why set-up and tear-down reset them around each test.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "sound/Sound.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/EngineTest.h"

using engine::AudioEngine;
using engine::AudioRequest;

namespace {

// The main menu's speaker button on a running scene, with both speaker pictures and the menu
// sounds in a content folder of the test's own, and a fresh records store (music on).
class MusicSwitchTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The base set-up points the content root at the project's content, so the change to the
        // test's own folder has to come after it.
        EngineTest::SetUp();
        engine::Files::getInstance()->setContentRoot(content.path());
        // The two pictures differ in size, so the button's content size tells which one it really
        // shows.
        writePicture("res/Speaker-icon.png", 40, 30);
        writePicture("res/Ban.png", 20, 20);
        content.write("music/button.wav", testing_support::makeToneWav(0.2));
        content.write("music/gamebg.mp3", testing_support::makeToneWav(0.5));
        // The base set-up has already chosen an empty save folder, so the store made at the next
        // use starts from defaults and not from an earlier test's records.
        GameData::resetInstance();
        AudioEngine::getInstance()->setRequestListener([this](const AudioRequest& request) {
            if (request.kind == AudioRequest::Kind::PlayEffect) {
                requests.push_back("effect:" + request.path);
            } else if (request.kind == AudioRequest::Kind::PlayMusic) {
                requests.push_back("music:" + request.path);
            } else if (request.kind == AudioRequest::Kind::StopMusic) {
                requests.push_back("stop");
            }
        });

        engine::Scene* scene = engine::Scene::create();
        button = engine::Button::create(speakerPicture(true), speakerPicture(true));
        button->setPosition(engine::Vec2(360.0f, 640.0f));
        button->setTouchEnabled(true);
        button->setClickHandler(clickWithSound(onMusicSwitch));
        scene->addChild(button);
        engine::Controller::getInstance()->runWithScene(scene);
        stepFrames(1);
    }

    void TearDown() override {
        // The listener captures this fixture, so it is taken off before the fixture goes away.
        AudioEngine::getInstance()->setRequestListener(nullptr);
        AudioEngine::getInstance()->shutdown();
        GameData::resetInstance();
        EngineTest::TearDown();
    }

    void writePicture(const std::string& name, int width, int height) {
        // IMG_SavePNG makes no folders; the empty file written first puts res/ in place, and the
        // PNG then overwrites it. The path is joined without a separator, so content.path() has to
        // end in one.
        content.write(name, "");
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 80, 40, 255));
        IMG_SavePNG(surface, (content.path() + name).c_str());
        SDL_FreeSurface(surface);
    }

    // The music member of the records file as it is on disk now.
    bool musicInFile() {
        // EXPECT is used because ASSERT does not compile in a function that returns a value; after
        // a failure the helper still returns a bool.
        Json::Value root;
        std::istringstream text(dataDir.read("game.json"));
        std::string errors;
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &root, &errors))
            << errors;
        EXPECT_TRUE(root["music"].isBool());
        return root["music"].asBool();
    }

    void tapSpeaker() {
        requests.clear();
        tap(engine::Vec2(360.0f, 640.0f));
        stepFrames(1);
    }

    testing_support::TempDir content;
    engine::Button* button = nullptr;  // held by the running scene
    std::vector<std::string> requests;
};

using Strings = std::vector<std::string>;

// The click comes first because clickWithSound asks for it while music is still on; the handler
// then flips the switch and stops the track.
TEST_F(MusicSwitchTest, SwitchingOffClicksThenStopsAndShowsTheBan) {
    tapSpeaker();
    EXPECT_FALSE(GameData::getInstance()->isMusicOn());
    EXPECT_EQ(requests, Strings({"effect:music/button.wav", "stop"}));
    EXPECT_EQ(button->getNormalFile(), "res/Ban.png");
    EXPECT_EQ(button->getPressedFile(), "res/Ban.png");
    ASSERT_NE(button->getCurrentTexture(), nullptr);
    EXPECT_FLOAT_EQ(button->getContentSize().width, 20.0f);
}

// The second tap starts with music off, so its click is dropped, and by the time the handler turns
// music on only the track is left to request.
TEST_F(MusicSwitchTest, SwitchingOnIsSilentUntilTheMenuTrackStarts) {
    tapSpeaker();
    tapSpeaker();
    EXPECT_TRUE(GameData::getInstance()->isMusicOn());
    EXPECT_EQ(requests, Strings({"music:music/gamebg.mp3"}));
    EXPECT_EQ(button->getNormalFile(), "res/Speaker-icon.png");
    EXPECT_EQ(button->getPressedFile(), "res/Speaker-icon.png");
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(MusicSwitchTest, EveryTapIsWrittenAndSurvivesARestart) {
    // Fresh records have music on, so the first tap gives false. From the second round on, the tap
    // works on a store that was read back from the file.
    for (bool expected : {false, true, false}) {
        tapSpeaker();
        EXPECT_EQ(musicInFile(), expected);
        GameData::resetInstance();  // as after a restart: the store reads the file again
        EXPECT_EQ(GameData::getInstance()->isMusicOn(), expected);
    }
}

TEST_F(MusicSwitchTest, SenderThatIsNoButtonStillSwitches) {
    // Called directly and not through clickWithSound, so no click is expected before the stop.
    onMusicSwitch(nullptr);
    EXPECT_FALSE(GameData::getInstance()->isMusicOn());
    EXPECT_EQ(requests, Strings({"stop"}));
}

}  // namespace

/*
 * Calls the application's background and foreground handlers directly and checks what the audio
 * engine then reports as playing. Generated tones in a temporary folder stand in for the game's
 * sounds, and shutting the engine down after each test keeps its voices out of the next one.
 */
#include <gtest/gtest.h>

#include "app/GameApplication.h"
#include "data/GameData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/io/Files.h"
#include "sound/Sound.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/EngineTest.h"

using engine::AudioEngine;

namespace {

class BackgroundSoundTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Files::getInstance()->setContentRoot(content.path());
        content.write("music/track.wav", testing_support::makeToneWav(0.5));
        content.write("music/button.wav", testing_support::makeToneWav(0.5, 880.0));
        // playMusic obeys the switch, so these tests rely on a fresh GameData having music on.
        GameData::resetInstance();
    }

    void TearDown() override {
        AudioEngine::getInstance()->shutdown();
        GameData::resetInstance();
        EngineTest::TearDown();
    }

    testing_support::TempDir content;
};

TEST_F(BackgroundSoundTest, BackgroundPausesOnlyTheMusicAndForegroundResumesIt) {
    GameApplication application;
    AudioEngine* audio = AudioEngine::getInstance();
    playMusic("music/track.wav");
    // Looped, so that it is certainly still sounding when the app leaves and comes back.
    unsigned effect = audio->playEffect("music/button.wav", true);
    // Both later effect checks look the sound up by this id, so the test ends here if nothing
    // started.
    ASSERT_NE(effect, 0u);

    application.onBackground();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isEffectPlaying(effect));

    application.onForeground();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(audio->isEffectPlaying(effect));
}

TEST_F(BackgroundSoundTest, ForegroundDoesNotRestartAStoppedTrack) {
    GameApplication application;
    playMusic("music/track.wav");
    // Stopped before the app leaves, so there is no paused track for onForeground to resume and it
    // must not start one itself.
    stopMusic();
    application.onBackground();
    application.onForeground();
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

}  // namespace

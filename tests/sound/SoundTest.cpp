/*
 * Checks the game's sound calls at two depths. Most tests listen to the requests the audio engine
 * receives, with SDL's dummy driver underneath, and compare them with the music switch kept in
 * GameData. The last two use the shipped content: one records real output through SDL's disk
 * driver and measures it, the other starts the tracks and effects and collects audio warnings. The
 * advertisement call is tested through methods registered with JavaBridge. Since the engine, the
 * store and the bridge outlive a test, TearDown shuts or empties them.
 */
#include "sound/Sound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/RefCounted.h"
#include "engine/io/Files.h"
#include "engine/platform/JavaBridge.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/TempDir.h"

using engine::AudioEngine;
using engine::AudioRequest;
using engine::JavaBridge;

namespace {

// A fresh records store (music on) in its own save folder, a content folder with the sounds
// the game names, and a record of every audio request as "kind:path".
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its audio starts, so it is set before the first sound call;
        // TearDown shuts the engine down so that the next test can choose a driver again.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::Files* files = engine::Files::getInstance();
        // This fixture does not build on EngineTest, so it keeps the content root itself and puts
        // it back in TearDown.
        previousRoot = files->getContentRoot();
        files->setContentRoot(content.path());
        files->setSaveFolder(data.path());
        for (const char* name :
             {"music/button.wav", "music/split.wav", "music/star3.wav", "music/gamebg.wav"}) {
            content.write(name, testing_support::makeToneWav(0.3));
        }
        // Reset after the save folder has changed, so that the next use reads the empty folder of
        // this test.
        GameData::resetInstance();
        AudioEngine::getInstance()->setRequestListener(
            [this](const AudioRequest& request) { requests.push_back(describe(request)); });
    }

    void TearDown() override {
        // The listener writes into this fixture's list and must be gone before the fixture is
        // destroyed.
        AudioEngine::getInstance()->setRequestListener(nullptr);
        AudioEngine::getInstance()->shutdown();
        JavaBridge::unregisterAll();
        GameData::resetInstance();
        engine::Files::getInstance()->setContentRoot(previousRoot);
    }

    static std::string describe(const AudioRequest& request) {
        using Kind = AudioRequest::Kind;
        // With no default label, a compiler can warn when a kind is added; the return after the
        // switch covers a value outside the enum.
        switch (request.kind) {
            case Kind::PlayMusic:
                return "music:" + request.path;
            case Kind::StopMusic:
                return "stop";
            case Kind::PauseMusic:
                return "pause";
            case Kind::ResumeMusic:
                return "resume";
            case Kind::PlayEffect:
                return "effect:" + request.path;
        }
        return "?";
    }

    static void turnMusicOff() {
        // switchMusic toggles, so without this check a call with music already off would turn it
        // on.
        if (GameData::getInstance()->isMusicOn())
            GameData::getInstance()->switchMusic();
    }

    testing_support::TempDir content;
    testing_support::TempDir data;
    std::string previousRoot;
    std::vector<std::string> requests;
};

using Strings = std::vector<std::string>;

TEST_F(SoundTest, MusicOnPlaysTheTrackLoopedAndEffectsPlainly) {
    std::vector<AudioRequest> seen;
    // Replaces the fixture's listener, because the strings made by describe leave out the loop,
    // pitch, pan and gain checked below.
    AudioEngine::getInstance()->setRequestListener(
        [&seen](const AudioRequest& request) { seen.push_back(request); });
    playMusic("music/gamebg.wav");
    playEffect("music/split.wav");

    // Fatal on a wrong count, since the lines below index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, AudioRequest::Kind::PlayMusic);
    EXPECT_EQ(seen[0].path, "music/gamebg.wav");
    EXPECT_TRUE(seen[0].loop);
    EXPECT_EQ(seen[1].kind, AudioRequest::Kind::PlayEffect);
    EXPECT_EQ(seen[1].path, "music/split.wav");
    EXPECT_FALSE(seen[1].loop);
    EXPECT_FLOAT_EQ(seen[1].pitch, 1.0f);
    EXPECT_FLOAT_EQ(seen[1].pan, 0.0f);
    EXPECT_FLOAT_EQ(seen[1].gain, 1.0f);
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(SoundTest, MusicOffSilencesEverythingButStopStillRuns) {
    // Started while music is on, so that a track is playing when the switch goes off. Clearing the
    // list afterwards keeps this request out of the checks.
    playMusic("music/gamebg.wav");
    turnMusicOff();
    requests.clear();

    playMusic("music/gamebg.wav");
    playEffect("music/button.wav");
    playEffect("music/split.wav");
    playEffect("music/star3.wav");
    bool handled = false;
    // Only the click sound depends on the switch; the wrapped handler has to run in either case.
    clickWithSound([&handled](engine::RefCounted*) { handled = true; })(nullptr);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(requests.empty());
    // The dropped play leaves the track that was playing alone; only the stop ends it.
    EXPECT_TRUE(AudioEngine::getInstance()->isBackgroundMusicPlaying());

    // The stop is not held back by the switch; otherwise a track started earlier could not be
    // ended with music off.
    stopMusic();
    EXPECT_EQ(requests, Strings({"stop"}));
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(SoundTest, SwitchIsReadAtEveryCall) {
    // The switch is on, off and on again for the three calls, so the middle one is missing from
    // the list.
    playEffect("music/split.wav");
    GameData::getInstance()->switchMusic();
    playEffect("music/split.wav");
    GameData::getInstance()->switchMusic();
    playEffect("music/button.wav");
    EXPECT_EQ(requests, Strings({"effect:music/split.wav", "effect:music/button.wav"}));
}

TEST_F(SoundTest, NullPathsAreIgnored) {
    // Music is on here, so the empty list is due to the null paths and not to the switch.
    playMusic(nullptr);
    playEffect(nullptr);
    EXPECT_TRUE(requests.empty());
}

TEST_F(SoundTest, ClickSoundComesBeforeTheHandlerWhichGetsTheSenderUnchanged) {
    struct Sender : engine::RefCounted {};
    auto sender = std::make_unique<Sender>();
    engine::RefCounted* received = nullptr;

    ClickHandler wrapped;
    {
        // The wrapper keeps its own copy: the original handler is gone when it runs.
        ClickHandler original = [this, &received](engine::RefCounted* from) {
            // The handler writes into the same list as the audio listener, which makes the order
            // of the two visible.
            requests.push_back("handler");
            received = from;
        };
        wrapped = clickWithSound(original);
    }
    wrapped(sender.get());
    EXPECT_EQ(requests, Strings({"effect:music/button.wav", "handler"}));
    EXPECT_EQ(received, sender.get());

    requests.clear();
    // The first call left a non-null sender in received, so a null now proves that the handler ran
    // again and was given null.
    wrapped(nullptr);
    EXPECT_EQ(received, nullptr);
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(SoundTest, ClickWithoutHandlerOnlyClicks) {
    // The wrapper has to notice the empty handler and skip it, leaving the click as the sole
    // request.
    clickWithSound(ClickHandler())(nullptr);
    EXPECT_EQ(requests, Strings({"effect:music/button.wav"}));
}

TEST_F(SoundTest, ShowAdmobCallsTheActivityMethodOnceAndReleasesItsReference) {
    int calls = 0;
    JavaBridge::registerStaticMethod(kAppActivityClass, "showAd", "()V", [&calls] { ++calls; });
    // Taken after registration, so the comparison covers just the references showAdmob makes and
    // must release.
    int refs = JavaBridge::getLiveLocalRefCount();
    showAdmob();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(JavaBridge::getLiveLocalRefCount(), refs);
}

TEST_F(SoundTest, ShowAdmobWithoutTheMethodDoesNothing) {
    int calls = 0;
    // Same name under another class or signature is not the activity's method.
    JavaBridge::registerStaticMethod("org/other/Activity", "showAd", "()V", [&calls] { ++calls; });
    JavaBridge::registerStaticMethod(kAppActivityClass, "showAd", "(I)V", [&calls] { ++calls; });
    int refs = JavaBridge::getLiveLocalRefCount();
    showAdmob();
    // The first call met methods that differ in class or signature; with the table emptied, the
    // second finds nothing registered at all.
    JavaBridge::unregisterAll();
    showAdmob();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(JavaBridge::getLiveLocalRefCount(), refs);
}

// -- Real output through SDL's disk driver ----------------------------------------------------

TEST_F(SoundTest, ShippedButtonSoundIsHeardOnlyWithMusicOn) {
    // The shipped sound is played from the project's content, while the temporary folder still
    // receives the recorded output.
    engine::Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    // The round with music on shows that the recording can pick up the click, which gives the
    // silence of the second round its meaning.
    for (bool musicOn : {true, false}) {
        GameData::resetInstance();
        if (!musicOn)
            turnMusicOff();
        std::string file = content.path() + "out.raw";
        // Replaces the dummy driver chosen in SetUp; both variables must be in place before init
        // opens the device.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        ASSERT_TRUE(AudioEngine::getInstance()->init());

        clickWithSound([](engine::RefCounted*) {})(nullptr);
        // Leaves the audio thread time to write some output; the shutdown then closes the file
        // before it is read.
        SDL_Delay(250);
        AudioEngine::getInstance()->shutdown();

        testing_support::StereoPeak peak = testing_support::peakOf(content.read("out.raw"));
        // Required in both rounds: silence has to be recorded as zero samples, not inferred from
        // an empty file.
        EXPECT_GT(peak.frames, 0u);
        if (musicOn) {
            EXPECT_GT(peak.left, 1000);
        } else {
            EXPECT_EQ(peak.left, 0);
            EXPECT_EQ(peak.right, 0);
        }
        std::remove(file.c_str());
    }
}

// Every sound the game names is shipped and decodes: the menu track, one track per package, the
// button, merge and star sounds.
TEST_F(SoundTest, EveryShippedSoundPlays) {
    engine::Files::getInstance()->setContentRoot(JIGSAW_CONTENT_DIR);
    // Dropped after the content root has changed, so that the catalogue is read from the shipped
    // content.
    PackageDataManager::resetInstance();
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    std::vector<std::string> tracks = {"music/gamebg.mp3"};
    for (int level = 0; level < 3; ++level) {
        for (int index = 0; index < catalogue->getPackageCount(level); ++index) {
            // A track is found by its package's name: a package called Meadow needs
            // music/Meadow.mp3.
            tracks.push_back("music/" + catalogue->getPackage(level, index).name + ".mp3");
        }
    }
    std::vector<std::string> effects = {"music/button.wav", "music/split.wav"};
    for (int stars = 1; stars <= 3; ++stars) effects.push_back(catalogue->getMusic(stars));
    // The menu track alone makes one entry, so an empty catalogue fails here and cannot pass
    // unnoticed.
    ASSERT_GT(tracks.size(), 1u);

    std::vector<std::string> warnings;
    engine::setLogHook(
        [&warnings](engine::LogLevel level, const std::string& tag, const std::string& text) {
            if (level >= engine::LogLevel::Warning && tag == "audio")
                warnings.push_back(text);
        });
    AudioEngine* audio = AudioEngine::getInstance();
    ASSERT_TRUE(audio->init());
    for (const std::string& track : tracks) {
        // Goes straight to the engine, past playMusic and its music switch, since the files are
        // what is tested.
        audio->playBackgroundMusic(track, true);
        EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << track;
    }
    for (const std::string& effect : effects) {
        // An id of 0 counts as an effect that did not start.
        EXPECT_NE(audio->playEffect(effect), 0u) << effect;
    }
    // The hook holds a reference to the local list, so it is removed before the list goes out of
    // scope.
    engine::setLogHook(nullptr);
    PackageDataManager::resetInstance();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace

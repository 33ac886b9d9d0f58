/*
 * Drives the one shared AudioEngine and checks it from outside: the requests handed to its
 * listener, the warnings it logs, the ids it returns and whether music is playing. Cases about
 * behaviour run on SDL's dummy driver, while those at the end write the mix to a file and measure
 * its peaks. The order inside a case matters: the driver variable is set first, then a play or
 * init() opens the device, then real time passes, and the output file is read only after
 * shutdown(). The shutdown in TearDown closes the output, so the next case can open it on another
 * driver.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "tests/engine/audio/AudioFixtures.h"
#include "tests/support/TempDir.h"

using engine::AudioEngine;
using engine::AudioOutput;
using engine::AudioRequest;
using testing_support::makeToneWav;
using testing_support::peakOf;

namespace {

// Each case starts with a closed output, a content folder of its own holding two tones, and a
// record of requests and warnings; the environment picks the driver before the first use.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The content root belongs to a singleton, so the old value is kept here and put back in
        // TearDown; otherwise later tests would look for files in this test's folder.
        previousRoot = engine::Files::getInstance()->getContentRoot();
        engine::Files::getInstance()->setContentRoot(content.path());
        // Half a second is long enough to be still sounding when a test measures it, while the 50
        // ms blip is over well within a 400 ms wait.
        content.write("music/tone.wav", makeToneWav(0.5));
        content.write("music/blip.wav", makeToneWav(0.05, 880.0));
        audio()->setRequestListener([this](const AudioRequest& r) { requests.push_back(r); });
        engine::setLogHook(
            [this](engine::LogLevel level, const std::string& tag, const std::string& text) {
                // Messages below Warning or under another tag are dropped, so the exact warning
                // counts in the tests are not upset by unrelated log lines.
                if (level >= engine::LogLevel::Warning && tag == "audio")
                    warnings.push_back(text);
            });
    }

    void TearDown() override {
        // The engine outlives the fixture, and both the listener and the log hook capture this.
        // They have to be removed before the fixture is destroyed, or a later call would write
        // into dead vectors.
        audio()->shutdown();
        audio()->setRequestListener(nullptr);
        engine::setLogHook(nullptr);
        engine::Files::getInstance()->setContentRoot(previousRoot);
    }

    static AudioEngine* audio() { return AudioEngine::getInstance(); }

    // Routes the mixed output to a file of this test's folder.
    std::string useDiskDriver() {
        std::string file = content.path() + "out.raw";
        // The final 1 overwrites a value left by an earlier case. The environment lasts for the
        // whole process, so each test sets the driver it needs instead of relying on a default.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        return file;
    }

    // Members are destroyed after TearDown has run, so this folder still exists while shutdown()
    // closes a device that may be writing into it.
    testing_support::TempDir content;
    std::string previousRoot;
    std::vector<AudioRequest> requests;
    std::vector<std::string> warnings;
};

// Five calls must give five records in the order they were made. The effect's pitch, pan and gain
// all differ from one another, so two swapped arguments would show up.
TEST_F(AudioEngineTest, ListenerSeesEveryRequestAsAsked) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio()->playBackgroundMusic("music/tone.wav", false);
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->stopBackgroundMusic();
    audio()->playEffect("music/blip.wav", true, 1.5f, -0.25f, 0.5f);

    using Kind = AudioRequest::Kind;
    // The size is asserted, not just expected, because the lines below index the vector and must
    // not run on a shorter one.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].kind, Kind::PlayMusic);
    EXPECT_EQ(requests[0].path, "music/tone.wav");
    EXPECT_FALSE(requests[0].loop);
    EXPECT_EQ(requests[1].kind, Kind::PauseMusic);
    EXPECT_EQ(requests[2].kind, Kind::ResumeMusic);
    EXPECT_EQ(requests[3].kind, Kind::StopMusic);
    EXPECT_EQ(requests[4].kind, Kind::PlayEffect);
    EXPECT_EQ(requests[4].path, "music/blip.wav");
    EXPECT_TRUE(requests[4].loop);
    EXPECT_FLOAT_EQ(requests[4].pitch, 1.5f);
    EXPECT_FLOAT_EQ(requests[4].pan, -0.25f);
    EXPECT_FLOAT_EQ(requests[4].gain, 0.5f);
}

TEST_F(AudioEngineTest, UnusableDeviceFallsBackToTheDummyDriverWithOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // An unknown driver name does not make init() fail: it reports success with the Dummy output,
    // and the warning is the only sign that nothing will be heard.
    EXPECT_TRUE(audio()->init());
    EXPECT_EQ(audio()->getOutput(), AudioOutput::Dummy);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("the game runs silent"), std::string::npos) << warnings[0];

    // Everything keeps working on the fallback, and the line is not repeated.
    EXPECT_NE(audio()->playEffect("music/blip.wav"), 0u);
    audio()->playBackgroundMusic("music/tone.wav");
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(warnings.size(), 1u);
}

// The device is opened lazily, by init() or a first play. Stop, pause and resume on a closed
// engine must leave it closed.
TEST_F(AudioEngineTest, CallsBeforeAnyPlayDoNotOpenTheDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio()->stopBackgroundMusic();
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->stopAllEffects();
    EXPECT_EQ(audio()->getOutput(), AudioOutput::Closed);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // Four calls were made but three are recorded: stop, pause and resume of the music.
    // stopAllEffects() does not reach the listener.
    EXPECT_EQ(requests.size(), 3u);
}

TEST_F(AudioEngineTest, MusicPausesResumesAndStopsKeepingItsData) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Looping keeps the half-second track from ending by itself, so each change of the playing
    // state below comes from a call.
    audio()->playBackgroundMusic("music/tone.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->pauseBackgroundMusic();
    // A paused track counts as not playing, the same answer as for a stopped one; only the effect
    // of a later resume tells the two apart.
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->stopBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // Resuming a stopped track does not bring it back.
    audio()->resumeBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    // The stopped track plays again from memory: its file is no longer needed.
    std::remove((content.path() + "music/tone.wav").c_str());
    audio()->playBackgroundMusic("music/tone.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_TRUE(warnings.empty());

    // A new play while paused is heard at once.
    audio()->pauseBackgroundMusic();
    audio()->playBackgroundMusic("music/blip.wav", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, TrackPlayedOnceEndsAndLoopedTrackGoesOn) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio()->playBackgroundMusic("music/blip.wav", false);
    // The wait is eight times the 50 ms blip, which leaves room for buffering, so a track played
    // once has surely ended and a looped one has started over several times.
    SDL_Delay(400);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->playBackgroundMusic("music/blip.wav", true);
    SDL_Delay(400);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, EffectsLoadOnFirstPlayAndStayCached) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsigned first = audio()->playEffect("music/blip.wav");
    EXPECT_NE(first, 0u);
    // With the file gone, the second play can only succeed from the sound kept in memory. The ids
    // must still differ, because an id names one playing instance, not the sound.
    std::remove((content.path() + "music/blip.wav").c_str());
    unsigned second = audio()->playEffect("music/blip.wav");
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AudioEngineTest, AnEffectAskedAtAnotherPitchPlaysAsRecordedAndIsSaidOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Pitch 1.0 is the recorded pitch, so it passes without a warning.
    EXPECT_NE(audio()->playEffect("music/blip.wav", false, 1.0f), 0u);
    EXPECT_TRUE(warnings.empty());
    // Three other pitches follow, and each play still returns an id. Only the first, 1.5, is named
    // in the log; 0.5 and 2.0 add nothing because the sound has already been reported.
    for (float pitch : {1.5f, 0.5f, 2.0f})
        EXPECT_NE(audio()->playEffect("music/blip.wav", false, pitch), 0u) << pitch;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("music/blip.wav at pitch 1.5"), std::string::npos) << warnings[0];
}

// A MIDI file (here one of one empty track) is a format the game never plays: the mixer's MIDI
// synthesisers are never loaded, so it is refused like any other bad file.
const char kMidiFile[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0";

TEST_F(AudioEngineTest, BadSoundFilesPlayNothingAndAreReportedOnce) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    content.write("music/garbage.wav", "RIFF not really a wave file");
    // The explicit length keeps the zero bytes inside the file, where a plain C string would stop
    // at the first one; the minus one leaves out the literal's own terminator.
    content.write("music/tune.mid", std::string(kMidiFile, sizeof kMidiFile - 1));
    // 244 bytes of a good sound whose header claims a data chunk of 4 GB: refused before the
    // decoder would reserve it.
    std::string huge = testing_support::makeToneWav(0.1).substr(0, 244);
    // Offset 40 is the size field of the data chunk in the 44-byte header. The bytes f0 ff ff ff,
    // low byte first, read as 4294967280, while 244 - 44 = 200 bytes really follow.
    huge.replace(40, 4, std::string("\xf0\xff\xff\xff", 4));
    content.write("music/huge.wav", huge);
    struct Case {
        const char* name;
        bool music;
    };
    // Garbage, MIDI and huge files appear both as effect and as music, and each use expects its
    // own warning. A report made for one use therefore must not silence the other.
    const Case cases[] = {
        {"music/missing.wav", false}, {"music/garbage.wav", false}, {"../outside.wav", false},
        {"music/tune.mid", false},    {"music/missing.mp3", true},  {"music/garbage.wav", true},
        {"music/tune.mid", true},     {"music/huge.wav", false},    {"music/huge.wav", true},
    };
    for (const Case& c : cases) {
        // Clearing per case makes the count below cover exactly one name and one use: three
        // attempts, one line.
        warnings.clear();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (c.music) {
                audio()->playBackgroundMusic(c.name);
                EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << c.name;
            } else {
                EXPECT_EQ(audio()->playEffect(c.name), 0u) << c.name;
            }
        }
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_NE(warnings[0].find(c.name), std::string::npos) << warnings[0];
        if (std::string(c.name) == "music/huge.wav") {
            EXPECT_NE(warnings[0].find("\"data\" chunk claims 4294967280 bytes where the file "
                                       "holds 200"),
                      std::string::npos)
                << warnings[0];
        }
    }
    // A good file still plays after the bad ones.
    EXPECT_NE(audio()->playEffect("music/blip.wav"), 0u);
    // The decoders the mixer offers: the game's, and no MIDI one.
    std::string decoders;
    // The names are joined into one string with spaces, so a single search covers the list.
    // Looking for MIDI also catches any longer name that contains it.
    for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i)
        decoders += std::string(Mix_GetMusicDecoder(i)) + " ";
    EXPECT_NE(decoders.find("OGG"), std::string::npos) << decoders;
    EXPECT_NE(decoders.find("MP3"), std::string::npos) << decoders;
    for (const char* midi : {"MIDI", "FLUIDSYNTH", "TIMIDITY", "NATIVEMIDI"})
        EXPECT_EQ(decoders.find(midi), std::string::npos) << decoders;
}

TEST_F(AudioEngineTest, EffectsTakeFreeChannelsUntilNoneIsLeft) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<unsigned> ids;
    // The limit of 40 only keeps the loop finite. Looped effects never free their channel by
    // themselves, so sooner or later playEffect() returns 0 for want of a free one.
    for (int i = 0; i < 40; ++i) {
        unsigned id = audio()->playEffect("music/tone.wav", true);
        if (id == 0)
            break;
        ids.push_back(id);
    }
    ASSERT_GE(ids.size(), 8u);
    // Fewer than 40 ids proves that the loop ended on a refused play and not on its own limit.
    ASSERT_LT(ids.size(), 40u);
    for (unsigned id : ids) EXPECT_TRUE(audio()->isEffectPlaying(id));
    audio()->stopAllEffects();
    for (unsigned id : ids) EXPECT_FALSE(audio()->isEffectPlaying(id));
    // A play that works again shows that stopAllEffects() gave the channels back.
    EXPECT_NE(audio()->playEffect("music/blip.wav"), 0u);
}

// -- Real output through SDL's disk driver ----------------------------------------------------

TEST_F(AudioEngineTest, PlayedEffectIsHeardInTheOutput) {
    std::string file = useDiskDriver();
    ASSERT_NE(audio()->playEffect("music/tone.wav"), 0u);
    // The device consumes sound in real time, so the test has to wait for some of the tone to be
    // written.
    SDL_Delay(300);
    // Closing the device first makes sure the output file is complete before it is read.
    audio()->shutdown();
    auto peak = peakOf(content.read("out.raw"));
    EXPECT_GT(peak.frames, 0u);
    // The tone's amplitude of 0.5 gives samples up to about 16383, so 3000 leaves ample room for
    // mixing and still rules out silence. The mono sound must reach both sides.
    EXPECT_GT(peak.left, 3000);
    EXPECT_GT(peak.right, 3000);
}

TEST_F(AudioEngineTest, PlayedMusicIsHeardInTheOutput) {
    useDiskDriver();
    audio()->playBackgroundMusic("music/tone.wav", true);
    SDL_Delay(300);
    audio()->shutdown();
    EXPECT_GT(peakOf(content.read("out.raw")).left, 3000);
}

// A damaged MP3 is named in one line that says what failed; the mixer's own message, which may
// name another decoder it tried, comes only as what the decoder said. The shipped MP3 track
// still decodes and is heard.
TEST_F(AudioEngineTest, DamagedMp3IsReportedByNameAndTheShippedTrackPlays) {
    // A fixed seed gives the same 4096 bytes on every run, so the decoder's verdict cannot change
    // between runs.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& byte : noise) byte = static_cast<char>(random() & 0xff);
    content.write("music/damaged.mp3", noise);
    std::filesystem::copy_file(std::string(JIGSAW_CONTENT_DIR) + "/music/gamebg.mp3",
                               content.path() + "music/gamebg.mp3");
    const std::string output = useDiskDriver();

    audio()->playBackgroundMusic("music/damaged.mp3", true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    ASSERT_EQ(warnings.size(), 1u);
    // This reference points into warnings and is valid only until the clear() below.
    const std::string& line = warnings[0];
    // Position 0 means that the line starts with the file's name, not merely that it contains it.
    EXPECT_EQ(line.find("music/damaged.mp3 could not be decoded as music"), 0u) << line;
    EXPECT_NE(line.find("(decoder said: "), std::string::npos) << line;

    warnings.clear();
    audio()->playBackgroundMusic("music/gamebg.mp3", true);
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    SDL_Delay(1500);
    audio()->shutdown();
    EXPECT_TRUE(warnings.empty());
    EXPECT_GT(peakOf(content.read("out.raw")).left, 1000);
}

TEST_F(AudioEngineTest, OutputStaysSilentWhenNothingIsPlayed) {
    useDiskDriver();
    ASSERT_TRUE(audio()->init());
    SDL_Delay(300);
    audio()->shutdown();
    auto peak = peakOf(content.read("out.raw"));
    // Zero peaks alone would also come from an empty file; the frame count proves that silence was
    // really written.
    EXPECT_GT(peak.frames, 0u);
    EXPECT_EQ(peak.left, 0);
    EXPECT_EQ(peak.right, 0);
}

TEST_F(AudioEngineTest, PanAndGainShapeTheOutput) {
    struct Case {
        float pan;
        float gain;
        bool leftHeard;
        bool rightHeard;
    };
    // Full left, full right, and centred with no gain. The last case must be silent on both sides
    // although its pan favours neither.
    const Case cases[] = {
        {-1.0f, 1.0f, true, false},
        {1.0f, 1.0f, false, true},
        {0.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        // Each round reopens the engine, which the previous round shut down, so the peak measured
        // belongs to this case alone.
        std::string file = useDiskDriver();
        ASSERT_NE(audio()->playEffect("music/tone.wav", false, 1.0f, c.pan, c.gain), 0u);
        SDL_Delay(250);
        audio()->shutdown();
        auto peak = peakOf(content.read("out.raw"));
        // Removing the file keeps a round that writes nothing from being judged by the previous
        // round's output.
        std::remove(file.c_str());
        EXPECT_EQ(peak.left > 1000, c.leftHeard) << "pan " << c.pan << " gain " << c.gain;
        EXPECT_EQ(peak.right > 1000, c.rightHeard) << "pan " << c.pan << " gain " << c.gain;
    }
}

}  // namespace

#pragma once
// The engine's sound: one background music track and any number of fire-and-forget effects,
// mixed by SDL2_mixer. Files are read through Files (content names or absolute paths) on first
// play and stay cached until `shutdown`. The device is opened on first use; when no sound card is
// there the engine falls back to SDL's "dummy" driver, or runs silent, and every call keeps
// working.

#include <SDL_mixer.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

// What the game asked of the audio engine; seen by the request listener before it is carried out.
struct AudioRequest {
    enum class Kind { PlayMusic, StopMusic, PauseMusic, ResumeMusic, PlayEffect };

    Kind kind = Kind::PlayEffect;
    std::string path;  // empty for the music stop, pause and resume requests
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
};

// Which output the engine ended up with.
enum class AudioOutput { Closed, Device, Dummy, Silent };

// The one audio engine of the process (a singleton, reached through `getInstance`).
class AudioEngine {
public:
    using RequestListener = std::function<void(const AudioRequest&)>;

    static AudioEngine* getInstance();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Opens the output if it is not open yet: the default device, else SDL's dummy driver, else
    // none (silent). Writes one log line when it has to fall back. True when sound is mixed.
    bool init();
    // Stops everything, frees the cached files and closes the output; the next call reopens it.
    // After `leaveOpenAtExit` the output is not closed any more.
    void shutdown();
    // For the end of the process: from now on the output is left for the process's end to close,
    // so that the exit does not wait for the mixer's thread to drain two buffers of silence.
    // Nothing the game keeps goes through the output, so nothing is lost by not closing it.
    void leaveOpenAtExit() { leftOpenAtExit = true; }
    AudioOutput getOutput() const { return output; }

    // Plays `path` as the music track from its start, looped or once, replacing the track that
    // is playing. The file stays loaded after the track stops.
    void playBackgroundMusic(const std::string& path, bool loop = true);
    // Stops the track; its data stays loaded so that playing it again needs no read.
    void stopBackgroundMusic();
    // Pauses and resumes the track where it is; effects are not affected.
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Whether the track is being heard now (false while paused, stopped, finished or silent).
    bool isBackgroundMusicPlaying() const;

    // Plays `path` once (or looped until `stopAllEffects`) on a free channel and returns its
    // effect id, or 0 when nothing could be played (silent output, unreadable file, no channel).
    // `pan` runs from -1 (left) through 0 (centre) to +1 (right); `gain` from 0 to 1 (more is
    // clamped to 1: the mixer cannot amplify). SDL2_mixer has no pitch shifting and the game
    // asks for none: `pitch` 1.0 plays the sound as recorded; any other value plays it unchanged
    // too, and the first such call (until `shutdown`) writes one log line saying so.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    // Whether the effect with this id is still sounding.
    bool isEffectPlaying(unsigned effectId) const;
    // Stops every effect (the music track is not touched).
    void stopAllEffects();

    // Installs a hook that sees every request (an empty function removes it). Tests use it.
    void setRequestListener(RequestListener listener);

private:
    struct MusicDeleter {
        void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
    };
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
    };
    // The music track and the bytes it streams from (the decoder reads them while playing).
    struct MusicTrack {
        std::string path;
        std::vector<uint8_t> data;
        std::unique_ptr<Mix_Music, MusicDeleter> music;
    };

    AudioEngine() = default;
    ~AudioEngine();

    void notify(const AudioRequest& request) const;
    bool ensureOpen();
    // Opens a real sound device; false with `cause` set when there is none.
    bool openDevice(std::string& cause);
    bool openMixer();
    Mix_Chunk* effectFor(const std::string& path);
    bool loadTrack(const std::string& path);
    int freeChannel() const;

    AudioOutput output = AudioOutput::Closed;
    RequestListener listener;
    MusicTrack track;
    // Loaded effects by name; a name that could not be loaded maps to null so that it is
    // reported once and not read again.
    std::map<std::string, std::unique_ptr<Mix_Chunk, ChunkDeleter>> effects;
    // Music files that could not be loaded, reported once each.
    std::set<std::string> badTracks;
    // The effect id that last started on each mixer channel.
    std::vector<unsigned> channelEffect;
    unsigned nextEffectId = 1;
    bool subsystemStarted = false;
    // Whether a pitch other than 1 was asked for and said to be ignored.
    bool pitchNoted = false;
    bool mixerInitialised = false;
    bool leftOpenAtExit = false;
};

}  // namespace engine

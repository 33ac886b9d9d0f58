#include "engine/audio/AudioEngine.h"

#include <cstring>

#include <SDL.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Files.h"

namespace engine {
namespace {

// What is wrong with the chunk sizes of a RIFF/WAVE file, checked before the decoder sees it
// (a header that claims gigabytes of sound in a file of a few hundred bytes would have the
// decoder reserve them); empty for a sound file of any other kind or a sound one.
std::string wavHeaderProblem(const std::vector<uint8_t>& data) {
    auto read32 = [&data](size_t at) {
        return static_cast<uint64_t>(data[at]) | static_cast<uint64_t>(data[at + 1]) << 8 |
               static_cast<uint64_t>(data[at + 2]) << 16 |
               static_cast<uint64_t>(data[at + 3]) << 24;
    };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 ||
        std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
        return {};
    }
    for (size_t at = 12; at + 8 <= data.size();) {
        const uint64_t size = read32(at + 4);
        const uint64_t left = data.size() - at - 8;
        if (size > left) {
            return "its \"" + std::string(reinterpret_cast<const char*>(&data[at]), 4) +
                   "\" chunk claims " + std::to_string(size) + " bytes where the file holds " +
                   std::to_string(left);
        }
        at += 8 + static_cast<size_t>(size) + (size & 1);  // chunks are padded to even sizes
    }
    return {};
}

constexpr int kSampleRate = 44100;
constexpr int kOutputChannels = 2;
// Samples a buffer holds: 11.6 ms at 44.1 kHz, short enough for effects to sound with their
// touch and for the mixer's thread to end quickly, long enough not to run dry on a busy machine.
constexpr int kChunkSize = 512;
// Enough for a burst of button, merge and star sounds on top of each other.
constexpr int kMixChannels = 16;

// A finite value clamped to [low, high]; anything else becomes `fallback`.
float clampOr(float value, float low, float high, float fallback) {
    if (!std::isfinite(value))
        return fallback;
    return std::clamp(value, low, high);
}

// Whether the machine has a playback device ALSA could open (/dev/snd/pcmC<card>D<device>p).
bool hasSoundCard() {
    DIR* folder = opendir("/dev/snd");
    if (!folder)
        return false;
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p' &&
            access(("/dev/snd/" + name).c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

// Whether a sound server of sndio could be there (its socket folder, or a device named for it).
bool maySndioServe() {
    const char* device = std::getenv("AUDIODEVICE");
    return (device && *device) || access("/tmp/sndio", F_OK) == 0;
}

// SDL's output drivers in its own order, without the ones that make no sound and without the
// ones that would reach ALSA on a machine without a card (sndio plays through ALSA when no
// sndio server runs).
std::vector<std::string> soundDrivers() {
    std::vector<std::string> drivers;
    const bool card = hasSoundCard();
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const std::string name = SDL_GetAudioDriver(i);
        if (name == "dummy" || name == "disk" || (name == "alsa" && !card) ||
            (name == "sndio" && !card && !maySndioServe()))
            continue;
        drivers.push_back(name);
    }
    return drivers;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine instance;
    return &instance;
}

AudioEngine::~AudioEngine() {
    // At process exit SDL may already be shut down; then the mixer is gone with it.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0)
        subsystemStarted = false;
    shutdown();
}

// ---------------------------------------------------------------------------------------------
// Output

bool AudioEngine::init() {
    return ensureOpen();
}

bool AudioEngine::ensureOpen() {
    if (output != AudioOutput::Closed)
        return output != AudioOutput::Silent;

    std::string cause;
    if (openDevice(cause)) {
        output = AudioOutput::Device;
        const char* driver = SDL_GetCurrentAudioDriver();
        ENGINE_LOG_DEBUG("audio", "output open on the %s driver", driver ? driver : "?");
        return true;
    }

    // No usable sound card (CI machines, containers): the dummy driver still runs the mixer, so
    // timing and "is playing" behave as on a real device.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    bool dummy = openMixer();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    output = dummy ? AudioOutput::Dummy : AudioOutput::Silent;
    ENGINE_LOG_WARN("audio", "no sound device (%s); the game runs silent", cause.c_str());
    return dummy;
}

bool AudioEngine::openDevice(std::string& cause) {
    // A driver the user chose is the only one tried.
    const char* chosen = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    if (chosen && *chosen) {
        if (openMixer())
            return true;
        cause = SDL_GetError();
        return false;
    }
    // SDL keeps the first driver that starts even when it cannot open a device there, and the
    // ALSA library prints errors of its own for a card that is missing: so the drivers are tried
    // one by one, in SDL's order, and ALSA only on a machine that has a sound card.
    std::string tried;
    for (const std::string& driver : soundDrivers()) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
        const bool opened = openMixer();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (opened)
            return true;
        tried += (tried.empty() ? "" : ", ") + driver;
    }
    cause = tried.empty() ? "no sound card" : "no sound card; tried " + tried;
    return false;
}

bool AudioEngine::openMixer() {
    // The game plays WAV, Ogg and MP3 only. The mixer's MIDI synthesisers are never loaded: a
    // file that looks like MIDI is refused like any other bad file, and none of their start-up
    // work (sound font searches, synthesiser state) is done.
    for (const char* midi : {"SDL_MIXER_DISABLE_FLUIDSYNTH", "SDL_MIXER_DISABLE_TIMIDITY",
                             "SDL_MIXER_DISABLE_NATIVEMIDI"})
        SDL_SetHintWithPriority(midi, "1", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSize) != 0) {
        std::string cause = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", cause.c_str());
        return false;
    }
    subsystemStarted = true;
    // Decoders a missing library cannot offer are simply not available; loading says so.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    mixerInitialised = true;
    Mix_AllocateChannels(kMixChannels);
    channelEffect.assign(kMixChannels, 0);
    return true;
}

void AudioEngine::shutdown() {
    if (subsystemStarted) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    // The cached data must go before the mixer closes: freeing locks the device.
    effects.clear();
    track.music.reset();
    track.data.clear();
    track.path.clear();
    badTracks.clear();
    channelEffect.clear();
    pitchNoted = false;
    if (subsystemStarted && leftOpenAtExit) {
        // Silent from here on; the process's end closes the device.
        SDL_PauseAudio(1);
        return;
    }
    if (subsystemStarted) {
        Mix_CloseAudio();
        if (mixerInitialised)
            Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    subsystemStarted = false;
    mixerInitialised = false;
    output = AudioOutput::Closed;
}

void AudioEngine::setRequestListener(RequestListener hook) {
    listener = std::move(hook);
}

void AudioEngine::notify(const AudioRequest& request) const {
    if (listener)
        listener(request);
}

// ---------------------------------------------------------------------------------------------
// Music track

bool AudioEngine::loadTrack(const std::string& path) {
    if (track.music && track.path == path)
        return true;
    if (badTracks.count(path))
        return false;

    // The old track goes first: Mix_FreeMusic halts it if it is still playing.
    track.music.reset();
    track.data.clear();
    track.path.clear();

    std::optional<std::vector<uint8_t>> data = Files::getInstance()->readBytes(path);
    if (!data || data->empty()) {
        ENGINE_LOG_WARN("audio", "cannot read music %s; not played", path.c_str());
        badTracks.insert(path);
        return false;
    }
    if (const std::string problem = wavHeaderProblem(*data); !problem.empty()) {
        ENGINE_LOG_WARN("audio", "music %s is damaged: %s; not played", path.c_str(),
                        problem.c_str());
        badTracks.insert(path);
        return false;
    }
    track.data = std::move(*data);
    SDL_RWops* source = SDL_RWFromConstMem(track.data.data(), static_cast<int>(track.data.size()));
    Mix_Music* music = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
    if (!music) {
        // The mixer tries its decoders in turn, so its message may name one that has nothing to
        // do with the file: it is passed on only as what the last decoder said.
        ENGINE_LOG_WARN("audio", "%s could not be decoded as music; not played (decoder said: %s)",
                        path.c_str(), Mix_GetError());
        track.data.clear();
        badTracks.insert(path);
        return false;
    }
    track.music.reset(music);
    track.path = path;
    return true;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    AudioRequest request;
    request.kind = AudioRequest::Kind::PlayMusic;
    request.path = path;
    request.loop = loop;
    notify(request);

    if (!ensureOpen() || !loadTrack(path))
        return;
    // -1 repeats for ever; 0 plays the track once.
    if (Mix_PlayMusic(track.music.get(), loop ? -1 : 0) != 0) {
        ENGINE_LOG_WARN("audio", "cannot play music %s (%s)", path.c_str(), Mix_GetError());
    }
}

void AudioEngine::stopBackgroundMusic() {
    AudioRequest request;
    request.kind = AudioRequest::Kind::StopMusic;
    notify(request);
    if (subsystemStarted)
        Mix_HaltMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    AudioRequest request;
    request.kind = AudioRequest::Kind::PauseMusic;
    notify(request);
    if (subsystemStarted)
        Mix_PauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    AudioRequest request;
    request.kind = AudioRequest::Kind::ResumeMusic;
    notify(request);
    if (subsystemStarted)
        Mix_ResumeMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    if (!subsystemStarted || !track.music)
        return false;
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

// ---------------------------------------------------------------------------------------------
// Effects

Mix_Chunk* AudioEngine::effectFor(const std::string& path) {
    auto found = effects.find(path);
    if (found != effects.end())
        return found->second.get();

    Mix_Chunk* chunk = nullptr;
    std::optional<std::vector<uint8_t>> data = Files::getInstance()->readBytes(path);
    const std::string problem = data ? wavHeaderProblem(*data) : std::string();
    if (!data || data->empty()) {
        ENGINE_LOG_WARN("audio", "cannot read sound %s; not played", path.c_str());
    } else if (!problem.empty()) {
        ENGINE_LOG_WARN("audio", "sound %s is damaged: %s; not played", path.c_str(),
                        problem.c_str());
    } else {
        SDL_RWops* source = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
        // Closed here, not by the mixer: it forgets to for a file whose kind it recognises but
        // has no decoder for.
        chunk = source ? Mix_LoadWAV_RW(source, 0) : nullptr;
        if (source)
            SDL_RWclose(source);
        if (!chunk) {
            ENGINE_LOG_WARN("audio", "cannot decode sound %s (%s); not played", path.c_str(),
                            Mix_GetError());
        }
    }
    effects[path].reset(chunk);
    return chunk;
}

int AudioEngine::freeChannel() const {
    int count = static_cast<int>(channelEffect.size());
    for (int channel = 0; channel < count; ++channel) {
        if (Mix_Playing(channel) == 0)
            return channel;
    }
    return -1;
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
    AudioRequest request;
    request.kind = AudioRequest::Kind::PlayEffect;
    request.path = path;
    request.loop = loop;
    request.pitch = pitch;
    request.pan = pan;
    request.gain = gain;
    notify(request);

    if (pitch != 1.0f && !pitchNoted) {
        pitchNoted = true;
        ENGINE_LOG_WARN("audio",
                        "sound %s at pitch %g: effects play at their recorded pitch (said once)",
                        path.c_str(), static_cast<double>(pitch));
    }
    if (!ensureOpen())
        return 0;
    Mix_Chunk* chunk = effectFor(path);
    if (!chunk)
        return 0;
    int channel = freeChannel();
    if (channel < 0) {
        ENGINE_LOG_DEBUG("audio", "all %d channels busy; %s not played", kMixChannels,
                         path.c_str());
        return 0;
    }

    // Volume and panning are set before the channel starts, so not one sample is mixed with
    // the settings of the sound that used the channel before.
    float safeGain = clampOr(gain, 0.0f, 1.0f, 1.0f);
    float safePan = clampOr(pan, -1.0f, 1.0f, 0.0f);
    Mix_Volume(channel, static_cast<int>(std::lround(safeGain * MIX_MAX_VOLUME)));
    float left = safePan <= 0.0f ? 1.0f : 1.0f - safePan;
    float right = safePan >= 0.0f ? 1.0f : 1.0f + safePan;
    // 255/255 removes the panning effect from the channel altogether.
    Mix_SetPanning(channel, static_cast<Uint8>(std::lround(left * 255.0f)),
                   static_cast<Uint8>(std::lround(right * 255.0f)));

    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        ENGINE_LOG_WARN("audio", "cannot play sound %s (%s)", path.c_str(), Mix_GetError());
        return 0;
    }
    unsigned id = nextEffectId++;
    if (nextEffectId == 0)
        nextEffectId = 1;
    channelEffect[static_cast<size_t>(channel)] = id;
    return id;
}

bool AudioEngine::isEffectPlaying(unsigned effectId) const {
    if (effectId == 0 || !subsystemStarted)
        return false;
    for (size_t channel = 0; channel < channelEffect.size(); ++channel) {
        if (channelEffect[channel] == effectId)
            return Mix_Playing(static_cast<int>(channel)) != 0;
    }
    return false;
}

void AudioEngine::stopAllEffects() {
    if (subsystemStarted)
        Mix_HaltChannel(-1);
}

}  // namespace engine

// Synthesises the game's sounds: the button click, the snap of two joining groups, the three
// result jingles (44.1 kHz 16-bit stereo WAV) and the background loops of the menu and of every
// picture package (mono WAV, which tools/make-content.sh encodes to MP3). Loops are rendered into
// a circular buffer, so the notes that ring past the end carry on at the start and the track
// repeats without a click.
//
// Usage: make_sounds [effects-folder] [loops-folder]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// ---------------------------------------------------------------------------------------------
// Sample buffers and WAV output

// A stereo buffer; `loop` makes writes past the end wrap to the start.
struct Buffer {
    std::vector<double> left, right;
    bool loop = false;

    explicit Buffer(double seconds, bool looped = false)
        : left(static_cast<size_t>(seconds * kRate)),
          right(static_cast<size_t>(seconds * kRate)),
          loop(looped) {}

    size_t size() const { return left.size(); }

    void add(long i, double l, double r) {
        const long n = static_cast<long>(size());
        if (loop) {
            i = ((i % n) + n) % n;
        } else if (i < 0 || i >= n) {
            return;
        }
        left[static_cast<size_t>(i)] += l;
        right[static_cast<size_t>(i)] += r;
    }

    // Scales the whole buffer so that its loudest sample sits at `peak`.
    void normalise(double peak) {
        double m = 1e-9;
        for (size_t i = 0; i < size(); ++i) {
            m = std::max({m, std::fabs(left[i]), std::fabs(right[i])});
        }
        const double k = peak / m;
        for (size_t i = 0; i < size(); ++i) {
            left[i] *= k;
            right[i] *= k;
        }
    }

    // Gentle one-pole low-pass to take the edge off the synthesis.
    void soften(double cutoffHz) {
        const double a = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate);
        for (std::vector<double>* ch : {&left, &right}) {
            double state = loop ? (*ch)[size() - 1] : 0.0;
            // Run twice on loops so the filter state at the start matches the end.
            for (int pass = 0; pass < (loop ? 2 : 1); ++pass) {
                for (double& s : *ch) {
                    state += a * (s - state);
                    if (pass == (loop ? 1 : 0))
                        s = state;
                }
            }
        }
    }
};

void putLE(FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xff), f);
}

bool writeWav(const std::string& path, const Buffer& buffer, int channels) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    const uint32_t frames = static_cast<uint32_t>(buffer.size());
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::fputs("RIFF", f);
    putLE(f, 36 + dataBytes, 4);
    std::fputs("WAVEfmt ", f);
    putLE(f, 16, 4);
    putLE(f, 1, 2);  // PCM
    putLE(f, static_cast<uint32_t>(channels), 2);
    putLE(f, kRate, 4);
    putLE(f, kRate * static_cast<uint32_t>(channels) * 2, 4);
    putLE(f, static_cast<uint32_t>(channels) * 2, 2);
    putLE(f, 16, 2);
    std::fputs("data", f);
    putLE(f, dataBytes, 4);
    auto toPcm = [](double s) {
        return static_cast<uint32_t>(
                   static_cast<int16_t>(std::lround(std::clamp(s, -1.0, 1.0) * 32767))) &
               0xffff;
    };
    for (uint32_t i = 0; i < frames; ++i) {
        if (channels == 1) {
            putLE(f, toPcm(0.5 * (buffer.left[i] + buffer.right[i])), 2);
        } else {
            putLE(f, toPcm(buffer.left[i]), 2);
            putLE(f, toPcm(buffer.right[i]), 2);
        }
    }
    const bool ok = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make_sounds: cannot finish %s\n", path.c_str());
        return false;
    }
    std::printf("make_sounds: wrote %s (%.2f s, %d channel%s)\n", path.c_str(),
                static_cast<double>(frames) / kRate, channels, channels == 1 ? "" : "s");
    return true;
}

// ---------------------------------------------------------------------------------------------
// Instruments. Each adds one note at `start` seconds; `pan` runs from -1 (left) to 1 (right).

double midiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

void place(Buffer& b, long i, double v, double pan) {
    const double angle = (pan + 1.0) * kPi / 4.0;
    b.add(i, v * std::cos(angle), v * std::sin(angle));
}

// Soft bell: a few partials with their own decays and a short attack.
void bell(Buffer& b, double start, double note, double gain, double decay, double pan = 0.0) {
    const double f = midiHz(note);
    const double partials[][3] = {
        {1.0, 1.0, 1.0}, {2.0, 0.35, 0.6}, {3.01, 0.15, 0.4}, {4.2, 0.07, 0.25}};
    const long n = static_cast<long>((decay * 5.0 + 0.01) * kRate);
    const long s0 = static_cast<long>(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.004);
        double v = 0;
        for (const auto& p : partials) {
            v += p[1] * std::sin(kTwoPi * f * p[0] * t) * std::exp(-t / (decay * p[2]));
        }
        place(b, s0 + i, gain * attack * v, pan);
    }
}

// Plucked string (Karplus-Strong): warm and short.
void pluck(Buffer& b, double start, double note, double gain, double length, uint32_t seed,
           double pan = 0.0) {
    const double f = midiHz(note);
    const int period = std::max(2, static_cast<int>(std::lround(kRate / f)));
    std::vector<double> line(static_cast<size_t>(period));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (double& s : line) s = u(rng);
    const long n = static_cast<long>(length * kRate);
    const long s0 = static_cast<long>(start * kRate);
    double previous = 0;
    for (long i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i % period);
        const double next = line[(k + 1) % line.size()];
        const double out = line[k];
        line[k] = 0.996 * 0.5 * (out + next);
        // Fade the last 50 ms so the note never stops on a step.
        const double t = static_cast<double>(i) / kRate;
        const double tail = std::min(1.0, (length - t) / 0.05);
        const double smooth = 0.5 * (out + previous);
        previous = out;
        place(b, s0 + i, gain * smooth * tail, pan);
    }
}

// Breathy flute: sine with a slow attack, vibrato and a touch of second harmonic.
void flute(Buffer& b, double start, double note, double gain, double length, double pan = 0.0) {
    const double f = midiHz(note);
    const long n = static_cast<long>((length + 0.25) * kRate);
    const long s0 = static_cast<long>(start * kRate);
    double phase = 0;
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env =
            std::min(1.0, t / 0.06) * (t < length ? 1.0 : std::exp(-(t - length) / 0.07));
        const double vib = 1.0 + 0.004 * std::sin(kTwoPi * 5.0 * t) * std::min(1.0, t / 0.3);
        phase += kTwoPi * f * vib / kRate;
        const double v = std::sin(phase) + 0.18 * std::sin(2 * phase) + 0.05 * std::sin(3 * phase);
        place(b, s0 + i, gain * env * v, pan);
    }
}

// Marimba: fundamental plus the fourth partial, both dying quickly.
void marimba(Buffer& b, double start, double note, double gain, double pan = 0.0) {
    const double f = midiHz(note);
    const long n = static_cast<long>(1.2 * kRate);
    const long s0 = static_cast<long>(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.002);
        const double v = std::sin(kTwoPi * f * t) * std::exp(-t / 0.28) +
                         0.25 * std::sin(kTwoPi * f * 3.93 * t) * std::exp(-t / 0.05);
        place(b, s0 + i, gain * attack * v, pan);
    }
}

// Warm pad: detuned sines with slow swells, held for `length` seconds.
void pad(Buffer& b, double start, double note, double gain, double length, double pan = 0.0) {
    const double f = midiHz(note);
    const double release = 0.6;
    const long n = static_cast<long>((length + release * 4) * kRate);
    const long s0 = static_cast<long>(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env =
            std::min(1.0, t / 0.35) * (t < length ? 1.0 : std::exp(-(t - length) / release));
        const double v = std::sin(kTwoPi * f * 0.997 * t) + std::sin(kTwoPi * f * 1.003 * t) +
                         0.3 * std::sin(kTwoPi * f * 2.0 * t);
        place(b, s0 + i, gain * env * v * 0.5, pan);
    }
}

// Round bass: sine with a little third harmonic, plucked envelope.
void bass(Buffer& b, double start, double note, double gain, double length) {
    const double f = midiHz(note);
    const long n = static_cast<long>((length + 0.1) * kRate);
    const long s0 = static_cast<long>(start * kRate);
    for (long i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = std::min(1.0, t / 0.01) * std::exp(-t / (length * 0.8)) *
                           std::min(1.0, (length + 0.1 - t) / 0.1);
        const double v = std::sin(kTwoPi * f * t) + 0.15 * std::sin(kTwoPi * f * 3 * t);
        place(b, s0 + i, gain * env * v, 0.0);
    }
}

// ---------------------------------------------------------------------------------------------
// Effects

Buffer buttonSound() {
    // A soft pop: a quick downward chirp with a tiny noise tick at the front.
    Buffer b(0.08);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> u(-1, 1);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = 520 + 900 * std::exp(-t / 0.012);
        phase += kTwoPi * f / kRate;
        const double env =
            std::min(1.0, t / 0.002) * std::exp(-t / 0.018) * std::min(1.0, (0.08 - t) / 0.01);
        const double tick = u(rng) * std::exp(-t / 0.002) * 0.3;
        place(b, static_cast<long>(i), env * (std::sin(phase) + tick), 0.0);
    }
    b.soften(6000);
    b.normalise(0.5);
    return b;
}

Buffer splitSound() {
    // A snap: a bright click, a woody knock and a low thump, all within 150 ms.
    Buffer b(0.15);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(-1, 1);
    double last = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double fade = std::min(1.0, (0.15 - t) / 0.02);
        const double noise = u(rng);
        const double click = (noise - last) * std::exp(-t / 0.004) * 0.6;  // high-passed noise
        last = noise;
        const double knock =
            (std::sin(kTwoPi * 1250 * t) + 0.5 * std::sin(kTwoPi * 2710 * t)) * std::exp(-t / 0.02);
        const double thump =
            std::sin(kTwoPi * (140 + 120 * std::exp(-t / 0.02)) * t) * std::exp(-t / 0.045);
        const double v = (click + 0.6 * knock + 0.8 * thump) * std::min(1.0, t / 0.0005) * fade;
        place(b, static_cast<long>(i), v, 0.0);
    }
    b.normalise(0.7);
    return b;
}

Buffer starSound(int stars) {
    // Jingles on C major: one star a modest two-note call, three stars a bright fanfare.
    const double seconds = stars == 1 ? 1.0 : stars == 2 ? 1.3 : 1.8;
    Buffer b(seconds);
    if (stars == 1) {
        bell(b, 0.0, 72, 0.5, 0.25, -0.2);
        bell(b, 0.22, 76, 0.5, 0.35, 0.2);
        pad(b, 0.22, 60, 0.12, 0.3);
    } else if (stars == 2) {
        const double notes[] = {72, 76, 79};
        for (int i = 0; i < 3; ++i) bell(b, i * 0.16, notes[i], 0.5, 0.3, -0.3 + 0.3 * i);
        bell(b, 0.48, 84, 0.35, 0.4, 0.0);
        pad(b, 0.32, 60, 0.1, 0.5);
        pad(b, 0.32, 67, 0.08, 0.5);
    } else {
        const double notes[] = {72, 76, 79, 84};
        for (int i = 0; i < 4; ++i) {
            bell(b, i * 0.11, notes[i], 0.5, 0.3, -0.45 + 0.3 * i);
            bell(b, i * 0.11, notes[i] + 12, 0.12, 0.2, 0.45 - 0.3 * i);
        }
        // Final chord with a sparkle on top.
        const double chord[] = {72, 76, 79, 84, 88};
        for (int i = 0; i < 5; ++i) bell(b, 0.5, chord[i], 0.3, 0.45, -0.5 + 0.25 * i);
        pad(b, 0.5, 48, 0.12, 0.7);
        pad(b, 0.5, 60, 0.1, 0.7);
        for (int i = 0; i < 6; ++i)
            bell(b, 0.6 + i * 0.07, 96 - (i % 3) * 5, 0.08, 0.12, (i % 2) ? 0.6 : -0.6);
    }
    // Fade out the last 80 ms so every jingle ends in silence.
    for (size_t i = 0; i < b.size(); ++i) {
        const double left = static_cast<double>(b.size() - i) / kRate;
        const double k = std::min(1.0, left / 0.08);
        b.left[i] *= k;
        b.right[i] *= k;
    }
    b.soften(9000);
    b.normalise(0.75);
    return b;
}

// ---------------------------------------------------------------------------------------------
// Loops

enum class Lead { Pluck, Bell, Flute, Marimba };

struct Song {
    const char* name;
    double bpm;
    int beatsPerBar;
    int root;  // MIDI note of the key's tonic
    bool minor;
    std::vector<int> chords;  // scale degree (0-6) of each bar's chord
    Lead lead;
    int stepsPerBeat;  // melody notes per beat
    uint32_t seed;
};

int scaleNote(int root, bool minor, int degree) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    static const int minorScale[] = {0, 2, 3, 5, 7, 8, 10};
    const int octave = (degree >= 0 ? degree / 7 : (degree - 6) / 7);
    const int step = degree - octave * 7;
    return root + 12 * octave + (minor ? minorScale[step] : major[step]);
}

Buffer renderSong(const Song& song) {
    const double beat = 60.0 / song.bpm;
    const int bars = static_cast<int>(song.chords.size());
    const double barLength = beat * song.beatsPerBar;
    Buffer b(bars * barLength, true);
    std::mt19937 rng(song.seed);

    // Melody: a walk over the scale; strong beats land on chord tones. The second half repeats
    // the first half's motif, and the last bar comes home to the tonic.
    const int steps = song.beatsPerBar * song.stepsPerBeat;
    std::vector<int> motif;
    int degree = 7;
    for (int bar = 0; bar < bars / 2; ++bar) {
        const int chord = song.chords[static_cast<size_t>(bar)];
        for (int s = 0; s < steps; ++s) {
            if (s % song.stepsPerBeat == 0 && (s / song.stepsPerBeat) % 2 == 0) {
                // Nearest chord tone to where the melody is.
                int best = degree, bestDistance = 99;
                for (int tone : {0, 2, 4}) {
                    for (int octave = 0; octave <= 2; ++octave) {
                        const int d = chord + tone + 7 * octave;
                        if (std::abs(d - degree) < bestDistance && d >= 4 && d <= 13) {
                            best = d;
                            bestDistance = std::abs(d - degree);
                        }
                    }
                }
                degree = best;
            } else {
                const int move = static_cast<int>(rng() % 5) - 2;
                degree = std::clamp(degree + move, 4, 13);
            }
            // Some steps rest, which gives the line room to breathe.
            motif.push_back(rng() % 5 == 0 && s % song.stepsPerBeat != 0 ? -1 : degree);
        }
    }
    std::vector<int> melody = motif;
    melody.insert(melody.end(), motif.begin(), motif.end());
    // Ending: hold the tonic over the last bar's second half.
    for (int s = steps * (bars - 1) + steps / 2; s < steps * bars; ++s) {
        melody[static_cast<size_t>(s)] = s == steps * (bars - 1) + steps / 2 ? 7 : -2;
    }

    const double step = beat / song.stepsPerBeat;
    for (size_t i = 0; i < melody.size(); ++i) {
        if (melody[i] < 0)
            continue;
        // A note lasts until the next one starts; -2 marks a held step.
        size_t hold = 1;
        while (i + hold < melody.size() && melody[i + hold] == -2) ++hold;
        const double t = static_cast<double>(i) * step;
        const double length = static_cast<double>(hold) * step;
        const int note = scaleNote(song.root, song.minor, melody[i]);
        const double pan = 0.2 * std::sin(static_cast<double>(i) * 0.7);
        switch (song.lead) {
            case Lead::Pluck:
                pluck(b, t, note, 0.45, std::max(0.4, length * 1.5), song.seed + i, pan);
                break;
            case Lead::Bell:
                bell(b, t, note, 0.3, 0.35 + 0.2 * length, pan);
                break;
            case Lead::Flute:
                flute(b, t, note, 0.25, length * 0.92, pan);
                break;
            case Lead::Marimba:
                marimba(b, t, note, 0.45, pan);
                break;
        }
    }

    // Chords and bass, one chord per bar.
    for (int bar = 0; bar < bars; ++bar) {
        const int chord = song.chords[static_cast<size_t>(bar)];
        const double t = bar * barLength;
        for (int tone : {0, 2, 4}) {
            pad(b, t, scaleNote(song.root - 12, song.minor, chord + tone), 0.07, barLength * 0.85,
                tone == 2 ? -0.3 : (tone == 4 ? 0.3 : 0.0));
        }
        int bassNote = scaleNote(song.root - 24, song.minor, chord);
        while (bassNote < 36) bassNote += 12;  // keep the bass audible on small speakers
        for (int beatIndex = 0; beatIndex < song.beatsPerBar; beatIndex += 2) {
            bass(b, t + beatIndex * beat, bassNote + (beatIndex == 2 ? 7 : 0), 0.3, beat * 1.6);
        }
        if (song.beatsPerBar == 3) {
            // Waltz: bass on one, a soft chord touch on two and three.
            for (int k = 1; k < 3; ++k) {
                for (int tone : {2, 4}) {
                    bell(b, t + k * beat, scaleNote(song.root, song.minor, chord + tone), 0.05,
                         0.2);
                }
            }
        }
    }
    b.soften(5000);
    b.normalise(0.7);
    return b;
}

const std::vector<Song>& songs() {
    static const std::vector<Song> list = {
        // Menu theme: bright and calm, C major, I-V-vi-IV twice.
        {"gamebg", 116, 4, 60, false, {0, 4, 5, 3, 0, 4, 5, 3}, Lead::Bell, 2, 7},
        // Meadow: G major folk pluck.
        {"Meadow", 112, 4, 55, false, {0, 3, 4, 0, 5, 3, 4, 0}, Lead::Pluck, 2, 11},
        // Harbour: F major waltz on the marimba, like a gentle swell.
        {"Harbour", 132, 3, 53, false, {0, 3, 4, 0, 5, 1, 4, 0}, Lead::Marimba, 2, 23},
        // Forest: A minor flute.
        {"Forest", 100, 4, 57, true, {0, 5, 2, 6, 0, 5, 6, 0}, Lead::Flute, 1, 31},
        // Nebula: D minor, slow bells over long pads.
        {"Nebula", 96, 4, 50, true, {0, 5, 3, 4, 0, 5, 6, 0}, Lead::Bell, 1, 43},
        // Village: D major marimba dance.
        {"Village", 120, 4, 62, false, {0, 3, 0, 4, 5, 3, 4, 0}, Lead::Marimba, 2, 51},
        // Beach: A major waltz, plucked like a ukulele.
        {"Beach", 138, 3, 57, false, {0, 4, 5, 3, 0, 1, 4, 0}, Lead::Pluck, 2, 53},
        // Blossoms: E-flat major flute, unhurried.
        {"Blossoms", 92, 4, 63, false, {0, 5, 1, 4, 0, 3, 4, 0}, Lead::Flute, 1, 57},
        // Mountains: E minor, wide pads and a slow flute.
        {"Mountains", 84, 4, 52, true, {0, 3, 5, 4, 0, 6, 3, 0}, Lead::Flute, 1, 61},
        // City: B-flat major bells, busy.
        {"City", 126, 4, 58, false, {0, 5, 1, 4, 0, 5, 3, 4}, Lead::Bell, 2, 67},
        // Reef: C minor waltz of bells, like bubbles.
        {"Reef", 108, 3, 60, true, {0, 5, 3, 4, 0, 2, 6, 0}, Lead::Bell, 2, 71},
        // Desert: D minor pluck with a steady walk.
        {"Desert", 104, 4, 50, true, {0, 6, 5, 4, 0, 6, 4, 0}, Lead::Pluck, 2, 73},
        // Wilds: G minor marimba.
        {"Wilds", 112, 4, 55, true, {0, 3, 4, 0, 5, 6, 4, 0}, Lead::Marimba, 2, 79},
        // Mosaic: F major bells, stately.
        {"Mosaic", 88, 4, 53, false, {0, 3, 4, 0, 1, 4, 3, 0}, Lead::Bell, 1, 83},
        // Leaves: A minor waltz on the flute.
        {"Leaves", 120, 3, 57, true, {0, 3, 6, 2, 5, 3, 4, 0}, Lead::Flute, 1, 89},
        // Sweets: C major marimba, bouncy.
        {"Sweets", 140, 4, 60, false, {0, 4, 5, 3, 0, 3, 4, 0}, Lead::Marimba, 2, 97},
    };
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string effects = argc > 1 ? argv[1] : ".";
    const std::string loops = argc > 2 ? argv[2] : effects;
    bool ok = true;
    ok = writeWav(effects + "/button.wav", buttonSound(), 2) && ok;
    ok = writeWav(effects + "/split.wav", splitSound(), 2) && ok;
    for (int stars = 1; stars <= 3; ++stars) {
        ok =
            writeWav(effects + "/star" + std::to_string(stars) + ".wav", starSound(stars), 2) && ok;
    }
    for (const Song& song : songs()) {
        ok = writeWav(loops + "/" + song.name + ".wav", renderSong(song), 1) && ok;
    }
    return ok ? 0 : 1;
}

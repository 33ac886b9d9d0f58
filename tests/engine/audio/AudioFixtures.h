#pragma once
// Sound fixtures for audio tests: small WAV files made in the test, and a reader for the raw
// output that SDL's "disk" driver writes (signed 16-bit stereo, the mixer's format).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

// A mono 16-bit PCM WAV file of a sine tone.
inline std::string makeToneWav(double seconds, double frequency = 440.0, int sampleRate = 22050,
                               double amplitude = 0.5) {
    auto count = static_cast<uint32_t>(seconds * sampleRate);
    std::string bytes;
    auto put16 = [&bytes](uint32_t value) {
        bytes += static_cast<char>(value & 0xff);
        bytes += static_cast<char>((value >> 8) & 0xff);
    };
    auto put32 = [&put16](uint32_t value) {
        put16(value & 0xffff);
        put16(value >> 16);
    };
    uint32_t dataSize = count * 2;
    bytes += "RIFF";
    put32(36 + dataSize);
    bytes += "WAVEfmt ";
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<uint32_t>(sampleRate));
    put32(static_cast<uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    bytes += "data";
    put32(dataSize);
    for (uint32_t i = 0; i < count; ++i) {
        double value = amplitude * std::sin(2.0 * M_PI * frequency * i / sampleRate);
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(value * 32767.0))));
    }
    return bytes;
}

// Loudest left and right sample of a disk-driver output file (interleaved signed 16-bit stereo).
struct StereoPeak {
    int left = 0;
    int right = 0;
    size_t frames = 0;
};

inline StereoPeak peakOf(const std::string& raw) {
    StereoPeak peak;
    size_t frames = raw.size() / 4;
    peak.frames = frames;
    for (size_t i = 0; i < frames; ++i) {
        auto sample = [&raw](size_t at) {
            auto low = static_cast<uint8_t>(raw[at]);
            auto high = static_cast<uint8_t>(raw[at + 1]);
            return std::abs(static_cast<int>(static_cast<int16_t>(low | (high << 8))));
        };
        peak.left = std::max(peak.left, sample(i * 4));
        peak.right = std::max(peak.right, sample(i * 4 + 2));
    }
    return peak;
}

}  // namespace testing_support

#pragma once
// How a draw combines with what the target already holds: source and destination factors of the
// usual blend equation, result = source x src + target x dst.

#include <cstdint>

namespace engine {

// The factors a draw can use, named after what they multiply by.
enum class BlendFactor : uint8_t {
    Zero,
    One,
    SourceColor,
    OneMinusSourceColor,
    SourceAlpha,
    OneMinusSourceAlpha,
    TargetColor,
    OneMinusTargetColor,
    TargetAlpha,
    OneMinusTargetAlpha,
};

struct BlendFunc {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::OneMinusSourceAlpha;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    // Premultiplied colour over what is there: the default for sprites and labels.
    static constexpr BlendFunc alphaPremultiplied() {
        return {BlendFactor::One, BlendFactor::OneMinusSourceAlpha};
    }
    // Straight (not premultiplied) alpha over what is there.
    static constexpr BlendFunc alphaNonPremultiplied() {
        return {BlendFactor::SourceAlpha, BlendFactor::OneMinusSourceAlpha};
    }
    // Replace the target, alpha included.
    static constexpr BlendFunc replace() { return {BlendFactor::One, BlendFactor::Zero}; }
};

}  // namespace engine

#include "board/GroupEffects.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "board/PuzzleItem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"

using engine::RgbaColor;
using engine::Vec2;
using engine::VertexQuad;

namespace {

bool effectsShown = true;

// ---- the look, in design units (the board is never scaled) ------------------------------------
// Light falls from the upper left, so shadows lie down and to the right.
constexpr Vec2 kRestingOffset{3.0f, -4.5f};
constexpr Vec2 kLiftedOffset{8.0f, -11.0f};
// Radius of the ring of copies that softens the shadow's edge.
constexpr float kRestingSpread = 2.0f;
constexpr float kLiftedSpread = 5.5f;
// Darkness where every copy overlaps (0 none, 1 black).
constexpr float kRestingDarkness = 0.65f;
constexpr float kLiftedDarkness = 0.45f;
constexpr int kRestingTaps = 4;
constexpr int kLiftedTaps = 8;
// The highlight: a rim of brightened copies around the group and the group brightened itself,
// both added to what is there, as multiples of the pieces' own colours.
constexpr float kRimRadius = 3.0f;
constexpr int kRimTaps = 8;
constexpr float kRimGain = 0.3f;
constexpr float kFlashGain = 0.55f;

constexpr float kPi = 3.14159265f;

float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// Premultiplied black that darkens what is under it by `alpha` where the image is opaque.
RgbaColor shade(float alpha) {
    return RgbaColor{0, 0, 0, toByte(alpha)};
}

// Premultiplied colour with no alpha: adds `gain` times the image's colour to what is there.
RgbaColor brighten(float gain) {
    const uint8_t v = toByte(gain);
    return RgbaColor{v, v, v, 0};
}

// The alpha of each of `count` copies so that all of them together darken by `darkness`.
float alphaPerCopy(float darkness, int count) {
    return 1.0f - std::pow(1.0f - darkness, 1.0f / static_cast<float>(count));
}

// `count` offsets on a ring of `radius` around `centre`, starting on the x axis.
void addRing(std::vector<Vec2>& out, Vec2 centre, float radius, int count) {
    for (int k = 0; k < count; ++k) {
        const float angle = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(count);
        out.push_back(centre + Vec2(std::cos(angle), std::sin(angle)) * radius);
    }
}

}  // namespace

void GroupEffects::setShown(bool shown) {
    effectsShown = shown;
}

bool GroupEffects::areShown() {
    return effectsShown;
}

void GroupEffects::advance(float seconds) {
    if (held) {
        lift = std::min(1.0f, lift + seconds / kLiftSeconds);
    } else {
        lift = std::max(0.0f, lift - seconds / kSettleSeconds);
    }
    if (highlightAge < kHighlightSeconds)
        highlightAge = std::min(kHighlightSeconds, highlightAge + seconds);
}

float GroupEffects::getHighlight() const {
    if (highlightAge >= kHighlightSeconds)
        return 0.0f;
    // Brightest at the snap, easing out to nothing.
    const float left = 1.0f - highlightAge / kHighlightSeconds;
    return left * left;
}

void GroupEffects::drawBeneath(engine::Renderer* renderer, const engine::Mat4& transform,
                               float globalOrder, const engine::RefVector<PuzzleItem>& items) {
    // The lift eases in and out, so the shadow neither jumps nor stops short.
    const float t = lift * lift * (3.0f - 2.0f * lift);
    const int count = lift > 0.0f ? kLiftedTaps : kRestingTaps;
    offsets.clear();
    addRing(offsets, kRestingOffset + (kLiftedOffset - kRestingOffset) * t,
            mix(kRestingSpread, kLiftedSpread, t), count);
    drawCopies(shadow, renderer, transform, globalOrder, items,
               shade(alphaPerCopy(mix(kRestingDarkness, kLiftedDarkness, t), count)));

    const float highlight = getHighlight();
    if (highlight > 0.0f) {
        offsets.clear();
        addRing(offsets, Vec2(0.0f, 0.0f), kRimRadius, kRimTaps);
        drawCopies(rim, renderer, transform, globalOrder, items, brighten(kRimGain * highlight));
    }
}

void GroupEffects::drawAbove(engine::Renderer* renderer, const engine::Mat4& transform,
                             float globalOrder, const engine::RefVector<PuzzleItem>& items) {
    const float highlight = getHighlight();
    if (highlight <= 0.0f)
        return;
    offsets.assign(1, Vec2(0.0f, 0.0f));
    drawCopies(flash, renderer, transform, globalOrder, items, brighten(kFlashGain * highlight));
}

void GroupEffects::drawCopies(Layer& layer, engine::Renderer* renderer,
                              const engine::Mat4& transform, float globalOrder,
                              const engine::RefVector<PuzzleItem>& items, RgbaColor color) {
    layer.quads.clear();
    layer.textures.clear();
    layer.commands.clear();
    for (Vec2 offset : offsets) {
        for (const PuzzleItem* item : items) {
            const engine::RenderTexture* image = item->getImage();
            if (!image || !image->isVisible() || !item->isVisible())
                continue;
            const engine::Texture* texture = image->getTexture();
            const engine::Size page = texture->getContentSize();
            // The image's rectangle in the group's space: centred on the piece's origin.
            const float w = static_cast<float>(image->getPixelWidth());
            const float h = static_cast<float>(image->getPixelHeight());
            const Vec2 low = item->getPosition() + offset - Vec2(w / 2.0f, h / 2.0f);
            // Render textures keep their first row at the bottom.
            const float u0 = static_cast<float>(image->getOriginX()) / page.width;
            const float u1 = (static_cast<float>(image->getOriginX()) + w) / page.width;
            const float v0 = static_cast<float>(image->getOriginY()) / page.height;
            const float v1 = (static_cast<float>(image->getOriginY()) + h) / page.height;
            VertexQuad quad;
            quad.bl = {{low.x, low.y, 0.0f}, color, {u0, v0}};
            quad.tl = {{low.x, low.y + h, 0.0f}, color, {u0, v1}};
            quad.br = {{low.x + w, low.y, 0.0f}, color, {u1, v0}};
            quad.tr = {{low.x + w, low.y + h, 0.0f}, color, {u1, v1}};
            layer.quads.push_back(quad);
            layer.textures.push_back(texture->getName());
        }
    }
    if (layer.quads.empty())
        return;

    // One command per run of one texture. The copies of one layer commute (they all darken, or
    // all add), so pieces on several pages may be gathered page by page.
    const bool oneTexture =
        std::all_of(layer.textures.begin(), layer.textures.end(),
                    [&](unsigned name) { return name == layer.textures.front(); });
    if (!oneTexture) {
        std::vector<size_t> order(layer.quads.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return layer.textures[a] < layer.textures[b]; });
        std::vector<VertexQuad> quads;
        std::vector<unsigned> textures;
        quads.reserve(order.size());
        textures.reserve(order.size());
        for (size_t k : order) {
            quads.push_back(layer.quads[k]);
            textures.push_back(layer.textures[k]);
        }
        layer.quads.swap(quads);
        layer.textures.swap(textures);
    }
    size_t runs = 1;
    for (size_t k = 1; k < layer.textures.size(); ++k)
        runs += layer.textures[k] != layer.textures[k - 1];
    // Commands point into the vectors, which must not grow from here on.
    layer.commands.resize(runs);
    engine::ShaderProgram* program = engine::ShaderProgram::getBuiltin();
    size_t start = 0;
    size_t run = 0;
    for (size_t k = 1; k <= layer.quads.size(); ++k) {
        if (k < layer.quads.size() && layer.textures[k] == layer.textures[start])
            continue;
        layer.commands[run].init(globalOrder, layer.textures[start], program,
                                 engine::BlendFunc::alphaPremultiplied(), &layer.quads[start],
                                 static_cast<int>(k - start), transform);
        renderer->addCommand(&layer.commands[run]);
        ++run;
        start = k;
    }
}

#include "board/GroupEffects.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "board/PuzzleItem.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "render/StrokeRender.h"

using engine::RgbaColor;
using engine::Vec2;
using engine::VertexQuad;

namespace {

bool effectsShown = true;

// ---- the look, in design units (the board is never scaled) ------------------------------------
// Light falls from the upper left, so shadows lie down and to the right.
constexpr Vec2 kRestingOffset{3.0f, -4.5f};
constexpr Vec2 kLiftedOffset{8.0f, -11.0f};
// A shadow is a few darkening copies of the pieces, each grown by some units around its piece's
// centre: the copies overlap in a dark core and leave a lighter, soft edge. Resting: a sharp
// copy and one grown by kRestingBlur. Lifted: the grown copy spreads to kLiftedBlur and a third,
// wider and fainter one fades in.
constexpr float kRestingBlur = 3.0f;
constexpr float kLiftedBlur = 6.0f;
constexpr float kLiftedWideBlur = 13.0f;
constexpr float kRestingCoreAlpha = 0.43f;
constexpr float kLiftedCoreAlpha = 0.25f;
constexpr float kRestingBlurAlpha = 0.3f;
constexpr float kLiftedBlurAlpha = 0.2f;
constexpr float kLiftedWideAlpha = 0.15f;
// The highlight: the pieces' own colours added around the group (a copy grown by kRimGrowth,
// under the pieces) and over it, in proportion to the highlight's strength.
constexpr float kRimGrowth = 4.0f;
constexpr float kRimGain = 1.0f;
constexpr float kFlashGain = 0.8f;

// The corners of a copy's diamond reach kImageDiamondMargin beyond the image's sides. What they
// reach beyond the image is transparent: the gutter of its atlas page, or the middle of a
// neighbour image's border, where no piece is.
constexpr float kDiamondMargin = kImageDiamondMargin;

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

}  // namespace

void GroupEffects::setShown(bool shown) {
    effectsShown = shown;
    StrokeRender::setBevelShown(shown);
}

bool GroupEffects::areShown() {
    return effectsShown;
}

float GroupEffects::restingReach(float halfWidth, float halfHeight) {
    // A copy grown by g reaches (half + margin) * (half + g) / half from the centre.
    const float half = std::max(std::min(halfWidth, halfHeight), 1.0f);
    const float grown = kDiamondMargin + kRestingBlur + kDiamondMargin * kRestingBlur / half;
    const float offset = std::max(std::abs(kRestingOffset.x), std::abs(kRestingOffset.y));
    return std::max(kDiamondMargin, offset + grown);
}

float GroupEffects::liveReach(float halfWidth, float halfHeight) {
    const float half = std::max(std::min(halfWidth, halfHeight), 1.0f);
    const float growth = std::max({kLiftedWideBlur, kLiftedBlur, kRimGrowth});
    const float grown = kDiamondMargin + growth + kDiamondMargin * growth / half;
    const float offset = std::max({std::abs(kLiftedOffset.x), std::abs(kLiftedOffset.y),
                                   std::abs(kRestingOffset.x), std::abs(kRestingOffset.y)});
    return std::max(restingReach(halfWidth, halfHeight), offset + grown);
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
    const Vec2 offset = kRestingOffset + (kLiftedOffset - kRestingOffset) * t;
    copies.clear();
    copies.push_back(Copy{offset, 0.0f, shade(mix(kRestingCoreAlpha, kLiftedCoreAlpha, t))});
    copies.push_back(Copy{offset, mix(kRestingBlur, kLiftedBlur, t),
                          shade(mix(kRestingBlurAlpha, kLiftedBlurAlpha, t))});
    if (t > 0.0f) {
        copies.push_back(
            Copy{offset, mix(kRestingBlur, kLiftedWideBlur, t), shade(kLiftedWideAlpha * t)});
    }
    drawCopies(shadow, renderer, transform, globalOrder, items);

    const float highlight = getHighlight();
    if (highlight > 0.0f) {
        copies.assign(1, Copy{Vec2(0.0f, 0.0f), kRimGrowth, brighten(kRimGain * highlight)});
        drawCopies(rim, renderer, transform, globalOrder, items);
    }
}

void GroupEffects::drawAbove(engine::Renderer* renderer, const engine::Mat4& transform,
                             float globalOrder, const engine::RefVector<PuzzleItem>& items) {
    const float highlight = getHighlight();
    if (highlight <= 0.0f)
        return;
    copies.assign(1, Copy{Vec2(0.0f, 0.0f), 0.0f, brighten(kFlashGain * highlight)});
    drawCopies(flash, renderer, transform, globalOrder, items);
}

void GroupEffects::drawCopies(CopyBatch& batch, engine::Renderer* renderer,
                              const engine::Mat4& transform, float globalOrder,
                              const engine::RefVector<PuzzleItem>& items) {
    batch.quads.clear();
    batch.textures.clear();
    batch.commands.clear();
    for (const Copy& copy : copies) {
        for (const PuzzleItem* item : items) {
            const engine::RenderTexture* image = item->getImage();
            if (!image || !image->isVisible() || !item->isVisible())
                continue;
            const engine::Texture* texture = image->getTexture();
            const engine::Size page = texture->getContentSize();
            // Each copy covers only the diamond inscribed in the image, where the piece lies,
            // which halves the pixels filled; the image is centred on the piece's origin.
            const float halfW = static_cast<float>(image->getPixelWidth()) / 2.0f;
            const float halfH = static_cast<float>(image->getPixelHeight()) / 2.0f;
            const Vec2 centre = item->getPosition() + copy.offset;
            const float growX = (halfW + copy.growth) / halfW;
            const float growY = (halfH + copy.growth) / halfH;
            auto corner = [&](float x, float y) {
                // Render textures keep their first row at the bottom.
                return engine::Vertex{
                    {centre.x + x * growX, centre.y + y * growY, 0.0f},
                    copy.color,
                    {(static_cast<float>(image->getOriginX()) + halfW + x) / page.width,
                     (static_cast<float>(image->getOriginY()) + halfH + y) / page.height}};
            };
            const float reachX = halfW + kDiamondMargin;
            const float reachY = halfH + kDiamondMargin;
            VertexQuad quad;
            quad.bl = corner(0.0f, -reachY);
            quad.tl = corner(-reachX, 0.0f);
            quad.br = corner(reachX, 0.0f);
            quad.tr = corner(0.0f, reachY);
            batch.quads.push_back(quad);
            batch.textures.push_back(texture->getName());
        }
    }
    if (batch.quads.empty())
        return;

    // One command per run of one texture. The copies of one batch commute (they all darken, or
    // all add), so pieces on several pages may be gathered page by page.
    const bool oneTexture =
        std::all_of(batch.textures.begin(), batch.textures.end(),
                    [&](unsigned name) { return name == batch.textures.front(); });
    if (!oneTexture) {
        std::vector<size_t> order(batch.quads.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return batch.textures[a] < batch.textures[b]; });
        std::vector<VertexQuad> quads;
        std::vector<unsigned> textures;
        quads.reserve(order.size());
        textures.reserve(order.size());
        for (size_t k : order) {
            quads.push_back(batch.quads[k]);
            textures.push_back(batch.textures[k]);
        }
        batch.quads.swap(quads);
        batch.textures.swap(textures);
    }
    size_t runs = 1;
    for (size_t k = 1; k < batch.textures.size(); ++k)
        runs += batch.textures[k] != batch.textures[k - 1];
    // Commands point into the vectors, which must not grow from here on.
    batch.commands.resize(runs);
    engine::ShaderProgram* program = engine::ShaderProgram::getBuiltin();
    size_t start = 0;
    size_t run = 0;
    for (size_t k = 1; k <= batch.quads.size(); ++k) {
        if (k < batch.quads.size() && batch.textures[k] == batch.textures[start])
            continue;
        batch.commands[run].init(globalOrder, batch.textures[start], program,
                                 engine::BlendFunc::alphaPremultiplied(), &batch.quads[start],
                                 static_cast<int>(k - start), transform);
        renderer->addCommand(&batch.commands[run]);
        ++run;
        start = k;
    }
}

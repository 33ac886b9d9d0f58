#pragma once
// How a group of pieces looks beyond its piece images: a soft shadow that makes the pieces read
// as cut card lying on the table, a larger and softer one while the group is held (the lift), and
// a short bright pulse when another group has just joined it (the snap highlight).
//
// All of it is drawn from the piece images the group already shows (their alpha, tinted), in
// the same texture, program and blend as the pieces, so the renderer keeps the board in one draw
// call per atlas page. It is presentation only: nothing of it moves, scales or orders a group,
// and the board's rules never read it. One switch for the whole process turns it off
// (`setShown(false)`), for comparing and for bug reports.

#include <vector>

#include "engine/base/Mat4.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"
#include "engine/render/DrawCommand.h"

namespace engine {
class Renderer;
}  // namespace engine

class PuzzleItem;

// The look of one group; a plain member of the group, advanced by the board every frame.
class GroupEffects {
public:
    // Seconds the lift takes to rise when a group is picked up, and to settle when dropped.
    static constexpr float kLiftSeconds = 0.12f;
    static constexpr float kSettleSeconds = 0.18f;
    // Seconds of the snap highlight.
    static constexpr float kHighlightSeconds = 0.25f;

    // Whether effects are drawn at all, for every board of the process (on by default). The
    // switch also gives the piece images made from then on their bevel, or none
    // (StrokeRender::setBevelShown), so that the pieces read as cut card on any picture.
    static void setShown(bool shown);
    static bool areShown();

    // How far, in the group's units, what a resting group draws (its pieces and its shadow)
    // may reach beyond the image rectangle of a piece whose image is `halfWidth` x `halfHeight`
    // from its centre to its sides.
    static float restingReach(float halfWidth, float halfHeight);
    // The same for a group in any state: fully lifted, or in its snap highlight.
    static float liveReach(float halfWidth, float halfHeight);

    // Held by a finger (lifts) or not (settles).
    void setHeld(bool value) { held = value; }
    bool isHeld() const { return held; }
    // Starts the snap highlight from its brightest.
    void startHighlight() { highlightAge = 0.0f; }
    // Moves the lift and the highlight on by `seconds`.
    void advance(float seconds);

    // 0 resting to 1 fully lifted.
    float getLift() const { return lift; }
    // Strength of the highlight now, 1 at the snap falling to 0 after kHighlightSeconds.
    float getHighlight() const;

    // Submits what lies under the group's pieces (shadow, and the rim of the highlight), then
    // what lies over them (the highlight's brightening). `transform` is the group's own (its
    // space to the target's); `items` are its pieces. The data submitted stays valid until the
    // next call of the same function.
    void drawBeneath(engine::Renderer* renderer, const engine::Mat4& transform, float globalOrder,
                     const engine::RefVector<PuzzleItem>& items);
    void drawAbove(engine::Renderer* renderer, const engine::Mat4& transform, float globalOrder,
                   const engine::RefVector<PuzzleItem>& items);

private:
    // Quads for one draw, kept until the renderer has run them, and one command per texture.
    struct CopyBatch {
        std::vector<engine::VertexQuad> quads;
        std::vector<unsigned> textures;  // the texture of each quad
        std::vector<engine::QuadDrawCommand> commands;
    };
    // A tinted copy of every piece image: moved by `offset`, grown by `growth` units all round.
    struct Copy {
        engine::Vec2 offset;
        float growth;
        engine::RgbaColor color;
    };

    // Fills `batch` with the `copies` of every piece image and submits it.
    void drawCopies(CopyBatch& batch, engine::Renderer* renderer, const engine::Mat4& transform,
                    float globalOrder, const engine::RefVector<PuzzleItem>& items);

    bool held = false;
    float lift = 0.0f;
    float highlightAge = kHighlightSeconds;  // at or past the end: no highlight
    CopyBatch shadow;
    CopyBatch rim;
    CopyBatch flash;
    std::vector<Copy> copies;  // scratch, reused every frame
};

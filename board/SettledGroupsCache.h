#pragma once
// Draws a board's groups with the settled ones taken from one picture: the settled groups are
// rendered into an offscreen picture, in pixels of the screen, and shown as one pixel-aligned
// quad in the frames that follow. A group is live while it is held, lifting or settling,
// highlighted, or when it changed since the frame before; live groups are drawn directly, those
// on top of every settled one over the picture, those under a settled one (a merge highlighted
// in the middle of the stack, a group moved by code) through a hole in the picture's quad, where
// every group that meets the hole is drawn directly in its order. Anything on the board that is
// not a group counts as live, and it and everything above it are drawn directly.
//
// When the settled groups differ from what the picture holds, the picture is mended where they
// changed: the boxes of the groups that left it, changed or joined it are cleared (scissored)
// and the settled groups that meet them are drawn again there, in order (a pick from under
// other groups, a group settling in the middle). Groups settling on top of it (a drop) are drawn
// over it. The picture is rendered whole only when its groups reach beyond its box. When the
// board's transform, the screen or the effects switch changed since the frame before, the frame
// is drawn directly, and the picture is made again in the first frame they hold.
//
// Exact up to rounding: pieces and shadows are premultiplied colour drawn "over" and the
// highlight adds with no alpha, and both compose the same through a transparent picture as onto
// the table (the two ways round differently, by at most two levels of a channel). A mended
// picture is the picture rendered whole, to the bit.
// Owned by the board (a plain member); the picture is freed by `release` and rebuilt on demand.

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/base/Mat4.h"
#include "engine/base/RefPtr.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {
class Node;
}  // namespace engine

class SettledGroupsCache {
public:
    // Whether boards draw their settled groups from the picture, for every board of the process
    // (on by default); off, every group is drawn directly, for comparing and for bug reports.
    static void setEnabled(bool enabled);
    static bool isEnabled();

    SettledGroupsCache() = default;
    ~SettledGroupsCache();
    SettledGroupsCache(const SettledGroupsCache&) = delete;
    SettledGroupsCache& operator=(const SettledGroupsCache&) = delete;

    // Submits `children` (the board's children, sorted into drawing order) under `transform`
    // (the board's space to the current target's), the settled ones as the picture's quad in
    // `globalOrder`, rendering the picture first when it does not hold them.
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, float globalOrder,
              const engine::RefVector<engine::Node>& children);
    // Frees the picture and forgets what it held; the next draw renders it again.
    void release();

    // How many times the picture was rendered whole, mended where its groups changed, and how
    // many times groups settled on top of it were drawn over it (debug counters for tests and
    // benchmarks).
    unsigned getRenderCount() const { return renders; }
    unsigned getMendCount() const { return mends; }
    unsigned getAppendCount() const { return appends; }
    // How many groups the last draw took from the picture.
    size_t getCachedCount() const { return cachedCount; }

private:
    // What decides how a child draws, as far as the picture is concerned.
    struct ChildState {
        const engine::Node* node = nullptr;
        engine::Mat4 transform;  // its space to the board's
        size_t pieces = 0;
        bool visible = false;
        bool live = false;   // live by its own state, whatever it was the frame before
        bool group = false;  // a group drawn in the board's order, whose pixels have a known box
        bool operator==(const ChildState& o) const;
        bool operator!=(const ChildState& o) const { return !(*this == o); }
    };
    // What the picture was rendered for, besides its groups.
    struct Setting {
        engine::Mat4 transform;
        engine::Mat4 projection;
        int pixelWidth = 0;
        int pixelHeight = 0;
        bool effectsShown = false;
        bool operator==(const Setting& o) const;
    };

    // The state of `children[i]` now, and whether it counts as live.
    ChildState stateOf(const engine::Node* child, float globalOrder) const;
    // Whether `state` differs from its node's state in the frame before (or is new).
    bool changedSinceLastFrame(const ChildState& state, size_t index);
    // Makes the picture hold the settled children (`settledIndices` into `children`), mending
    // or adding to what it has where it can; false when it cannot be made (logged), and then
    // they are drawn directly.
    bool update(engine::Renderer* renderer, const Setting& setting,
                const engine::RefVector<engine::Node>& children);
    // Renders the settled children into the picture from nothing.
    bool render(engine::Renderer* renderer, const Setting& setting,
                const engine::RefVector<engine::Node>& children);
    // Clears the boxes where the settled children differ from those the picture holds and draws
    // those that meet them again; false when they reach beyond the picture's box.
    bool mend(engine::Renderer* renderer, const Setting& setting,
              const engine::RefVector<engine::Node>& children);
    // Draws the settled children beyond those the picture holds (settled on top of them) over
    // it; false when they reach beyond the picture's box.
    bool append(engine::Renderer* renderer, const Setting& setting,
                const engine::RefVector<engine::Node>& children);
    // Submits `indices` of `children` into the picture, clearing `clip` (pixels of the target
    // of `setting`, within cachedBox) first and keeping to it, or everything when it is empty.
    void drawInto(engine::Renderer* renderer, const Setting& setting,
                  const engine::RefVector<engine::Node>& children,
                  const std::vector<size_t>& indices, const engine::Rect& clip, bool clear);
    // The box of what `child` draws, in whole pixels of the target of `setting` (empty when
    // nothing of it is on it), at rest or in any live state.
    engine::Rect pixelBox(const Setting& setting, const engine::Node* child, bool live) const;
    // Makes sure the picture is at least `width` x `height`; false (logged) when it cannot be.
    bool reserve(int width, int height);
    // Submits the picture's quad over cachedBox of the target of `setting`, less `hole` (target
    // pixels; empty for none).
    void submitQuad(engine::Renderer* renderer, const Setting& setting, float globalOrder,
                    const engine::Rect& hole) const;

    engine::RefPtr<engine::Texture> picture;
    unsigned framebuffer = 0;
    // What the picture holds: the settled children it was rendered from, in order, the box of
    // each (target pixels), and its setting.
    bool valid = false;
    std::vector<ChildState> cached;
    std::vector<engine::Rect> cachedBoxes;
    Setting cachedSetting;
    engine::Rect cachedBox;  // in pixels of the target; empty when nothing of them is on it
    // This frame's settled children: indices into the children, their states and boxes.
    std::vector<size_t> settledIndices;
    std::vector<ChildState> settledStates;
    std::vector<engine::Rect> settledBoxes;
    // The children as they were drawn in the frame before, and where each stood in that order.
    std::vector<ChildState> previous;
    std::vector<ChildState> current;
    std::vector<bool> liveNow;
    Setting previousSetting;
    bool hadFrame = false;
    std::unordered_map<const engine::Node*, size_t> previousIndex;
    bool previousIndexBuilt = false;
    std::unordered_map<const engine::Node*, size_t> cachedIndex;
    unsigned renders = 0;
    unsigned mends = 0;
    unsigned appends = 0;
    size_t cachedCount = 0;
    bool failureLogged = false;
};

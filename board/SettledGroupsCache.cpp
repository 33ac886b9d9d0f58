/*
 * Draws groups of pieces that have stopped changing as one textured quad, so that they need not be
 * visited one by one each frame. draw() takes down the state of each child, compares it with the
 * previous call's and sorts the children into settled and live ones; a child counts as still only
 * by that comparison, so draw() has to run once per frame. update() then brings the picture in
 * line with the settled groups by the least work that will do: leaving it, append(), mend() or,
 * failing those, render(). submitQuad() lays the picture on the target, and the live groups are
 * visited separately. Boxes are kept in whole pixels of the target, which is why a flat projection
 * is required.
 */
#include "board/SettledGroupsCache.h"

#include <algorithm>
#include <cmath>

#include "board/GroupEffects.h"
#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "engine/base/Log.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Node.h"
#include "engine/scene/RenderTexture.h"

using engine::Mat4;
using engine::Node;
using engine::Rect;

namespace {

// Shared by all caches, being a variable of the file. draw() does not consult it, so the choice of
// path lies with the caller.
bool cacheEnabled = true;

// An exact comparison without tolerance: the slightest movement counts as a change. A matrix
// holding a NaN is unequal even to itself, so a group with one stays live.
bool sameMatrix(const Mat4& a, const Mat4& b) {
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

// Whether `projection` keeps x and y apart from z and w (an orthographic projection), so that
// a rectangle of target pixels is a rectangle of world units.
bool isFlat(const Mat4& projection) {
    // With m[3], m[7] and m[11] at 0 and m[15] at 1, w stays 1 and no perspective division takes
    // place. The zeros in m[1] and m[4] rule out rotation and skew. The translation in m[12] and
    // m[13] is free to be anything.
    return projection.m[3] == 0.0f && projection.m[7] == 0.0f && projection.m[11] == 0.0f &&
           projection.m[15] == 1.0f && projection.m[1] == 0.0f && projection.m[4] == 0.0f;
}

// From the target's clip space (-1 .. 1) to its pixels.
Mat4 clipToPixels(int pixelWidth, int pixelHeight) {
    // For a target 800 pixels wide, m[0] and m[12] are both 400: clip x -1 gives 0, 0 gives 400
    // and 1 gives 800.
    Mat4 m;
    m.m[0] = static_cast<float>(pixelWidth) / 2.0f;
    m.m[5] = static_cast<float>(pixelHeight) / 2.0f;
    m.m[12] = static_cast<float>(pixelWidth) / 2.0f;
    m.m[13] = static_cast<float>(pixelHeight) / 2.0f;
    return m;
}

bool isEmpty(const Rect& r) {
    // Negative sizes count as empty too, so a rectangle made by subtracting edges can be passed in
    // without a check.
    return r.size.width <= 0.0f || r.size.height <= 0.0f;
}

// The box around both; an empty one adds nothing.
Rect unite(const Rect& a, const Rect& b) {
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    const float minX = std::min(a.getMinX(), b.getMinX());
    const float minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX());
    const float maxY = std::max(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Whether `inner` lies within `outer`.
bool inside(const Rect& inner, const Rect& outer) {
    // Shared edges count as inside. An empty `outer` contains nothing, which sends append() and
    // mend() back to render() while there is no picture area. An empty `inner` is not looked for
    // here; both callers test for that first.
    return !isEmpty(outer) && inner.getMinX() >= outer.getMinX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMaxY() <= outer.getMaxY();
}

// Whether the two share pixels.
bool meets(const Rect& a, const Rect& b) {
    // The comparisons are strict: boxes spanning 0 to 10 and 10 to 20 touch but share no pixel, so
    // they do not meet.
    return !isEmpty(a) && !isEmpty(b) && a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() &&
           a.getMinY() < b.getMaxY() && b.getMinY() < a.getMaxY();
}

}  // namespace

void SettledGroupsCache::setEnabled(bool enabled) {
    cacheEnabled = enabled;
}

bool SettledGroupsCache::isEnabled() {
    return cacheEnabled;
}

SettledGroupsCache::~SettledGroupsCache() {
    release();
}

// Equality here decides whether pixels drawn earlier are used again, so a new field that affects
// how a group looks has to be compared here as well. `node` serves only as an identity in this
// comparison and is not followed.
bool SettledGroupsCache::ChildState::operator==(const ChildState& o) const {
    return node == o.node && pieces == o.pieces && visible == o.visible && live == o.live &&
           group == o.group && sameMatrix(transform, o.transform);
}

bool SettledGroupsCache::Setting::operator==(const Setting& o) const {
    return pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight &&
           effectsShown == o.effectsShown && sameMatrix(transform, o.transform) &&
           sameMatrix(projection, o.projection);
}

void SettledGroupsCache::release() {
    // `framebuffer` is a plain handle, so nothing frees it unless this call does; zeroing it keeps
    // a second release() from deleting the same one again. `failureLogged` is left alone, so a
    // failure is reported once and not after each retry.
    engine::deleteFramebuffer(framebuffer);
    framebuffer = 0;
    picture = nullptr;
    valid = false;
    cached.clear();
    cachedBoxes.clear();
}

// ---- drawing ----------------------------------------------------------------------------------

void SettledGroupsCache::draw(engine::Renderer* renderer, const Mat4& transform, float globalOrder,
                              const engine::RefVector<Node>& children) {
    // Every child's state, kept for the next frame's comparison, and whether it is live now.
    current.clear();
    liveNow.assign(children.size(), false);
    previousIndexBuilt = false;
    for (size_t i = 0; i < children.size(); ++i) {
        current.push_back(stateOf(children.at(i), globalOrder));
        // A group being dragged gets a new transform each frame and stays live. On the first frame
        // with an unchanged state it settles and goes into the picture. A child not seen in the
        // previous frame is live for one frame.
        liveNow[i] = current.back().live || changedSinceLastFrame(current.back(), i);
    }
    // Must come after the loop, which still compares against last frame's states. From here on
    // `previous` holds the states of this frame, and the code below reads them under that name.
    previous.swap(current);

    const engine::Renderer::Target& target = renderer->getCurrentTarget();
    Setting setting;
    setting.transform = transform;
    setting.projection = target.projection;
    setting.pixelWidth = target.pixelWidth;
    setting.pixelHeight = target.pixelHeight;
    setting.effectsShown = GroupEffects::areShown();
    // While the board itself moves (a screen sliding in, a resize), the picture would have to
    // be made every frame: everything is drawn directly until the setting holds for a frame.
    const bool settingChanged = !hadFrame || !(previousSetting == setting);
    previousSetting = setting;
    hadFrame = true;

    // Children from `direct` on are drawn directly over the picture: the first one whose box is
    // not known and all above it, and the live groups on top of every settled one.
    size_t direct = children.size();
    // The picture is not thrown away here. If the setting it was made for comes back and holds for
    // a frame, update() can use it again.
    if (settingChanged || !isFlat(setting.projection) || target.pixelWidth <= 0 ||
        target.pixelHeight <= 0)
        direct = 0;
    for (size_t i = 0; i < direct; ++i) {
        // A child that is not a plain group cannot go into the picture, and neither can what
        // stands above it: the quad is drawn first, so those would end up underneath.
        if (!previous[i].group) {
            direct = i;
            break;
        }
    }
    while (direct > 0 && liveNow[direct - 1]) --direct;
    // The settled groups below that go in the picture; the live ones among them show through a
    // hole in it.
    settledIndices.clear();
    settledStates.clear();
    Rect hole;
    // Trimming the live tail leaves either `direct` at 0 or a settled child just below it, so at
    // least one settled group is found when the loop runs. With settled, live, settled, live,
    // live, `direct` becomes 3: children 0 and 2 go into the picture, and child 1 needs the hole.
    for (size_t i = 0; i < direct; ++i) {
        if (!liveNow[i]) {
            settledIndices.push_back(i);
            settledStates.push_back(previous[i]);
        } else {
            hole = unite(hole, pixelBox(setting, children.at(i), true));
        }
    }

    // With nothing settled update() is not called and the old picture stays for later. When no
    // picture can be made, the whole board is drawn the ordinary way, so the cache never costs the
    // frame its content.
    if (settledIndices.empty() || !update(renderer, setting, children)) {
        cachedCount = 0;
        for (size_t i = 0; i < children.size(); ++i) children.at(i)->visit(renderer, transform);
        return;
    }
    cachedCount = settledIndices.size();
    hole = hole.intersection(cachedBox);
    // The quad has to precede the visits below, which draw over it or into its hole.
    submitQuad(renderer, setting, globalOrder, hole);
    // Settled groups are drawn again inside the hole because some may lie below the live group and
    // some above it, and one flat picture cannot hold something between its layers. The scissor
    // keeps them from being blended a second time where the quad already shows them, which would
    // thicken translucent edges.
    if (!isEmpty(hole)) {
        // In the hole, everything below `direct` that meets it, in its order.
        engine::CallbackDrawCommand clip;
        clip.init(globalOrder, [renderer, hole] { renderer->pushPixelScissor(hole); });
        renderer->addCommand(&clip);
        size_t settled = 0;
        for (size_t i = 0; i < direct; ++i) {
            const bool live = liveNow[i];
            const Rect box = live ? pixelBox(setting, children.at(i), true) : cachedBoxes[settled];
            if (!live)
                ++settled;
            if (meets(box, hole))
                children.at(i)->visit(renderer, transform);
        }
        engine::CallbackDrawCommand unclip;
        unclip.init(globalOrder, [renderer] { renderer->popScissor(); });
        renderer->addCommand(&unclip);
    }
    for (size_t i = direct; i < children.size(); ++i) children.at(i)->visit(renderer, transform);
}

// Starts from the fields that every child has; a child that cannot be cached returns early as
// live, with `group` still unset.
SettledGroupsCache::ChildState SettledGroupsCache::stateOf(const Node* child,
                                                           float globalOrder) const {
    ChildState state;
    state.node = child;
    state.transform = child->getNodeToParentTransform();
    state.visible = child->isVisible();
    const auto* group = dynamic_cast<const PuzzleContainer*>(child);
    // Only groups are known to draw premultiplied "over" (or adding no alpha), and only in the
    // board's own global order, which the picture's quad keeps.
    if (!group || child->getDrawOrder() < 0 || child->getGlobalDrawOrder() != globalOrder) {
        state.live = true;
        return state;
    }
    state.group = true;
    state.pieces = group->getPuzzleItems().size();
    const GroupEffects& effects = group->getEffects();
    // These effects change the look of a group that lies still, so an unchanged transform alone
    // does not make it settled.
    state.live = effects.isHeld() || effects.getLift() > 0.0f || effects.getHighlight() > 0.0f;
    // One piece image with another blend mode disqualifies the whole group, since the picture is
    // composed and later drawn with premultiplied blending.
    for (const PuzzleItem* item : group->getPuzzleItems()) {
        const engine::RenderTexture* image = item->getImage();
        if (image && image->getSprite()->getBlendFunc() != engine::BlendFunc::alphaPremultiplied())
            state.group = false;
    }
    state.live = state.live || !state.group;
    return state;
}

// Children mostly keep their index, so the same place is tried first. The lookup by node is built
// at most once per draw(), on the first mismatch, which keeps a reordering from costing a search
// through the list for each child.
bool SettledGroupsCache::changedSinceLastFrame(const ChildState& state, size_t index) {
    if (index < previous.size() && previous[index].node == state.node)
        return previous[index] != state;
    // The order changed: look the child up wherever it stood.
    if (!previousIndexBuilt) {
        previousIndex.clear();
        for (size_t k = 0; k < previous.size(); ++k) previousIndex[previous[k].node] = k;
        previousIndexBuilt = true;
    }
    auto found = previousIndex.find(state.node);
    return found == previousIndex.end() || previous[found->second] != state;
}

// True means the picture shows exactly the settled groups and the quad may be drawn; false means
// there is no usable picture.
bool SettledGroupsCache::update(engine::Renderer* renderer, const Setting& setting,
                                const engine::RefVector<Node>& children) {
    if (valid && cachedSetting == setting) {
        // The picture can be extended when what it holds is the unchanged bottom part of the new
        // list. Holding A B, it is appended to for A B C, but mended for A C or B A.
        const bool prefix = cached.size() <= settledStates.size() &&
                            std::equal(cached.begin(), cached.end(), settledStates.begin());
        if (prefix && cached.size() == settledStates.size())
            return true;
        // Either may refuse when a group reaches beyond the picture's box. Nothing has been drawn
        // by then, and render() starts over with a new box.
        if (prefix ? append(renderer, setting, children) : mend(renderer, setting, children))
            return true;
    }
    return render(renderer, setting, children);
}

// Makes the picture from nothing, over the smallest box that takes in the settled groups. This is
// the one place where `cachedBox` is set; the other two ways work within it.
bool SettledGroupsCache::render(engine::Renderer* renderer, const Setting& setting,
                                const engine::RefVector<Node>& children) {
    Rect box;
    cachedBoxes.resize(settledIndices.size());
    for (size_t k = 0; k < settledIndices.size(); ++k) {
        cachedBoxes[k] = pixelBox(setting, children.at(settledIndices[k]), false);
        box = unite(box, cachedBoxes[k]);
    }
    // Cleared before the attempt, so that an early return leaves the picture unusable and the next
    // update() comes back here.
    valid = false;
    cachedBox = box;
    // When no settled group is visible there is nothing to allocate or draw. The result is still
    // valid, and submitQuad() draws nothing for an empty box.
    if (!isEmpty(box)) {
        if (!reserve(static_cast<int>(box.size.width), static_cast<int>(box.size.height)))
            return false;
        drawInto(renderer, setting, children, settledIndices, Rect(), true);
    }
    ++renders;
    cached = settledStates;
    cachedSetting = setting;
    valid = true;
    return true;
}

// Brings the picture up to date after groups left, arrived or changed places. The box does not
// shrink when groups leave it.
bool SettledGroupsCache::mend(engine::Renderer* renderer, const Setting& setting,
                              const engine::RefVector<Node>& children) {
    // The groups the picture holds that are still there, unchanged and in the same order, keep
    // their pixels outside the boxes of the others: only those boxes are drawn again.
    cachedIndex.clear();
    for (size_t j = 0; j < cached.size(); ++j) cachedIndex[cached[j].node] = j;
    std::vector<bool> kept(cached.size(), false);
    std::vector<Rect> boxes(settledStates.size());
    Rect dirty;
    size_t nextKept = 0;  // kept groups are taken in the picture's order
    for (size_t k = 0; k < settledStates.size(); ++k) {
        auto found = cachedIndex.find(settledStates[k].node);
        // A match is kept only if it stands after the last kept one, so kept groups have the same
        // stacking in both lists. For A B C turned into B C A, B and C are kept, while A at 0 lies
        // before `nextKept` 3 and is drawn again.
        if (found != cachedIndex.end() && found->second >= nextKept &&
            cached[found->second] == settledStates[k]) {
            boxes[k] = cachedBoxes[found->second];
            kept[found->second] = true;
            nextKept = found->second + 1;
            continue;
        }
        boxes[k] = pixelBox(setting, children.at(settledIndices[k]), false);
        // Returning here is harmless: only locals and the lookup have been touched, and the
        // picture and its records are as before.
        if (!isEmpty(boxes[k]) && !inside(boxes[k], cachedBox))
            return false;
        dirty = unite(dirty, boxes[k]);
    }
    for (size_t j = 0; j < cached.size(); ++j) {
        // Groups that left or changed must also be wiped from where they used to be, hence their
        // old boxes besides the new ones.
        if (!kept[j])
            dirty = unite(dirty, cachedBoxes[j]);
    }
    dirty = dirty.intersection(cachedBox);
    if (!isEmpty(dirty)) {
        // Clearing `dirty` also wipes the parts of kept groups that reach into it, so those are
        // drawn again as well, from the bottom up. If `dirty` is empty, as when an invisible group
        // goes away, only the records change.
        std::vector<size_t> redrawn;
        for (size_t k = 0; k < boxes.size(); ++k) {
            if (meets(boxes[k], dirty))
                redrawn.push_back(settledIndices[k]);
        }
        drawInto(renderer, setting, children, redrawn, dirty, true);
    }
    ++mends;
    cached = settledStates;
    cachedBoxes = std::move(boxes);
    return true;
}

// Draws just the new groups over the existing pixels, without clearing. This is right only because
// they stand above everything the picture holds, as update() has checked.
bool SettledGroupsCache::append(engine::Renderer* renderer, const Setting& setting,
                                const engine::RefVector<Node>& children) {
    const size_t from = cached.size();
    std::vector<size_t> added(settledIndices.begin() + static_cast<std::ptrdiff_t>(from),
                              settledIndices.end());
    Rect box;
    for (size_t k = from; k < settledIndices.size(); ++k) {
        cachedBoxes.push_back(pixelBox(setting, children.at(settledIndices[k]), false));
        box = unite(box, cachedBoxes.back());
    }
    if (!isEmpty(box)) {
        // Only inside what the picture covers; beyond it, the picture is made anew.
        if (!inside(box, cachedBox))
            return false;
        drawInto(renderer, setting, children, added, Rect(), false);
    }
    ++appends;
    cached = settledStates;
    return true;
}

// Draws the children at `indices`, in that order, into the picture. `cachedBox` must not be empty,
// as its size is a divisor here, and the framebuffer must exist; the callers see to both.
void SettledGroupsCache::drawInto(engine::Renderer* renderer, const Setting& setting,
                                  const engine::RefVector<Node>& children,
                                  const std::vector<size_t>& indices, const Rect& clip,
                                  bool clear) {
    const Rect& box = cachedBox;
    // The target's clip space onto the picture's: target pixel (x, y) lands on picture pixel
    // (x - box.x, y - box.y).
    Mat4 clipToPicture;
    // For an 800 pixel target and a box from x 100 that is 200 wide, the scale is 4 and the offset
    // (800 - 200) / 200 - 1 = 2. Target pixel 100 is clip -0.75 and lands on -1, the picture's
    // left edge; pixel 300 is clip -0.25 and lands on 1, its right edge.
    clipToPicture.m[0] = static_cast<float>(setting.pixelWidth) / box.size.width;
    clipToPicture.m[5] = static_cast<float>(setting.pixelHeight) / box.size.height;
    clipToPicture.m[12] =
        (static_cast<float>(setting.pixelWidth) - 2.0f * box.origin.x) / box.size.width - 1.0f;
    clipToPicture.m[13] =
        (static_cast<float>(setting.pixelHeight) - 2.0f * box.origin.y) / box.size.height - 1.0f;
    engine::Renderer::Target target;
    target.framebuffer = framebuffer;
    target.pixelWidth = static_cast<int>(box.size.width);
    target.pixelHeight = static_cast<int>(box.size.height);
    // The shift to the picture sits in the projection alone. The groups are visited with the same
    // transform as on the target, and so fall on the same pixel positions.
    target.projection = clipToPicture * setting.projection;
    target.pixelsPerUnitX = renderer->getCurrentTarget().pixelsPerUnitX;
    target.pixelsPerUnitY = renderer->getCurrentTarget().pixelsPerUnitY;
    target.clear = clear;
    target.clearColor = engine::FloatColor{0.0f, 0.0f, 0.0f, 0.0f};
    if (!isEmpty(clip)) {
        target.clipped = true;
        // The clip box comes in target pixels and is made relative to the picture's corner. The
        // casts lose nothing, since pixelBox() yields whole pixels.
        target.clipX = static_cast<int>(clip.origin.x - box.origin.x);
        target.clipY = static_cast<int>(clip.origin.y - box.origin.y);
        target.clipWidth = static_cast<int>(clip.size.width);
        target.clipHeight = static_cast<int>(clip.size.height);
    }
    renderer->pushTarget(target);
    for (size_t i : indices) children.at(i)->visit(renderer, setting.transform);
    renderer->popTarget();
}

// Gives the box, in target pixels, of what a group draws, or an empty one for a child that is no
// group, is hidden, has no visible image or lies off the target. `live` picks the reach of the
// effects around each piece, which differs between a live and a resting group.
Rect SettledGroupsCache::pixelBox(const Setting& setting, const Node* child, bool live) const {
    const auto* group = dynamic_cast<const PuzzleContainer*>(child);
    if (!group || !group->isVisible())
        return Rect();
    const Mat4 toPixels =
        clipToPixels(setting.pixelWidth, setting.pixelHeight) * setting.projection;
    const Mat4 groupToPixels = toPixels * setting.transform * group->getNodeToParentTransform();
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool any = false;
    for (const PuzzleItem* item : group->getPuzzleItems()) {
        const engine::RenderTexture* image = item->getImage();
        if (!image || !item->isVisible() || !image->isVisible())
            continue;
        const float w = static_cast<float>(image->getPixelWidth());
        const float h = static_cast<float>(image->getPixelHeight());
        float reach = 0.0f;
        if (setting.effectsShown) {
            reach = live ? GroupEffects::liveReach(w / 2.0f, h / 2.0f)
                         : GroupEffects::restingReach(w / 2.0f, h / 2.0f);
        }
        const Mat4 imageToPixels =
            groupToPixels * item->getNodeToParentTransform() * image->getNodeToParentTransform();
        // The reach widens the image on all sides: a 100 pixel image with a reach of 6 spans -6 to
        // 106. It is added before the transform, so it is scaled and turned along with the piece.
        const Rect r =
            imageToPixels.transformRect(Rect(-reach, -reach, w + 2.0f * reach, h + 2.0f * reach));
        // The first rectangle sets the bounds. Starting from the zeros above would pull the
        // target's corner into every box.
        if (!any) {
            minX = r.getMinX();
            minY = r.getMinY();
            maxX = r.getMaxX();
            maxY = r.getMaxY();
            any = true;
        } else {
            minX = std::min(minX, r.getMinX());
            minY = std::min(minY, r.getMinY());
            maxX = std::max(maxX, r.getMaxX());
            maxY = std::max(maxY, r.getMaxY());
        }
    }
    if (!any)
        return Rect();
    // Whole pixels, a pixel of slack for rounding, cut to the target.
    const float left = std::max(0.0f, std::floor(minX) - 1.0f);
    const float bottom = std::max(0.0f, std::floor(minY) - 1.0f);
    const float right = std::min(static_cast<float>(setting.pixelWidth), std::ceil(maxX) + 1.0f);
    const float top = std::min(static_cast<float>(setting.pixelHeight), std::ceil(maxY) + 1.0f);
    // Edges at 10.4 and 20.2 become 9 and 22. A group wholly to the left, ending at -5, gives
    // right = -4 against left = 0 and so counts as empty.
    if (right <= left || top <= bottom)
        return Rect();
    return Rect(left, bottom, right - left, top - bottom);
}

// Makes sure the picture has at least this size. Making a new one loses the old pixels, so the
// caller has to draw everything again afterwards.
bool SettledGroupsCache::reserve(int width, int height) {
    if (picture && picture->getPixelWidth() >= width && picture->getPixelHeight() >= height)
        return true;
    // Grows only, so that the picture is not made again for every small change of the box.
    if (picture) {
        // Each side grows by itself: a 300 x 200 picture asked for 250 x 260 becomes 300 x 260.
        width = std::max(width, picture->getPixelWidth());
        height = std::max(height, picture->getPixelHeight());
    }
    // The old picture goes before the new one is made, so this cache does not hold both at once.
    // It also means that after a failure there is none left.
    release();
    engine::RefPtr<engine::Texture> texture(engine::Texture::createEmpty(width, height));
    const unsigned made = texture ? engine::createFramebufferFor(texture.get()) : 0;
    if (!made) {
        if (!failureLogged) {
            ENGINE_LOG_WARN("board",
                            "cannot make a %d x %d picture of the settled groups; drawing them "
                            "one by one",
                            width, height);
            failureLogged = true;
        }
        return false;
    }
    // One picture pixel is meant to cover exactly one target pixel, so smoothing between
    // neighbours could only blur the pieces.
    texture->setNearestFiltering();
    picture = texture;
    framebuffer = made;
    return true;
}

void SettledGroupsCache::submitQuad(engine::Renderer* renderer, const Setting& setting,
                                    float globalOrder, const Rect& hole) const {
    if (isEmpty(cachedBox) || !picture)
        return;
    // The box's corners back from target pixels to the target's world units, where the quad is
    // submitted untransformed.
    const Mat4 toWorld =
        (clipToPixels(setting.pixelWidth, setting.pixelHeight) * setting.projection)
            .inverseAffine();
    // Texture coordinates are divided by the picture's size, not the box's, because reserve() may
    // have left it larger. A box 200 wide in a picture 256 wide uses 0 to 0.78125.
    const float pictureWidth = static_cast<float>(picture->getPixelWidth());
    const float pictureHeight = static_cast<float>(picture->getPixelHeight());
    const engine::RgbaColor white{255, 255, 255, 255};
    auto corner = [&](float x, float y) {
        const engine::Vec2 p = toWorld.transformPoint(engine::Vec2(x, y));
        return engine::Vertex{
            {p.x, p.y, 0.0f},
            white,
            {(x - cachedBox.getMinX()) / pictureWidth, (y - cachedBox.getMinY()) / pictureHeight}};
    };
    // The box whole, or the four bands around the hole.
    std::vector<Rect> parts;
    if (isEmpty(hole)) {
        parts.push_back(cachedBox);
    } else {
        // The bands below and above the hole take the full width, and those beside it only its
        // height, so none overlap and nothing is blended twice. For a box of 100 x 100 and a hole
        // from (40, 30) to (60, 50) they measure 100 x 30, 100 x 50, 40 x 20 and 40 x 20.
        const Rect& b = cachedBox;
        parts.push_back(Rect(b.getMinX(), b.getMinY(), b.size.width, hole.getMinY() - b.getMinY()));
        parts.push_back(
            Rect(b.getMinX(), hole.getMaxY(), b.size.width, b.getMaxY() - hole.getMaxY()));
        parts.push_back(
            Rect(b.getMinX(), hole.getMinY(), hole.getMinX() - b.getMinX(), hole.size.height));
        parts.push_back(
            Rect(hole.getMaxX(), hole.getMinY(), b.getMaxX() - hole.getMaxX(), hole.size.height));
    }
    // Four is enough: there is either the whole box or one band for each side of the hole.
    engine::VertexQuad quads[4];
    int count = 0;
    for (const Rect& r : parts) {
        if (isEmpty(r))
            continue;
        engine::VertexQuad& quad = quads[count++];
        quad.bl = corner(r.getMinX(), r.getMinY());
        quad.tl = corner(r.getMinX(), r.getMaxY());
        quad.br = corner(r.getMaxX(), r.getMinY());
        quad.tr = corner(r.getMaxX(), r.getMaxY());
    }
    // Happens when the hole takes up the whole box.
    if (count == 0)
        return;
    // The groups were blended onto transparent black, so the picture's colours are already
    // multiplied by their alpha. A blend mode that multiplies by alpha again would darken the soft
    // edges.
    engine::QuadDrawCommand command;
    command.init(globalOrder, picture->getName(), engine::ShaderProgram::getBuiltin(),
                 engine::BlendFunc::alphaPremultiplied(), quads, count, Mat4::identity());
    renderer->addCommand(&command);
}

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

bool cacheEnabled = true;

bool sameMatrix(const Mat4& a, const Mat4& b) {
    return std::equal(std::begin(a.m), std::end(a.m), std::begin(b.m));
}

// Whether `projection` keeps x and y apart from z and w (an orthographic projection), so that
// a rectangle of target pixels is a rectangle of world units.
bool isFlat(const Mat4& projection) {
    return projection.m[3] == 0.0f && projection.m[7] == 0.0f && projection.m[11] == 0.0f &&
           projection.m[15] == 1.0f && projection.m[1] == 0.0f && projection.m[4] == 0.0f;
}

// From the target's clip space (-1 .. 1) to its pixels.
Mat4 clipToPixels(int pixelWidth, int pixelHeight) {
    Mat4 m;
    m.m[0] = static_cast<float>(pixelWidth) / 2.0f;
    m.m[5] = static_cast<float>(pixelHeight) / 2.0f;
    m.m[12] = static_cast<float>(pixelWidth) / 2.0f;
    m.m[13] = static_cast<float>(pixelHeight) / 2.0f;
    return m;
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

bool SettledGroupsCache::ChildState::operator==(const ChildState& o) const {
    return node == o.node && pieces == o.pieces && visible == o.visible && live == o.live &&
           sameMatrix(transform, o.transform);
}

bool SettledGroupsCache::Setting::operator==(const Setting& o) const {
    return pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight &&
           effectsShown == o.effectsShown && sameMatrix(transform, o.transform) &&
           sameMatrix(projection, o.projection);
}

void SettledGroupsCache::release() {
    engine::deleteFramebuffer(framebuffer);
    framebuffer = 0;
    picture = nullptr;
    valid = false;
    cached.clear();
}

// ---- drawing ----------------------------------------------------------------------------------

void SettledGroupsCache::draw(engine::Renderer* renderer, const Mat4& transform, float globalOrder,
                              const engine::RefVector<Node>& children) {
    // The lowest live child; every child's state is kept for the next frame's comparison.
    current.clear();
    previousIndexBuilt = false;
    size_t settled = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        current.push_back(stateOf(children.at(i), globalOrder));
        if (settled == children.size() &&
            (current.back().live || changedSinceLastFrame(current.back(), i)))
            settled = i;
    }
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
    if (settingChanged || !isFlat(setting.projection) || target.pixelWidth <= 0 ||
        target.pixelHeight <= 0)
        settled = 0;

    if (settled > 0) {
        // The picture still shows the lowest groups as they are: it holds them all, or more
        // settled on top of them (a drop) are drawn over what it has.
        const bool kept = valid && cached.size() <= settled && cachedSetting == setting &&
                          std::equal(cached.begin(), cached.end(), previous.begin());
        const bool holds = kept && cached.size() == settled;
        if (!holds && !(kept && append(renderer, setting, children, settled)) &&
            !render(renderer, setting, children, settled))
            settled = 0;
    }
    cachedCount = settled;
    if (settled > 0)
        submitQuad(renderer, setting, globalOrder);
    for (size_t i = settled; i < children.size(); ++i) children.at(i)->visit(renderer, transform);
}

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
    state.pieces = group->getPuzzleItems().size();
    const GroupEffects& effects = group->getEffects();
    state.live = effects.isHeld() || effects.getLift() > 0.0f || effects.getHighlight() > 0.0f;
    for (const PuzzleItem* item : group->getPuzzleItems()) {
        const engine::RenderTexture* image = item->getImage();
        if (image && image->getSprite()->getBlendFunc() != engine::BlendFunc::alphaPremultiplied())
            state.live = true;
    }
    return state;
}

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

bool SettledGroupsCache::render(engine::Renderer* renderer, const Setting& setting,
                                const engine::RefVector<Node>& children, size_t count) {
    const Rect box = pixelBox(setting, children, 0, count);
    valid = false;
    cachedBox = box;
    if (box.size.width > 0.0f && box.size.height > 0.0f) {
        if (!reserve(static_cast<int>(box.size.width), static_cast<int>(box.size.height)))
            return false;
        drawInto(renderer, setting, children, 0, count, true);
    }
    ++renders;
    cached.assign(previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(count));
    cachedSetting = setting;
    valid = true;
    return true;
}

bool SettledGroupsCache::append(engine::Renderer* renderer, const Setting& setting,
                                const engine::RefVector<Node>& children, size_t count) {
    const size_t from = cached.size();
    const Rect box = pixelBox(setting, children, from, count);
    const bool drawsSomething = box.size.width > 0.0f && box.size.height > 0.0f;
    if (drawsSomething) {
        // Only inside what the picture covers; beyond it, the picture is made anew.
        if (cachedBox.size.width <= 0.0f || box.getMinX() < cachedBox.getMinX() ||
            box.getMinY() < cachedBox.getMinY() || box.getMaxX() > cachedBox.getMaxX() ||
            box.getMaxY() > cachedBox.getMaxY())
            return false;
        drawInto(renderer, setting, children, from, count, false);
    }
    ++appends;
    cached.assign(previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

void SettledGroupsCache::drawInto(engine::Renderer* renderer, const Setting& setting,
                                  const engine::RefVector<Node>& children, size_t from,
                                  size_t count, bool clear) {
    const Rect& box = cachedBox;
    // The target's clip space onto the picture's: target pixel (x, y) lands on picture pixel
    // (x - box.x, y - box.y).
    Mat4 clipToPicture;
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
    target.projection = clipToPicture * setting.projection;
    target.pixelsPerUnitX = renderer->getCurrentTarget().pixelsPerUnitX;
    target.pixelsPerUnitY = renderer->getCurrentTarget().pixelsPerUnitY;
    target.clear = clear;
    target.clearColor = engine::FloatColor{0.0f, 0.0f, 0.0f, 0.0f};
    renderer->pushTarget(target);
    for (size_t i = from; i < count; ++i) children.at(i)->visit(renderer, setting.transform);
    renderer->popTarget();
}

Rect SettledGroupsCache::pixelBox(const Setting& setting, const engine::RefVector<Node>& children,
                                  size_t from, size_t count) const {
    const Mat4 toPixels =
        clipToPixels(setting.pixelWidth, setting.pixelHeight) * setting.projection;
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    bool any = false;
    for (size_t i = from; i < count; ++i) {
        const auto* group = dynamic_cast<const PuzzleContainer*>(children.at(i));
        if (!group || !group->isVisible())
            continue;
        const Mat4 groupToPixels = toPixels * setting.transform * group->getNodeToParentTransform();
        for (const PuzzleItem* item : group->getPuzzleItems()) {
            const engine::RenderTexture* image = item->getImage();
            if (!image || !item->isVisible() || !image->isVisible())
                continue;
            const float w = static_cast<float>(image->getPixelWidth());
            const float h = static_cast<float>(image->getPixelHeight());
            const float reach =
                setting.effectsShown ? GroupEffects::restingReach(w / 2.0f, h / 2.0f) : 0.0f;
            const Mat4 imageToPixels = groupToPixels * item->getNodeToParentTransform() *
                                       image->getNodeToParentTransform();
            const Rect r = imageToPixels.transformRect(
                Rect(-reach, -reach, w + 2.0f * reach, h + 2.0f * reach));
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
    }
    if (!any)
        return Rect();
    // Whole pixels, a pixel of slack for rounding, cut to the target.
    const float left = std::max(0.0f, std::floor(minX) - 1.0f);
    const float bottom = std::max(0.0f, std::floor(minY) - 1.0f);
    const float right = std::min(static_cast<float>(setting.pixelWidth), std::ceil(maxX) + 1.0f);
    const float top = std::min(static_cast<float>(setting.pixelHeight), std::ceil(maxY) + 1.0f);
    if (right <= left || top <= bottom)
        return Rect();
    return Rect(left, bottom, right - left, top - bottom);
}

bool SettledGroupsCache::reserve(int width, int height) {
    if (picture && picture->getPixelWidth() >= width && picture->getPixelHeight() >= height)
        return true;
    // Grows only, so that the picture is not made again for every small change of the box.
    if (picture) {
        width = std::max(width, picture->getPixelWidth());
        height = std::max(height, picture->getPixelHeight());
    }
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
    texture->setNearestFiltering();
    picture = texture;
    framebuffer = made;
    return true;
}

void SettledGroupsCache::submitQuad(engine::Renderer* renderer, const Setting& setting,
                                    float globalOrder) const {
    if (cachedBox.size.width <= 0.0f || cachedBox.size.height <= 0.0f || !picture)
        return;
    // The box's corners back from target pixels to the target's world units, where the quad is
    // submitted untransformed.
    const Mat4 toWorld =
        (clipToPixels(setting.pixelWidth, setting.pixelHeight) * setting.projection)
            .inverseAffine();
    const float u = cachedBox.size.width / static_cast<float>(picture->getPixelWidth());
    const float v = cachedBox.size.height / static_cast<float>(picture->getPixelHeight());
    const engine::RgbaColor white{255, 255, 255, 255};
    auto corner = [&](float x, float y, float s, float t) {
        const engine::Vec2 p = toWorld.transformPoint(engine::Vec2(x, y));
        return engine::Vertex{{p.x, p.y, 0.0f}, white, {s, t}};
    };
    engine::VertexQuad quad;
    quad.bl = corner(cachedBox.getMinX(), cachedBox.getMinY(), 0.0f, 0.0f);
    quad.tl = corner(cachedBox.getMinX(), cachedBox.getMaxY(), 0.0f, v);
    quad.br = corner(cachedBox.getMaxX(), cachedBox.getMinY(), u, 0.0f);
    quad.tr = corner(cachedBox.getMaxX(), cachedBox.getMaxY(), u, v);
    engine::QuadDrawCommand command;
    command.init(globalOrder, picture->getName(), engine::ShaderProgram::getBuiltin(),
                 engine::BlendFunc::alphaPremultiplied(), &quad, 1, Mat4::identity());
    renderer->addCommand(&command);
}

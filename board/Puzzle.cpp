#include "board/Puzzle.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "board/PuzzleContainer.h"
#include "board/PuzzleItem.h"
#include "data/PackageDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/input/Touch.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/RenderTextureAtlas.h"
#include "render/Edge.h"
#include "render/PieceImageBatch.h"

using engine::Vec2;

namespace {

constexpr const char* kMaskPicture = "alpha.png";

// Depths of the groups among the board's children.
constexpr int kDepthResting = 0;
constexpr int kDepthLastDragged = 1;
constexpr int kDepthDragged = 2;

}  // namespace

int starsForTime(float seconds, const std::vector<int>& limits) {
    const size_t usable = std::min<size_t>(limits.size(), 2);
    for (size_t k = 0; k < usable; ++k) {
        if (seconds < static_cast<float>(limits[k]))
            return 3 - static_cast<int>(k);
    }
    return 1;
}

namespace {

// The smallest mask side, and how far from square a mask may be, that still shape a joint: the
// mask is stretched over a diamond as wide as the cell, so a thin or tiny one only blurs.
constexpr int kSmallestMaskSide = 16;
constexpr float kLongestMaskProportion = 1.25f;

// Why `mask` cannot shape the joints, or empty.
std::string maskShapeProblem(const engine::Texture* mask) {
    const int w = mask->getPixelWidth(), h = mask->getPixelHeight();
    if (std::min(w, h) < kSmallestMaskSide ||
        static_cast<float>(std::max(w, h)) >
            kLongestMaskProportion * static_cast<float>(std::min(w, h))) {
        return "is " + std::to_string(w) + " x " + std::to_string(h) +
               " pixels; the cut needs a square picture of at least " +
               std::to_string(kSmallestMaskSide) + " pixels a side";
    }
    return {};
}

// Says once per mask (or once for a missing one) why the pieces are cut straight.
void warnOfUnusableMask(const engine::Texture* mask, const std::string& problem) {
    static std::set<const engine::Texture*> warned;
    if (!warned.insert(mask).second)
        return;
    ENGINE_LOG_WARN("board", "the mask \"%s\" %s; the pieces are cut straight", kMaskPicture,
                    problem.c_str());
}

}  // namespace

Puzzle* Puzzle::create(const std::string& picturePath, int gridSize, engine::Size boardSize) {
    Puzzle* board = engine::makeAutoreleased<Puzzle>();
    board->initWith(picturePath, gridSize, boardSize);
    return board;
}

Puzzle::~Puzzle() = default;

bool Puzzle::initWith(const std::string& picturePath, int n, engine::Size boardSize) {
    TouchNode::init();
    setContentSize(boardSize);
    gridSize = n;

    // ---- what the pieces are cut from
    engine::TextureCache* cache = engine::nodeServices().textureCache;
    // A picture that is not square is cut from its centred square, as every screen shows it.
    engine::Texture* source = cache->getOrLoadSquare(picturePath);
    if (!source) {
        ENGINE_LOG_WARN("board", "cannot load the picture \"%s\"; the board stays empty",
                        picturePath.c_str());
        return false;
    }
    if (n < 1 || n > source->getPixelWidth() || n > source->getPixelHeight()) {
        ENGINE_LOG_WARN("board", "cannot cut the %d x %d picture \"%s\" into %d x %d pieces",
                        source->getPixelWidth(), source->getPixelHeight(), picturePath.c_str(), n,
                        n);
        return false;
    }
    // A mask that cannot shape a joint (missing, or not the square it is stretched to) gives
    // straight cuts: the puzzle can still be played.
    engine::Texture* mask = cache->getOrLoad(kMaskPicture);
    const std::string maskProblem = mask ? maskShapeProblem(mask) : "cannot be loaded";
    if (!maskProblem.empty()) {
        warnOfUnusableMask(mask, maskProblem);
        mask = nullptr;
    }
    source->setNearestFiltering();
    picture = source;
    if (mask)
        maskAlpha = cache->getAlphaCopy(kMaskPicture);

    // ---- the pieces, row by row, each in a group of its own scattered over the board
    const float w = static_cast<float>(source->getPixelWidth()) / static_cast<float>(n);
    const float h = static_cast<float>(source->getPixelHeight()) / static_cast<float>(n);
    const float halfW = boardSize.width / 2.0f;
    const float halfH = boardSize.height / 2.0f;
    // All piece images share the pages of one atlas, so the board is drawn in a call per page,
    // and they are rendered together once every piece has its sides.
    engine::RenderTextureAtlas* atlas =
        engine::RenderTextureAtlas::create(static_cast<int>(w + w), static_cast<int>(h + h), n * n);
    PieceImageBatch images(picture.get(), n, atlas);
    // Every piece's sides and place first; the images are made while the shapes are drawn, and
    // the pieces and their groups while the images are.
    struct Cut {
        PieceSides sides;
        size_t image;  // its number in the batch
        Vec2 place;
    };
    std::vector<Cut> cuts;
    cuts.reserve(static_cast<size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const Edge above = i > 0 ? cuts[(i - 1) * n + j].sides.bottom : Edge{};
            const Edge before = j > 0 ? cuts[i * n + j - 1].sides.right : Edge{};
            // The draws come in this order: bottom coin, right coin, y, x.
            const PieceSides sides = mask ? cutPieceSides(i, j, n, above, before, mask,
                                                          [] { return engine::randomInt(0, 1); })
                                          : PieceSides{};  // every side flat
            const size_t image =
                images.addImageMadeInRender(j, i, sides.top, sides.bottom, sides.left, sides.right);
            const float y = engine::randomFloat(-halfH, halfH);
            const float x = engine::randomFloat(-halfW, halfW);
            cuts.push_back(Cut{sides, image, Vec2(x, y)});
        }
    }
    images.render();

    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const Cut& cut = cuts[i * n + j];
            PuzzleItem* item =
                PuzzleItem::create(j, i, w, h, cut.sides.top, cut.sides.bottom, cut.sides.left,
                                   cut.sides.right, n, images.getImageMadeInRender(cut.image));
            PuzzleContainer* group = PuzzleContainer::create();
            group->addItem(item);
            group->setPosition(cut.place);
            addChild(group, kDepthResting);
            containers.pushBack(group);
            itemIndex.emplace(i * n + j, item);
        }
    }

    scheduleUpdate();
    setTouchEnabled(true);
    built = true;
    return true;
}

PuzzleItem* Puzzle::getPuzzleItem(int index) const {
    auto found = itemIndex.find(index);
    return found == itemIndex.end() ? nullptr : found->second;
}

namespace {

// Whether group `a` is drawn below `b`: a lower depth, or the same one given earlier.
bool drawnBelow(const PuzzleContainer* a, const PuzzleContainer* b) {
    if (a->getDrawOrder() != b->getDrawOrder())
        return a->getDrawOrder() < b->getDrawOrder();
    return a->getInsertionOrder() < b->getInsertionOrder();
}

}  // namespace

PuzzleContainer* Puzzle::groupAt(Vec2 worldPoint) const {
    return pick(groupsInDrawingOrder(), worldPoint);
}

std::vector<PuzzleContainer*> Puzzle::groupsInDrawingOrder() const {
    std::vector<PuzzleContainer*> groups(containers.begin(), containers.end());
    std::stable_sort(groups.begin(), groups.end(), drawnBelow);
    return groups;
}

PuzzleContainer* Puzzle::pick(const std::vector<PuzzleContainer*>& groups, Vec2 worldPoint) const {
    // A touch area reaches half a piece beyond what is drawn: a press on a piece that is drawn
    // there goes to it, even when a group above it reaches over it with its touch area.
    PuzzleContainer* byArea = nullptr;
    for (size_t i = groups.size(); i-- > 0;) {
        PuzzleContainer* group = groups[i];
        for (const PuzzleItem* item : group->getPuzzleItems()) {
            const Vec2 local = item->convertToNodeSpace(worldPoint);
            if (!item->containsLocalPoint(local))
                continue;
            if (!maskAlpha || item->isOpaqueAt(local, *maskAlpha))
                return group;
            if (!byArea)
                byArea = group;
        }
    }
    return byArea;
}

// ---- play loop --------------------------------------------------------------------------------

bool Puzzle::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // The board's list follows the drawing order, so the last group hit is the one on top.
    containers.stableSort(drawnBelow);
    if (touchedContainer)
        touchedContainer->getEffects().setHeld(false);
    touchedContainer = nullptr;
    PuzzleContainer* group = pick(
        std::vector<PuzzleContainer*>(containers.begin(), containers.end()), touch->getLocation());
    if (!group)
        return false;
    touchedContainer = group;
    group->setDrawOrder(kDepthDragged);
    group->getEffects().setHeld(true);
    return true;
}

void Puzzle::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!touchedContainer)
        return;
    Vec2 position = touchedContainer->getPosition() + touch->getDelta();
    // Only the group's origin stays on the board; its pieces may hang over the edge.
    const engine::Size& size = getContentSize();
    position.x = std::max(position.x, -size.width / 2.0f);
    position.x = std::min(position.x, size.width / 2.0f);
    position.y = std::max(position.y, -size.height / 2.0f);
    position.y = std::min(position.y, size.height / 2.0f);
    touchedContainer->setPosition(position);
}

void Puzzle::onTouchEnded(engine::Touch*, engine::Event*) {
    if (!touchedContainer)
        return;
    // The completion callback may let go of the board; it must outlive this handler.
    engine::RefPtr<Puzzle> keep(this);
    touchedContainer->getEffects().setHeld(false);
    touchedContainer->split(this, gridSize);

    // Depths for the next pick, and the merged-away groups leave the list. Setting a depth a
    // group already has keeps its place, so carrying on after a removal orders the groups as a
    // fresh walk from the first would.
    for (size_t i = 0; i < containers.size();) {
        PuzzleContainer* group = containers.at(i);
        group->setDrawOrder(group == touchedContainer ? kDepthLastDragged : kDepthResting);
        if (group->beMerged()) {
            containers.erase(i);
        } else {
            ++i;
        }
    }
    touchedContainer = nullptr;

    if (containers.size() == 1 && gameDoneCallback) {
        const int stars =
            starsForTime(elapsedTime, PackageDataManager::getInstance()->getStarTime(gridSize));
        // A copy: the callback may replace itself.
        GameDoneCallback report = gameDoneCallback;
        report(gridSize, elapsedTime, stars);
    }
}

void Puzzle::onTouchCancelled(engine::Touch*, engine::Event*) {
    // The group stays selected where it is, but no finger holds it any more: it settles.
    if (touchedContainer)
        touchedContainer->getEffects().setHeld(false);
}

// ---- drawing ----------------------------------------------------------------------------------

void Puzzle::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform) {
    if (!isVisible())
        return;
    sortAllChildren();
    const engine::RefVector<engine::Node>& groups = getChildren();
    // The picture serves the frames on the screen; pictures taken of the board (render
    // textures), and children below the board's own drawing, keep the plain walk.
    if (!SettledGroupsCache::isEnabled() || renderer->isRenderingToTarget() ||
        (!groups.empty() && groups.at(0)->getDrawOrder() < 0)) {
        TouchNode::visit(renderer, parentTransform);
        return;
    }
    const engine::Mat4 transform = parentTransform * getNodeToParentTransform();
    draw(renderer, transform);
    settledGroups.draw(renderer, transform, getGlobalDrawOrder(), groups);
}

void Puzzle::onExit() {
    TouchNode::onExit();
    settledGroups.release();
}

void Puzzle::update(float seconds) {
    for (PuzzleContainer* group : containers) group->getEffects().advance(seconds);
    elapsedTime += seconds;
    if (timeUpdateCallback) {
        TimeUpdateCallback report = timeUpdateCallback;
        report(elapsedTime);
    }
}

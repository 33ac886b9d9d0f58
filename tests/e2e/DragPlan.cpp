#include "tests/e2e/DragPlan.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace testing_support {

using engine::Vec2;

namespace {

// Whether a piece is drawn at `f` from its middle (in piece sizes) whatever its sides: inside its
// cell, away from the middles of its sides, where a blank may reach a third of a piece into it
// about an eighth of a piece wide.
bool surelyDrawn(Vec2 f) {
    const float x = std::fabs(f.x), y = std::fabs(f.y);
    constexpr float kEdge = 0.47f, kBlankDepth = 0.14f, kBlankHalfWidth = 0.16f;
    if (x > kEdge || y > kEdge)
        return false;
    return !(x > kBlankDepth && y < kBlankHalfWidth) && !(y > kBlankDepth && x < kBlankHalfWidth);
}

}  // namespace

DragPlan::DragPlan(int gridSize, float wIn, float hIn, const std::vector<Vec2>& starts,
                   engine::Rect areaIn, Vec2 solvedCentre)
    : n(gridSize), w(wIn), h(hIn), area(areaIn), centre(solvedCentre), pos(starts) {
    for (size_t i = 0; i < starts.size(); ++i) {
        Group group;
        group.arrival = arrivals++;
        group.items.push_back(static_cast<int>(i));
        groups.push_back(group);
        groupOf.push_back(static_cast<int>(i));
        containers.push_back(static_cast<int>(i));
    }
}

Vec2 DragPlan::target(int index) const {
    const float half = static_cast<float>(n - 1) / 2;
    return centre + Vec2((static_cast<float>(index % n) - half) * w,
                         (half - static_cast<float>(index / n)) * h);
}

bool DragPlan::covers(int group, Vec2 point, float reach) const {
    for (int item : groups[static_cast<size_t>(group)].items) {
        Vec2 d = point - pos[static_cast<size_t>(item)];
        if (std::fabs(d.x) / w + std::fabs(d.y) / h < reach)
            return true;
    }
    return false;
}

std::vector<int> DragPlan::drawOrder() const {
    std::vector<int> order = containers;
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        const Group& ga = groups[static_cast<size_t>(a)];
        const Group& gb = groups[static_cast<size_t>(b)];
        return ga.z != gb.z ? ga.z < gb.z : ga.arrival < gb.arrival;
    });
    return order;
}

int DragPlan::pick(Vec2 point, float margin) const {
    std::vector<int> order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (covers(*it, point, 1.0f)) {
            // The board takes the topmost group drawn at the point, which the model only knows
            // near a piece's middle (no blank reaches there); elsewhere a group below whose
            // touch area reaches the point may be drawn there and be taken instead.
            bool drawn = false;
            for (int item : groups[static_cast<size_t>(*it)].items) {
                const Vec2 d = point - pos[static_cast<size_t>(item)];
                drawn = drawn || surelyDrawn(Vec2(d.x / w, d.y / h));
            }
            if (margin > 0 && !drawn) {
                for (auto below = std::next(it); below != order.rend(); ++below)
                    if (covers(*below, point, 1.0f + margin))
                        return -1;
            }
            return *it;
        }
        if (margin > 0 && covers(*it, point, 1.0f + margin))
            return -1;
    }
    return -1;
}

void DragPlan::setZ(int group, int z) {
    Group& g = groups[static_cast<size_t>(group)];
    if (g.z == z)
        return;
    g.z = z;
    g.arrival = arrivals++;
}

int DragPlan::groupCount() const {
    return static_cast<int>(containers.size());
}

Vec2 DragPlan::parkingSpot(int group) const {
    // The corners of the area, away from the middle where the picture is put together.
    const Vec2 corners[4] = {{area.getMinX() + w / 2, area.getMinY() + h / 2},
                             {area.getMaxX() - w / 2, area.getMinY() + h / 2},
                             {area.getMinX() + w / 2, area.getMaxY() - h / 2},
                             {area.getMaxX() - w / 2, area.getMaxY() - h / 2}};
    return corners[static_cast<size_t>(group + parked) % 4];
}

std::vector<DragPlan::Drag> DragPlan::candidates(bool parking) const {
    std::vector<Drag> found;
    std::vector<int> order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Group& group = groups[static_cast<size_t>(*it)];
        const int first = group.items.front();
        if (pos[static_cast<size_t>(first)].distance(target(first)) < 0.5f)
            continue;
        if (parking && group.items.size() > 1)
            continue;
        bool taken = false;
        for (int item : group.items) {
            const Vec2 shift =
                (parking ? parkingSpot(*it) : target(item)) - pos[static_cast<size_t>(item)];
            for (float fy : {0.0f, 0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f}) {
                for (float fx : {0.0f, 0.2f, -0.2f, 0.4f, -0.4f, 0.6f, -0.6f}) {
                    if (taken || std::fabs(fx) + std::fabs(fy) > 0.7f)
                        continue;
                    Vec2 from = pos[static_cast<size_t>(item)] + Vec2(fx * w, fy * h);
                    Vec2 to = from + shift;
                    if (!area.containsPoint(from) || !area.containsPoint(to))
                        continue;
                    if (pick(from, 0.08f) == *it) {
                        found.push_back(Drag{from, to});
                        taken = true;
                    }
                }
            }
        }
    }
    return found;
}

bool DragPlan::search(std::vector<Drag>& path, int& budget) const {
    if (containers.size() <= 1)
        return true;
    // Groups go to their places first; moving a single piece out of the way to a corner is
    // tried only where that does not work, and only twice per plan.
    for (bool parking : {false, true}) {
        if (parking && parked >= 2)
            break;
        for (const Drag& drag : candidates(parking)) {
            if (--budget < 0)
                return false;
            DragPlan after = *this;
            after.apply(drag);
            if (parking)
                ++after.parked;
            path.push_back(drag);
            if (after.search(path, budget))
                return true;
            path.pop_back();
        }
    }
    return false;
}

std::optional<std::vector<DragPlan::Drag>> DragPlan::solve(int budget) const {
    // The picture may be put together a little above or below the middle of the area.
    for (float dy : {0.0f, 0.15f, -0.15f, 0.3f, -0.3f}) {
        DragPlan plan = *this;
        plan.centre = centre + Vec2(0, dy * (area.size.height - static_cast<float>(n) * h));
        std::vector<Drag> path;
        int left = budget;
        if (plan.search(path, left))
            return path;
    }
    return assemble();
}

bool DragPlan::grab(int group, int item, Vec2 shift, Drag& out) const {
    const Vec2 origin = pos[static_cast<size_t>(group)] + shift;
    if (!area.containsPoint(origin))
        return false;
    for (float fy : {0.0f, 0.2f, -0.2f, 0.4f, -0.4f}) {
        for (float fx : {0.0f, 0.2f, -0.2f, 0.4f, -0.4f}) {
            if (std::fabs(fx) + std::fabs(fy) > 0.5f)
                continue;
            const Vec2 from = pos[static_cast<size_t>(item)] + Vec2(fx * w, fy * h);
            if (!area.containsPoint(from) || !area.containsPoint(from + shift))
                continue;
            if (pick(from, 0.08f) == group) {
                out = Drag{from, from + shift};
                return true;
            }
        }
    }
    return false;
}

bool DragPlan::uncover(int item, unsigned& seed, Drag& out) const {
    const Vec2 hidden = pos[static_cast<size_t>(item)];
    const int mine = groupOf[static_cast<size_t>(item)];
    // The groups drawn above the piece's own that come near its middle, topmost first.
    std::vector<int> order = drawOrder();
    for (auto it = order.rbegin(); it != order.rend() && *it != mine; ++it) {
        const int cover = *it;
        if (!covers(cover, hidden, 1.1f))
            continue;
        for (int attempt = 0; attempt < 60; ++attempt) {
            // A fixed sequence of places over the area, so that a plan can be repeated.
            seed = seed * 1103515245u + 12345u;
            const float u = static_cast<float>((seed >> 8) % 1000) / 1000.0f;
            seed = seed * 1103515245u + 12345u;
            const float v = static_cast<float>((seed >> 8) % 1000) / 1000.0f;
            const Vec2 spot(area.getMinX() + u * area.size.width,
                            area.getMinY() + v * area.size.height);
            const Vec2 shift = spot - pos[static_cast<size_t>(cover)];
            bool stillCovers = false;
            for (int part : groups[static_cast<size_t>(cover)].items) {
                const Vec2 d = hidden - (pos[static_cast<size_t>(part)] + shift);
                stillCovers = stillCovers || std::fabs(d.x) / w + std::fabs(d.y) / h < 1.2f;
            }
            if (stillCovers)
                continue;
            for (int part : groups[static_cast<size_t>(cover)].items) {
                if (grab(cover, part, shift, out))
                    return true;
            }
        }
    }
    return false;
}

bool DragPlan::relocate(int group, unsigned& seed, Drag& out) const {
    const std::vector<int>& items = groups[static_cast<size_t>(group)].items;
    Vec2 low = pos[static_cast<size_t>(items.front())], high = low;
    for (int item : items) {
        const Vec2 at = pos[static_cast<size_t>(item)];
        low = Vec2(std::min(low.x, at.x), std::min(low.y, at.y));
        high = Vec2(std::max(high.x, at.x), std::max(high.y, at.y));
    }
    const Vec2 middle = (low + high) * 0.5f;
    // The room the group's middle has when the whole group is to lie on the area.
    const float spanX = std::max(0.0f, area.size.width - (high.x - low.x) - w);
    const float spanY = std::max(0.0f, area.size.height - (high.y - low.y) - h);
    for (int attempt = 0; attempt < 30; ++attempt) {
        seed = seed * 1103515245u + 12345u;
        const float u = static_cast<float>((seed >> 8) % 1000) / 1000.0f;
        seed = seed * 1103515245u + 12345u;
        const float v = static_cast<float>((seed >> 8) % 1000) / 1000.0f;
        const Vec2 spot(area.getMinX() + area.size.width / 2 + (u - 0.5f) * spanX,
                        area.getMinY() + area.size.height / 2 + (v - 0.5f) * spanY);
        for (int item : items) {
            if (grab(group, item, spot - middle, out))
                return true;
        }
    }
    return false;
}

std::optional<std::vector<DragPlan::Drag>> DragPlan::assemble(int most) const {
    DragPlan plan = *this;
    std::vector<Drag> path;
    unsigned seed = 12345u;
    while (plan.groupCount() > 1) {
        if (static_cast<int>(path.size()) >= most)
            return std::nullopt;
        const int anchor = plan.groupOf[0];
        Drag next;
        bool found = false;
        // Pieces next to the anchor's, in grid order: bring the piece's group to the anchor, or
        // the anchor to the piece.
        for (int item = 0; item < n * n && !found; ++item) {
            const int group = plan.groupOf[static_cast<size_t>(item)];
            if (group == anchor)
                continue;
            const int column = item % n, row = item / n;
            struct Side {
                bool exists;
                int neighbour;
                Vec2 offset;  // of the piece from that neighbour
            };
            const Side sides[4] = {{column > 0, item - 1, Vec2(w, 0)},
                                   {row > 0, item - n, Vec2(0, -h)},
                                   {column + 1 < n, item + 1, Vec2(-w, 0)},
                                   {row + 1 < n, item + n, Vec2(0, h)}};
            for (const Side& side : sides) {
                if (found || !side.exists ||
                    plan.groupOf[static_cast<size_t>(side.neighbour)] != anchor)
                    continue;
                const Vec2 gap = plan.pos[static_cast<size_t>(side.neighbour)] + side.offset -
                                 plan.pos[static_cast<size_t>(item)];
                for (int part : plan.groups[static_cast<size_t>(group)].items)
                    found = found || plan.grab(group, part, gap, next);
                for (int part : plan.groups[static_cast<size_t>(anchor)].items)
                    found = found || plan.grab(anchor, part, Vec2() - gap, next);
            }
        }
        // Every neighbour lies hidden: move what covers one of them off it.
        for (int item = 0; item < n * n && !found; ++item) {
            if (plan.groupOf[static_cast<size_t>(item)] != anchor)
                found = plan.uncover(item, seed, next);
        }
        // Or the groups hang over the edges so that none can reach the other: move the anchor
        // to its place in the picture put together in the middle, from where every other group
        // can come to it; failing that, move a group to a place of the area where it lies whole.
        if (!found && plan.pos[0].distance(plan.target(0)) > 0.5f) {
            for (int part : plan.groups[static_cast<size_t>(anchor)].items)
                found = found || plan.grab(anchor, part, plan.target(0) - plan.pos[0], next);
        }
        for (int item = 0; item < n * n && !found; ++item) {
            const int group = plan.groupOf[static_cast<size_t>(item)];
            if (item == 0 || group != anchor)
                found = plan.relocate(group, seed, next);
        }
        if (!found)
            return std::nullopt;
        plan.apply(next);
        path.push_back(next);
    }
    return path;
}

void DragPlan::merge(int into, int from, Vec2 shift) {
    Group& source = groups[static_cast<size_t>(from)];
    if (source.merged || into == from)
        return;
    for (int item : source.items) {
        pos[static_cast<size_t>(item)] += shift;
        groupOf[static_cast<size_t>(item)] = into;
        groups[static_cast<size_t>(into)].items.push_back(item);
    }
    source.merged = true;
}

void DragPlan::apply(const Drag& drag) {
    containers = drawOrder();
    const int touched = pick(drag.from);
    if (touched < 0)
        return;
    setZ(touched, 2);
    for (int item : groups[static_cast<size_t>(touched)].items)
        pos[static_cast<size_t>(item)] += drag.to - drag.from;

    // The snap tests of every piece of the dragged group: top, bottom, left, right.
    const std::vector<int> items = groups[static_cast<size_t>(touched)].items;
    for (int item : items) {
        const int column = item % n, row = item / n;
        struct Side {
            bool exists;
            int neighbour;
            Vec2 expected;
        };
        const Side sides[4] = {{row != 0, item - n, Vec2(0, h)},
                               {row + 1 != n, item + n, Vec2(0, -h)},
                               {column != 0, item - 1, Vec2(-w, 0)},
                               {column + 1 != n, item + 1, Vec2(w, 0)}};
        for (const Side& side : sides) {
            if (!side.exists)
                continue;
            const Vec2 here = pos[static_cast<size_t>(item)];
            const Vec2 there = pos[static_cast<size_t>(side.neighbour)];
            if ((there - here - side.expected).length() >= 25.0f)
                continue;
            const int mine = groupOf[static_cast<size_t>(item)];
            const int theirs = groupOf[static_cast<size_t>(side.neighbour)];
            if (mine == theirs)
                continue;
            merge(theirs, mine, there - side.expected - here);
        }
    }
    for (size_t i = 0; i < containers.size();) {
        setZ(containers[i], containers[i] == touched ? 1 : 0);
        if (groups[static_cast<size_t>(containers[i])].merged) {
            containers.erase(containers.begin() + static_cast<long>(i));
            i = 0;
        } else {
            ++i;
        }
    }
}

}  // namespace testing_support

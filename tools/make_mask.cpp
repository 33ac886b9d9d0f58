// Generates the edge mask "alpha.png": the picture every cut side of a piece is shaped with.
//
// The game lays the mask over a diamond whose top-left to bottom-right diagonal lies on the
// piece side, so the lower-left triangle falls on one side of the joint and the upper-right
// triangle on the other. The mask is transparent below that diagonal and opaque above it, except
// for one round jigsaw tab of opaque pixels that bulges across the middle of the diagonal into the
// lower-left triangle. The tab has to stay well inside that triangle: the piece mesh only has the
// triangle's room beyond a side, and anything outside it is cut off.
//
// Usage: make_mask [output.png] [size]

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Tab proportions, in units of half the diagonal's length (so the triangle's apex is at t = 1).
// s runs along the diagonal (0 at its middle), t across it toward the bottom-left corner.
constexpr double kHeadRadius = 0.23;     // head diameter 46% of the half-diagonal
constexpr double kHeadCentre = 0.42;     // distance of the head's centre from the diagonal
constexpr double kBaseHalfWidth = 0.32;  // where the tab leaves the diagonal, each side
constexpr double kNeckAngleDeg = -52.0;  // where the neck joins the head, from the head's side
constexpr double kBasePull = 0.15;       // how far the outline runs along the diagonal
constexpr double kNeckPull = 0.09;       // how strongly the neck pinches in below the head

struct Vec2 {
    double x;
    double y;
};

Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
Vec2 operator*(double k, Vec2 a) {
    return {k * a.x, k * a.y};
}
double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

Vec2 cubic(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, double u) {
    const double w = 1.0 - u;
    return (w * w * w) * p0 + (3.0 * w * w * u) * p1 + (3.0 * w * u * u) * p2 + (u * u * u) * p3;
}

// The right half of the tab's outline in (s, t), from the diagonal up to the top of the head.
std::vector<Vec2> rightHalfOutline() {
    std::vector<Vec2> points;
    const double a0 = kNeckAngleDeg * kPi / 180.0;
    const Vec2 centre{0.0, kHeadCentre};
    const Vec2 joint = centre + kHeadRadius * Vec2{std::cos(a0), std::sin(a0)};
    // Direction of travel at the joint when moving up into the head (counter-clockwise).
    const Vec2 tangent{-std::sin(a0), std::cos(a0)};
    const Vec2 base{kBaseHalfWidth, 0.0};

    // Neck: from the diagonal inward and up to the head, tangent to both.
    constexpr int kNeckSteps = 96;
    for (int i = 0; i <= kNeckSteps; ++i) {
        const double u = static_cast<double>(i) / kNeckSteps;
        points.push_back(
            cubic(base, base - Vec2{kBasePull, 0.0}, joint - kNeckPull * tangent, joint, u));
    }
    // Head: a circular arc from the joint to the top.
    constexpr int kHeadSteps = 160;
    const double a1 = kPi / 2.0;
    for (int i = 1; i <= kHeadSteps; ++i) {
        const double a = a0 + (a1 - a0) * i / kHeadSteps;
        points.push_back(centre + kHeadRadius * Vec2{std::cos(a), std::sin(a)});
    }
    return points;
}

// The joint's outline in pixels: the diagonal from the top-left to the bottom-right corner with
// the tab's outline spliced in around its middle.
std::vector<Vec2> jointOutline(int size) {
    const std::vector<Vec2> half = rightHalfOutline();
    std::vector<Vec2> st;
    st.push_back({-1.0, 0.0});
    // Left half: mirror of the right half, from the diagonal up to the top.
    for (const Vec2& p : half) {
        st.push_back({-p.x, p.y});
    }
    // Right half: from the top down to the diagonal (skip the shared top point).
    for (auto it = half.rbegin() + 1; it != half.rend(); ++it) {
        st.push_back(*it);
    }
    st.push_back({1.0, 0.0});

    const double n = size;
    const double halfDiagonal = n / std::sqrt(2.0);
    const Vec2 middle{n / 2.0, n / 2.0};
    const Vec2 along{1.0 / std::sqrt(2.0), 1.0 / std::sqrt(2.0)};    // toward bottom-right
    const Vec2 across{-1.0 / std::sqrt(2.0), 1.0 / std::sqrt(2.0)};  // toward bottom-left
    std::vector<Vec2> pixels;
    pixels.reserve(st.size());
    for (const Vec2& p : st) {
        pixels.push_back(middle + (halfDiagonal * p.x) * along + (halfDiagonal * p.y) * across);
    }
    return pixels;
}

double distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const double len2 = dot(ab, ab);
    double u = len2 > 0.0 ? dot(p - a, ab) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    const Vec2 d = p - (a + u * ab);
    return std::sqrt(dot(d, d));
}

// Even-odd test against a closed polygon.
bool insidePolygon(Vec2 p, const std::vector<Vec2>& poly) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vec2 a = poly[i];
        const Vec2 b = poly[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) {
                inside = !inside;
            }
        }
    }
    return inside;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string outPath = argc > 1 ? argv[1] : "alpha.png";
    const int size = argc > 2 ? std::atoi(argv[2]) : 512;
    if (size < 16 || size > 8192) {
        std::fprintf(stderr, "make_mask: size must be between 16 and 8192\n");
        return 1;
    }

    const std::vector<Vec2> outline = jointOutline(size);
    // The opaque region: the outline closed through the top-right corner.
    std::vector<Vec2> opaque = outline;
    opaque.push_back({static_cast<double>(size), 0.0});

    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        std::fprintf(stderr, "make_mask: %s\n", SDL_GetError());
        return 1;
    }
    for (int y = 0; y < size; ++y) {
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < size; ++x) {
            const Vec2 p{x + 0.5, y + 0.5};
            double d = 1e9;
            for (size_t i = 0; i + 1 < outline.size(); ++i) {
                d = std::min(d, distanceToSegment(p, outline[i], outline[i + 1]));
            }
            // Coverage of a one-pixel-wide box filter across the edge.
            const double signedDistance = insidePolygon(p, opaque) ? -d : d;
            const double coverage = std::clamp(0.5 - signedDistance, 0.0, 1.0);
            row[x * 4 + 0] = 255;
            row[x * 4 + 1] = 255;
            row[x * 4 + 2] = 255;
            row[x * 4 + 3] = static_cast<Uint8>(std::lround(coverage * 255.0));
        }
    }
    const int rc = IMG_SavePNG(surface, outPath.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        std::fprintf(stderr, "make_mask: cannot write %s: %s\n", outPath.c_str(), IMG_GetError());
        return 1;
    }
    std::printf("make_mask: wrote %s (%d x %d)\n", outPath.c_str(), size, size);
    return 0;
}

// Generates the puzzle pictures: thirteen packages of four procedurally drawn scenes each, and
// the catalogue that lists them. Every scene mixes gradients, noise and simple shapes so that
// each region of the picture looks different and a player can tell where a piece belongs; skies
// carry wisps of cloud and every picture a faint mottled grain, so no piece is one flat colour.
//
// Usage: make_pictures [output-folder] [catalogue] [package/k]
//   writes <folder>/<package>/<k>.jpg, and the catalogue (package.json) when it is named; with
//   package/k only that picture (drawn as in the whole run), to check the tool quickly

#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
// The constructor multiplies both sides by this factor and save averages the same number of
// samples back into one pixel. Memory and drawing time grow with its square: at 3, a 640 x 640
// picture holds 1920 x 1920 samples of three floats, about 44 MB.
constexpr int kSupersample = 3;  // samples per pixel along each axis, for smooth shape edges
constexpr int kJpegQuality = 82;

// ---------------------------------------------------------------------------------------------
// Colours and noise

struct Colour {
    // Components nominally run from 0 to 1, but scale, add and Canvas::glow may push them above 1.
    // Nothing cuts them back until Canvas::save, so a bright spot keeps its excess while more is
    // drawn on it. The zero defaults make a new canvas black.
    float r = 0, g = 0, b = 0;
};

// Takes 0xRRGGBB and divides each byte by 255: 0xff8c42 becomes 255/255 = 1, 140/255 = 0.549 and
// 66/255 = 0.259.
Colour rgb(int hex) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f};
}
// Clamping t here lets callers pass raw ratios. A gradient that has run past its end just stays at
// the end colour, and many painters rely on that instead of limiting their own depth or noise
// terms.
Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// A factor above 1 brightens and may carry a component past 1, which is allowed until the picture
// is saved.
Colour scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}
Colour add(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

// The hue counts whole turns and wraps, so 1.25 and 0.25 give the same colour. Six sectors each
// hold one channel at v and one at p while the third ramps. For h = 0.55, s = 0.5, v = 1: h * 6 =
// 3.3, so sector 3 with f = 0.3, p = 0.5 and q = 0.85, giving (0.5, 0.85, 1).
Colour hsv(float h, float s, float v) {
    h = h - std::floor(h);
    const float i = std::floor(h * 6.0f);
    const float f = h * 6.0f - i;
    const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
    // The remainder matters when a tiny negative hue rounds up to exactly 1 after the wrap: i is
    // then 6 and has to fall back to sector 0.
    switch (static_cast<int>(i) % 6) {
        case 0:
            return {v, t, p};
        case 1:
            return {q, v, p};
        case 2:
            return {p, v, t};
        case 3:
            return {p, q, v};
        case 4:
            return {t, p, v};
        default:
            return {v, p, q};
    }
}

// Repeatable pseudo-random value for a grid point: the same x, y and seed give the same result,
// which is what lets noise and cellAt be evaluated sample by sample without storing a table. The
// sums are unsigned, so negative coordinates and overflow simply wrap.
float hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits are kept because a float holds 24-bit integers exactly. Dividing by 2^24 - 1
    // makes both 0 and 1 reachable.
    return (h & 0xffffff) / 16777215.0f;
}

// Smooth value noise in [0, 1].
float noise(float x, float y, uint32_t seed) {
    // Rounds down rather than toward zero. A plain cast would put x = -0.5 and x = 0.5 in the same
    // cell and make the fraction negative on one side, leaving a visible fold at the axes.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    // The fractions are bent into an S-curve whose slope is zero at both ends, so neighbouring
    // cells join without creases. For example 0.25 becomes 0.0625 * 2.5 = 0.156.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
    const float c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
    // Blends the two upper corners by fx, then the two lower ones, then moves between those
    // results by fy. All weights lie in 0 to 1, so the result stays within the range of the four
    // corner values.
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Sums octaves of noise, each about twice as fine and half as strong as the one before. Dividing
// by the total weight (0.96875 for five octaves) keeps the result in 0 to 1 whatever the count,
// but at least one octave is needed or the division is 0 by 0. Values gather around 0.5, which
// thresholds elsewhere, such as the one in cloudy, depend on.
float fbm(float x, float y, uint32_t seed, int octaves = 5) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // Offsetting the seed gives each octave its own grid values; otherwise the same pattern
        // would be added to itself at several sizes.
        sum += noise(x, y, seed + i * 101) * amp;
        total += amp;
        // Slightly more than doubling keeps the grid lines of successive octaves from falling on
        // top of each other.
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / total;
}

// ---------------------------------------------------------------------------------------------
// Canvas: a supersampled float picture. Scene coordinates: x from 0 to 1 across the width,
// y from 0 at the top to height/width at the bottom.

class Canvas {
public:
    // Width and height are in final pixels; the stored grid is kSupersample times larger along
    // each axis. Widening to size_t before multiplying keeps the sample count out of int
    // arithmetic. All samples start black.
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          sw_(width * kSupersample),
          sh_(height * kSupersample),
          pixels_(static_cast<size_t>(sw_) * sh_) {}

    // The y coordinate of the bottom edge: 1 for a 640 x 640 picture, 800 / 600 = 1.333 for a tall
    // one. The cast avoids integer division.
    float aspect() const { return static_cast<float>(height_) / width_; }

    // Paints every sample inside the box for which `inside` holds, with `paint`'s colour and
    // alpha (`paint` returns the colour; `alpha` scales the coverage).
    template <class Inside, class Paint>
    void fill(float x0, float y0, float x1, float y1, Inside inside, Paint paint,
              float alpha = 1.0f) {
        // One unit serves both axes because y is measured in widths too. That keeps samples
        // square, so a circle stays round on a tall canvas.
        const float unit = 1.0f / sw_;
        // The box is widened to whole samples and then cut to the canvas, so shapes may hang over
        // an edge; one lying fully outside gives an empty loop. The box must enclose the shape,
        // since samples outside it are not tested. At 1920 samples across, x0 = 0.25 starts at
        // column 480.
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0 / unit)));
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0 / unit)));
        const int ix1 = std::min(sw_ - 1, static_cast<int>(std::ceil(x1 / unit)));
        const int iy1 = std::min(sh_ - 1, static_cast<int>(std::ceil(y1 / unit)));
        for (int iy = iy0; iy <= iy1; ++iy) {
            // Shapes are tested at the middle of a sample, half a step in from its corner.
            const float y = (iy + 0.5f) * unit;
            for (int ix = ix0; ix <= ix1; ++ix) {
                const float x = (ix + 0.5f) * unit;
                if (!inside(x, y))
                    continue;
                Colour& dst = pixels_[static_cast<size_t>(iy) * sw_ + ix];
                // Coverage here is all or nothing per sample. Soft edges appear later, when save
                // averages nine samples: a pixel with six of them inside a shape ends up two
                // thirds shape and one third background.
                dst = mix(dst, paint(x, y), alpha);
            }
        }
    }

    // Paints the whole canvas with a colour function.
    template <class Paint>
    void shade(Paint paint) {
        // Runs fill over the full scene with a test that accepts everything, so the paint function
        // alone decides the picture. It covers whatever was drawn before, which is why scenes call
        // it first.
        fill(
            0, 0, 1, aspect(), [](float, float) { return true; }, paint);
    }

    // Adds light (glow, stars) instead of covering.
    template <class Light>
    void glow(float x0, float y0, float x1, float y1, Light light) {
        // There is no inside test, so the light function must return black wherever it should have
        // no effect, including the corners of the box. Truncation is enough for the lower bounds,
        // because a negative start is raised to 0 anyway.
        const float unit = 1.0f / sw_;
        const int ix0 = std::max(0, static_cast<int>(x0 / unit));
        const int iy0 = std::max(0, static_cast<int>(y0 / unit));
        const int ix1 = std::min(sw_ - 1, static_cast<int>(x1 / unit) + 1);
        const int iy1 = std::min(sh_ - 1, static_cast<int>(y1 / unit) + 1);
        for (int iy = iy0; iy <= iy1; ++iy) {
            for (int ix = ix0; ix <= ix1; ++ix) {
                Colour& dst = pixels_[static_cast<size_t>(iy) * sw_ + ix];
                // Adding may carry a sample above 1. Paint applied later covers the light again,
                // so a scene must draw a lamp or window before the glow that belongs to it.
                dst = add(dst, light((ix + 0.5f) * unit, (iy + 0.5f) * unit));
            }
        }
    }

    // Writes the picture as a JPEG, with a faint mottled grain of its own (`seed`) over it.
    bool save(const std::string& path, uint32_t seed) const {
        // The surface has three bytes per pixel in the order red, green, blue, which the row[x * 3
        // + k] indexing below relies on.
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 24, SDL_PIXELFORMAT_RGB24);
        if (s == nullptr)
            return false;
        // Turns the sum of the nine samples of a pixel into their mean.
        const float norm = 1.0f / (kSupersample * kSupersample);
        for (int y = 0; y < height_; ++y) {
            // Rows are stepped by the pitch because SDL may pad them beyond width * 3 bytes.
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < width_; ++x) {
                Colour sum;
                for (int sy = 0; sy < kSupersample; ++sy) {
                    for (int sx = 0; sx < kSupersample; ++sx) {
                        // Picks sample (sx, sy) of the block belonging to pixel (x, y). The row
                        // part is computed as size_t, like the allocation in the constructor.
                        const Colour& c = pixels_[static_cast<size_t>(y * kSupersample + sy) * sw_ +
                                                  x * kSupersample + sx];
                        sum = add(sum, c);
                    }
                }
                // Brightness factor between 0.935 and 1.065: blotches roughly 33 pixels across
                // from fbm, plus a small independent jitter per pixel from hash2. It multiplies
                // all three channels alike, so the hue is kept and black stays black.
                const float grain = 0.95f + 0.1f * fbm(x * 0.03f, y * 0.03f, seed, 4) +
                                    0.03f * (hash2(x, y, seed) - 0.5f);
                const float ch[3] = {sum.r * norm * grain, sum.g * norm * grain,
                                     sum.b * norm * grain};
                for (int k = 0; k < 3; ++k) {
                    // Here the excess light collected by glow and scale is finally cut off.
                    // Rounding is needed because a cast would drop the fraction: 0.5 * 255 = 127.5
                    // gives 128.
                    row[x * 3 + k] =
                        static_cast<Uint8>(std::lround(std::clamp(ch[k], 0.0f, 1.0f) * 255));
                }
            }
        }
        // The surface is released before the result is looked at, so success and failure both free
        // it. IMG_SaveJPG reports success with 0.
        const int rc = IMG_SaveJPG(s, path.c_str(), kJpegQuality);
        SDL_FreeSurface(s);
        if (rc != 0) {
            std::fprintf(stderr, "make_pictures: cannot write %s: %s\n", path.c_str(),
                         IMG_GetError());
        }
        return rc == 0;
    }

private:
    // The final size, then the size of the sample grid. pixels_ is sized from sw_ and sh_ in the
    // initialiser list, so it has to stay declared after them: members are initialised in
    // declaration order.
    int width_, height_, sw_, sh_;
    // Row by row from the top, sw_ samples per row.
    std::vector<Colour> pixels_;
};

// ---------------------------------------------------------------------------------------------
// Shapes

struct Pt {
    // A point in scene coordinates, or in a shape's own frame when shapeAt uses it.
    float x, y;
};

// Wraps a plain colour as a paint function that ignores its position, so that fill, shade and
// ground can take it. The colour is captured by copy and the result may outlive the argument.
auto solid(Colour c) {
    return [c](float, float) { return c; };
}

// Compares squared distances, which saves a square root per sample. The box is the exact square
// around the disc.
void circle(Canvas& cv, float cx, float cy, float r, Colour c, float alpha = 1.0f) {
    cv.fill(
        cx - r, cy - r, cx + r, cy + r,
        [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
        solid(c), alpha);
}

void ellipse(Canvas& cv, float cx, float cy, float rx, float ry, Colour c, float alpha = 1.0f) {
    cv.fill(
        cx - rx, cy - ry, cx + rx, cy + ry,
        [=](float x, float y) {
            // Dividing by the radii turns the ellipse into a unit circle, so neither radius may be
            // zero.
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0f;
        },
        solid(c), alpha);
}

// The test is repeated although the box is the same, because fill rounds its box outward to whole
// samples. Its half-open limits give a shared border to just one of two adjoining rectangles,
// which keeps stacked stripes such as the lighthouse bands flush.
void rect(Canvas& cv, float x0, float y0, float x1, float y1, Colour c, float alpha = 1.0f) {
    cv.fill(
        x0, y0, x1, y1, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; },
        solid(c), alpha);
}

// Even-odd rule: counts the edges crossed by a ray going right from the point; an odd count means
// inside. For the unit square and the point (0.5, 0.5), the right side at x = 1 toggles the flag
// and the left side at x = 0 does not, so the result is true. The corner order may run either way
// round.
bool insidePolygon(const std::vector<Pt>& p, float x, float y) {
    bool in = false;
    // j trails i by one and starts at the last corner, which closes the outline without repeating
    // the first point. An empty list skips the loop and counts as outside.
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // An edge counts if its ends lie on different sides of y, using the same strict test for
        // both. A corner exactly at y is therefore not counted twice, and horizontal edges drop
        // out before the division by their height.
        if ((p[i].y > y) != (p[j].y > y) &&
            x < p[i].x + (y - p[i].y) * (p[j].x - p[i].x) / (p[j].y - p[i].y)) {
            in = !in;
        }
    }
    return in;
}

template <class Paint>
void polygonPaint(Canvas& cv, const std::vector<Pt>& p, Paint paint, float alpha = 1.0f) {
    // The limits start beyond any scene coordinate so that the first corner replaces them.
    // Capturing the corner list by reference is enough because fill finishes before this function
    // returns. The paint function receives scene coordinates, not positions relative to the
    // polygon.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const Pt& q : p) {
        x0 = std::min(x0, q.x), y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
    }
    cv.fill(
        x0, y0, x1, y1, [&](float x, float y) { return insidePolygon(p, x, y); }, paint, alpha);
}

void polygon(Canvas& cv, const std::vector<Pt>& p, Colour c, float alpha = 1.0f) {
    polygonPaint(cv, p, solid(c), alpha);
}

// A thick line segment.
void line(Canvas& cv, Pt a, Pt b, float width, Colour c, float alpha = 1.0f) {
    // The box is widened by half the thickness on all sides, so the rounded ends are not cut off.
    const float hw = width / 2;
    cv.fill(
        std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw, std::max(a.x, b.x) + hw,
        std::max(a.y, b.y) + hw,
        [=](float x, float y) {
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float len2 = dx * dx + dy * dy;
            // Position of the nearest point along the segment, 0 at a and 1 at b. When both ends
            // coincide the division is skipped and the line becomes a dot.
            float t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
            // Clamping makes distances beyond an end count from that end, which rounds it off.
            // With a = (0, 0), b = (1, 0) and half width 0.1, the point (1.05, 0) has t cut from
            // 1.05 to 1 and a distance of 0.05, so it is painted.
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
            return ex * ex + ey * ey <= hw * hw;
        },
        solid(c), alpha);
}

// Land below a skyline y = top(x), painted by `paint`.
template <class Top, class Paint>
void ground(Canvas& cv, Top top, Paint paint) {
    // Paints from the skyline to the bottom edge. A later call hides everything lower down, so
    // scenes call this from the farthest land to the nearest, placing houses and trees in between.
    cv.fill(
        0, 0, 1, cv.aspect(), [&](float x, float y) { return y >= top(x); }, paint);
}

// Soft radial light around a point.
void halo(Canvas& cv, float cx, float cy, float r, Colour c, float strength) {
    // The light falls as the square of 1 - d and reaches zero at radius r, so no rim shows.
    // Halfway out with strength 0.45 it is 0.25 * 0.45 = 0.11. Box corners beyond r get exactly
    // zero.
    cv.glow(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
        const float k = d >= 1 ? 0 : (1 - d) * (1 - d) * strength;
        return scale(c, k);
    });
}

// The glow goes first and the disc covers its centre, so the disc keeps the colour given instead
// of being pushed toward white.
void sun(Canvas& cv, float cx, float cy, float r, Colour c) {
    halo(cv, cx, cy, r * 4, c, 0.45f);
    circle(cv, cx, cy, r, c);
}

// Five overlapping circles; parts holds x offset, y offset and radius in units of s, reaching from
// 1.55 s left of cx to 1.45 s right of it. With alpha below 1, overlaps come out denser than the
// rims, which gives the cloud some depth.
void cloud(Canvas& cv, float cx, float cy, float s, Colour c, float alpha = 0.92f) {
    const float parts[][3] = {{-1.0f, 0.15f, 0.55f},
                              {-0.4f, -0.2f, 0.75f},
                              {0.35f, -0.1f, 0.65f},
                              {0.95f, 0.18f, 0.5f},
                              {0.0f, 0.25f, 0.6f}};
    for (const auto& p : parts) {
        circle(cv, cx + p[0] * s, cy + p[1] * s, p[2] * s, c, alpha);
    }
}

// The base is the y of the foot, and heights are subtracted because y grows downward. The crown is
// drawn after the trunk to hide its upper end; the smaller, lighter circle comes last as a
// highlight. The whole tree stands 1.4 s tall and about 1.2 s wide.
void roundTree(Canvas& cv, float x, float base, float s, Colour leaves, Colour trunk) {
    rect(cv, x - 0.08f * s, base - 0.7f * s, x + 0.08f * s, base, trunk);
    circle(cv, x, base - 0.95f * s, 0.45f * s, leaves);
    circle(cv, x - 0.28f * s, base - 0.7f * s, 0.32f * s, scale(leaves, 0.9f));
    circle(cv, x + 0.3f * s, base - 0.72f * s, 0.34f * s, scale(leaves, 1.08f));
    circle(cv, x - 0.12f * s, base - 1.12f * s, 0.22f * s, scale(leaves, 1.18f));
}

void pineTree(Canvas& cv, float x, float base, float s, Colour leaves, Colour snow = {},
              bool snowy = false) {
    rect(cv, x - 0.05f * s, base - 0.25f * s, x + 0.05f * s, base, rgb(0x5a3a1e));
    // Three overlapping tiers from the bottom up, each 0.32 s higher, 0.1 s narrower at the half
    // width and a little brighter. The tip of the last one is at 0.2 + 0.64 + 0.55 = 1.39 s above
    // the base.
    for (int i = 0; i < 3; ++i) {
        const float yb = base - 0.2f * s - i * 0.32f * s;
        const float hw = (0.42f - i * 0.1f) * s;
        polygon(cv, {{x - hw, yb}, {x + hw, yb}, {x, yb - 0.55f * s}},
                scale(leaves, 0.9f + 0.1f * i));
        if (snowy) {
            // The cap shares the tip of its tier. At 0.36 of the 0.55 height the tier has narrowed
            // to 1 - 0.36 / 0.55 = 0.35 of its base width, so the cap's lower corners lie on the
            // slanting edges.
            polygon(cv,
                    {{x - hw * 0.35f, yb - 0.36f * s},
                     {x + hw * 0.35f, yb - 0.36f * s},
                     {x, yb - 0.55f * s}},
                    snow);
        }
    }
}

// Here x is the left wall and base the ground line, unlike the trees, which are placed by their
// middle. The roof overhangs the walls by 8 percent on each side and adds half the width to the
// height h. Windows and door are fractions of w and h, so they scale with the house.
void house(Canvas& cv, float x, float base, float w, float h, Colour wall, Colour roof) {
    rect(cv, x, base - h, x + w, base, wall);
    polygon(
        cv,
        {{x - w * 0.08f, base - h}, {x + w * 1.08f, base - h}, {x + w / 2, base - h - w * 0.5f}},
        roof);
    const Colour glass = rgb(0xfff2b0);
    rect(cv, x + w * 0.18f, base - h * 0.75f, x + w * 0.4f, base - h * 0.5f, glass);
    rect(cv, x + w * 0.6f, base - h * 0.75f, x + w * 0.82f, base - h * 0.5f, glass);
    rect(cv, x + w * 0.38f, base - h * 0.38f, x + w * 0.62f, base, scale(wall, 0.55f));
}

// The hull reaches from 0.12 s above the waterline to 0.06 s below it, and the mast top is 1.05 s
// above it. The mast is placed first, with the two sails leaving a narrow gap on either side of
// it.
void sailboat(Canvas& cv, float x, float waterline, float s, Colour hull, Colour sail) {
    polygon(cv,
            {{x - 0.5f * s, waterline - 0.12f * s},
             {x + 0.55f * s, waterline - 0.12f * s},
             {x + 0.38f * s, waterline + 0.06f * s},
             {x - 0.36f * s, waterline + 0.06f * s}},
            hull);
    line(cv, {x, waterline - 0.12f * s}, {x, waterline - 1.05f * s}, 0.03f * s, rgb(0x4a3020));
    polygon(cv,
            {{x + 0.03f * s, waterline - 1.0f * s},
             {x + 0.03f * s, waterline - 0.2f * s},
             {x + 0.5f * s, waterline - 0.2f * s}},
            sail);
    polygon(cv,
            {{x - 0.03f * s, waterline - 0.85f * s},
             {x - 0.03f * s, waterline - 0.2f * s},
             {x - 0.38f * s, waterline - 0.2f * s}},
            scale(sail, 0.88f));
}

// The given point is the body, the lowest part of the bird; each wing tip is s away sideways and
// 0.3 s higher.
void gull(Canvas& cv, float x, float y, float s) {
    const Colour c = rgb(0x303030);
    line(cv, {x - s, y - 0.3f * s}, {x, y}, 0.18f * s, c);
    line(cv, {x, y}, {x + s, y - 0.3f * s}, 0.18f * s, c);
}

// Takes its numbers from the scene's own generator, five values of u per star. Changing the count
// therefore also moves everything the scene draws from that generator afterwards.
void stars(Canvas& cv, std::mt19937& rng, int count, float yMax) {
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < count; ++i) {
        const float x = u(rng), y = u(rng) * yMax;
        // The product of two random numbers favours small values, so most stars are dim and a few
        // are bright. The result lies between 0.3 and 1 and sets both the size and the strength of
        // the star.
        const float b = 0.3f + 0.7f * u(rng) * u(rng);
        const Colour c = mix(rgb(0xffffff), hsv(u(rng), 0.5f, 1), 0.3f);
        halo(cv, x, y, 0.002f + 0.006f * b, scale(c, b), 1.6f);
    }
}

// A lit sphere with bands; the light comes from (lx, ly).
void planet(Canvas& cv, float cx, float cy, float r, Colour a, Colour b, float bands, uint32_t seed,
            float lx = -0.6f, float ly = -0.5f) {
    cv.fill(
        cx - r, cy - r, cx + r, cy + r,
        [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; },
        [=](float x, float y) {
            const float nx = (x - cx) / r, ny = (y - cy) / r;
            // Height of the sphere's surface above the disc, 1 in the middle and 0 at the rim. The
            // max catches rim samples where rounding makes the difference slightly negative, for
            // which sqrt would return NaN.
            const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            // The lower limit keeps the shaded side faintly visible against a dark sky.
            const float light = std::clamp(-(nx * lx + ny * ly) + nz * 0.6f, 0.08f, 1.2f);
            // Stripes follow ny, bent by noise so they look like drifting gas. A value of 14 for
            // bands spans 28 radians from pole to pole, about four and a half pairs of stripes.
            const float t = 0.5f + 0.5f * std::sin(ny * bands + fbm(nx * 3, ny * 3, seed) * 4);
            return scale(mix(a, b, t), light);
        });
}

// Draws the band around a planet as a flattened annulus. A scene calls it twice with the planet in
// between: first the whole ring, then just the lower half, which passes in front of the sphere
// while the upper half stays hidden behind it.
void ring(Canvas& cv, float cx, float cy, float rx, float ry, Colour c, bool frontHalf) {
    cv.fill(
        cx - rx * 1.3f, cy - ry * 1.3f, cx + rx * 1.3f, cy + ry * 1.3f,
        [=](float x, float y) {
            if (frontHalf && y < cy)
                return false;
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            const float d = dx * dx + dy * dy;
            // d is the square of the scaled radius, so 1.6 means 1.265 times rx and ry. The 1.3
            // used for the box leaves a little room around that.
            return d >= 1.0f && d <= 1.6f;
        },
        [=](float x, float y) {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            // Fine concentric grooves: the brightness swings between half and full as the squared
            // radius grows.
            return scale(c, 0.75f + 0.25f * std::sin((dx * dx + dy * dy) * 40));
        },
        0.85f);
}

// A sky painted by `base`, with wisps of high cloud drifting across it.
template <class Paint>
auto cloudy(Paint base, uint32_t seed) {
    // The returned function holds copies of base and seed, so it can be handed to Canvas::shade
    // after the arguments are gone.
    return [=](float x, float y) {
        const Colour c = base(x, y);
        // Noise runs almost four times faster in y than in x, which draws the wisps out sideways.
        const float n = fbm(x * 2.2f + 3, y * 8, seed, 6);
        // Noise up to 0.5 leaves the sky clear and 0.72 gives a full wisp. A value of 0.61 gives
        // 0.5, squared below to 0.25, so the edges fade softly.
        const float wisp = std::clamp((n - 0.5f) / 0.22f, 0.0f, 1.0f);
        const float fine = fbm(x * 26, y * 52, seed + 5, 3);
        // The colour moves at most halfway to white, which leaves the sky's own tint visible
        // through a wisp.
        return mix(c, mix(c, rgb(0xffffff), 0.5f), wisp * wisp * (0.5f + 0.5f * fine));
    };
}

// A cloudy sky from `top` to `bottom`.
auto verticalGradient(Colour top, Colour bottom, float y0, float y1) {
    // The cloud seed comes from the colours themselves, so a sky keeps its pattern between runs
    // while differently coloured skies usually get another. For 0x3b8ee6 over 0xbfe6ff the sum is
    // 226.05 + 864.81 + 331, which truncates to 1421.
    const uint32_t seed = static_cast<uint32_t>(top.r * 977 + top.g * 1553 + bottom.b * 331);
    // Above y0 and below y1 the ratio leaves 0 to 1 and mix holds the end colour. The two heights
    // must differ.
    return cloudy([=](float, float y) { return mix(top, bottom, (y - y0) / (y1 - y0)); }, seed);
}

// Nebula gas: coloured fbm layered over the background.
void nebulaGas(Canvas& cv, Colour c1, Colour c2, uint32_t seed, float density, float zoom) {
    // Light is added to what is there, so the dark background has to be painted before this call,
    // and two calls with different seeds blend into each other.
    cv.glow(0, 0, 1, cv.aspect(), [=](float x, float y) {
        const float n = fbm(x * zoom, y * zoom, seed, 6);
        const float m = fbm(x * zoom * 1.7f + 5, y * zoom * 1.7f, seed + 7, 4);
        // Noise below 1 - density gives no gas and the rest is stretched back to 0 to 1, so a
        // higher density fills more of the sky. For density 0.55 and n = 0.7, k = (0.7 - 0.45) /
        // 0.55 = 0.45, and the light is 0.45 squared times 1.6, about 0.33. The density must be
        // above zero.
        const float k = std::max(0.0f, n - (1 - density)) / density;
        return scale(mix(c1, c2, m), k * k * 1.6f);
    });
}

// ---------------------------------------------------------------------------------------------
// Meadow

void meadow1(Canvas& cv) {
    // A fixed seed puts the flowers in the same places on each run. The other scenes that use a
    // generator seed it in the same way, so a picture drawn alone matches the one from a full run.
    std::mt19937 rng(11);
    cv.shade(verticalGradient(rgb(0x3b8ee6), rgb(0xbfe6ff), 0, 0.6f));
    sun(cv, 0.8f, 0.16f, 0.07f, rgb(0xfff3a0));
    cloud(cv, 0.22f, 0.14f, 0.07f, rgb(0xffffff));
    cloud(cv, 0.55f, 0.26f, 0.05f, rgb(0xf4f8ff));
    ground(
        cv, [](float x) { return 0.5f - 0.08f * std::sin(x * 5 + 1); },
        [](float x, float y) { return mix(rgb(0x6fbf4a), rgb(0x3d8c32), fbm(x * 8, y * 8, 3)); });
    ground(
        cv, [](float x) { return 0.62f + 0.06f * std::sin(x * 7 + 3); },
        [](float x, float y) { return mix(rgb(0x9ad65a), rgb(0x58a83a), fbm(x * 9, y * 9, 4)); });
    house(cv, 0.62f, 0.6f, 0.14f, 0.1f, rgb(0xc0392b), rgb(0x5b2c1a));
    roundTree(cv, 0.18f, 0.55f, 0.12f, rgb(0x2e7d32), rgb(0x6d4c2f));
    roundTree(cv, 0.36f, 0.6f, 0.09f, rgb(0x388e3c), rgb(0x6d4c2f));
    roundTree(cv, 0.9f, 0.66f, 0.1f, rgb(0x1b5e20), rgb(0x5d4037));
    // The front slope is drawn after the house and trees, so it stands before them and hides
    // whatever reaches below its edge.
    ground(
        cv, [](float x) { return 0.8f + 0.04f * std::sin(x * 9); },
        [](float x, float y) { return mix(rgb(0x7cc242), rgb(0x2f7d2a), fbm(x * 14, y * 14, 5)); });
    std::uniform_real_distribution<float> u(0, 1);
    const int petals[] = {0xff4d6d, 0xffd93d, 0xffffff, 0xb388ff, 0xff8c42};
    for (int i = 0; i < 260; ++i) {
        const float x = u(rng), y = 0.82f + u(rng) * 0.2f;
        // Flowers grow with nearness: radius 0.0066 at y = 0.82 and 0.0126 at y = 1.02. The lowest
        // ones are cut by the bottom edge.
        const float s = 0.006f + 0.006f * (y - 0.8f) * 5;
        circle(cv, x, y, s, rgb(petals[rng() % 5]));
        circle(cv, x, y, s * 0.35f, rgb(0x6b4a12));
    }
}

void meadow2(Canvas& cv) {
    cv.shade(cloudy(
        [](float, float y) {
            if (y < 0.3f)
                return mix(rgb(0x2b1055), rgb(0xd7437a), y / 0.3f);
            // Both halves use the same colour at y = 0.3, so no seam shows. The lower half reaches
            // its final colour at 0.55, behind the hills.
            return mix(rgb(0xd7437a), rgb(0xffb347), (y - 0.3f) / 0.25f);
        },
        12));
    sun(cv, 0.5f, 0.5f, 0.12f, rgb(0xffe08a));
    cloud(cv, 0.2f, 0.2f, 0.06f, rgb(0xf08fb0), 0.6f);
    cloud(cv, 0.78f, 0.3f, 0.05f, rgb(0xf7a7a0), 0.6f);
    ground(
        cv, [](float x) { return 0.52f - 0.05f * std::sin(x * 4 + 0.5f); }, solid(rgb(0x4a2a5a)));
    // Lavender rows running toward the horizon.
    ground(
        cv, [](float) { return 0.58f; },
        [](float x, float y) {
            const float depth = (y - 0.58f) / 0.42f;
            // Perspective for the rows: the sideways distance from the middle is divided by
            // nearness. At x = 0.6 the lane number is 0.1 / 0.05 = 2 on the horizon but 0.095 at
            // the bottom edge, so many narrow rows far away spread into few wide ones. The 0.05
            // prevents a division by zero at the horizon.
            const float lane = (x - 0.5f) / (0.05f + depth);
            const float stripe = 0.5f + 0.5f * std::cos(lane * 9.0f);
            const Colour flower = mix(rgb(0x7b4fb5), rgb(0xb388e8), fbm(x * 30, y * 30, 9));
            // Distant rows blend more into the green, because stripes that thin would otherwise
            // flicker from pixel to pixel.
            return mix(rgb(0x3f6b2a), flower, stripe * (0.4f + 0.6f * depth));
        });
    // Windmill on the hill.
    polygon(cv, {{0.8f, 0.54f}, {0.86f, 0.54f}, {0.845f, 0.4f}, {0.815f, 0.4f}}, rgb(0x2d1b3d));
    // Four sails a quarter turn apart around the hub at (0.83, 0.4), all tilted by 0.4 radians so
    // that the cross does not stand upright.
    for (int i = 0; i < 4; ++i) {
        const float a = 0.4f + i * kPi / 2;
        line(cv, {0.83f, 0.4f}, {0.83f + 0.09f * std::cos(a), 0.4f + 0.09f * std::sin(a)}, 0.012f,
             rgb(0x2d1b3d));
    }
    roundTree(cv, 0.12f, 0.55f, 0.08f, rgb(0x2d1b3d), rgb(0x2d1b3d));
}

void meadow3(Canvas& cv) {
    std::mt19937 rng(33);
    cv.shade(verticalGradient(rgb(0x9fd3ff), rgb(0xeaf6ff), 0, 0.5f));
    // Rainbow arc.
    const int bands[] = {0xff3b30, 0xff9500, 0xffcc00, 0x4cd964, 0x34aadc, 0x5856d6};
    for (int i = 0; i < 6; ++i) {
        // Each band begins where the one outside it ends: 0.5 to 0.475 for the first, down to 0.35
        // for the inner edge of the last. Their common centre lies below the top of the fields
        // painted next, so just the upper arc remains visible.
        const float r0 = 0.5f - i * 0.025f, r1 = r0 - 0.025f;
        cv.fill(
            0, 0, 1, 0.6f,
            [=](float x, float y) {
                const float d = std::hypot(x - 0.45f, y - 0.62f);
                return d <= r0 && d > r1;
            },
            solid(rgb(bands[i])), 0.55f);
    }
    cloud(cv, 0.82f, 0.12f, 0.06f, rgb(0xffffff));
    // Patchwork fields.
    ground(
        cv, [](float x) { return 0.5f + 0.03f * std::sin(x * 6); },
        [](float x, float y) {
            const int fx = static_cast<int>(std::floor((x + y * 0.6f) * 5));
            const int fy = static_cast<int>(std::floor((y - 0.5f) * 12 + std::sin(x * 4)));
            const int fields[] = {0x8bc34a, 0xcddc39, 0x689f38, 0xffd54f, 0xa1887f, 0x43a047};
            // The field numbers come from a slanted, wavy grid, and the unsigned cast keeps the
            // index in 0 to 5 whatever the sign of the sum. At (0.2, 0.7): fx = floor(3.1) = 3, fy
            // = floor(2.4 + 0.72) = 3, and 21 + 9 = 30 leaves 0, the first colour.
            const Colour base = rgb(fields[static_cast<unsigned>(fx * 7 + fy * 3) % 6]);
            return scale(base, 0.85f + 0.3f * fbm(x * 20, y * 20, 2));
        });
    // Blossom tree in front.
    line(cv, {0.25f, 1.0f}, {0.27f, 0.72f}, 0.04f, rgb(0x5d4037));
    line(cv, {0.27f, 0.78f}, {0.18f, 0.68f}, 0.02f, rgb(0x5d4037));
    line(cv, {0.27f, 0.76f}, {0.36f, 0.66f}, 0.02f, rgb(0x5d4037));
    // Runs from -1 to 1, unlike the generators of most scenes, so that offsets fall on both sides
    // of the crown's centre. Sizes and blends below therefore take the absolute value.
    std::uniform_real_distribution<float> u(-1, 1);
    for (int i = 0; i < 160; ++i) {
        const float x = 0.27f + u(rng) * 0.17f, y = 0.64f + u(rng) * 0.1f;
        circle(cv, x, y, 0.012f + 0.008f * std::fabs(u(rng)),
               mix(rgb(0xf8bbd0), rgb(0xec407a), std::fabs(u(rng))));
    }
    // A path winding to the horizon.
    cv.fill(
        0, 0.5f, 1, 1,
        [](float x, float y) {
            const float centre = 0.65f + 0.1f * std::sin(y * 12);
            // The half width widens from 0.01 at the far end to 0.068 at the bottom edge, which
            // makes the path seem to come closer.
            const float half = 0.01f + (y - 0.52f) * 0.12f;
            return y > 0.52f && std::fabs(x - centre) < half;
        },
        solid(rgb(0xd7b98e)));
}

void meadow4(Canvas& cv) {
    std::mt19937 rng(44);
    cv.shade(verticalGradient(rgb(0x1e88e5), rgb(0x90caf9), 0, 0.45f));
    cloud(cv, 0.3f, 0.1f, 0.06f, rgb(0xffffff));
    cloud(cv, 0.75f, 0.2f, 0.07f, rgb(0xffffff));
    ground(
        cv, [](float x) { return 0.42f + 0.03f * std::sin(x * 8); }, solid(rgb(0x558b2f)));
    ground(
        cv, [](float) { return 0.5f; },
        [](float x, float y) { return mix(rgb(0x33691e), rgb(0x7cb342), fbm(x * 10, y * 10, 1)); });
    // Fence.
    for (int i = 0; i < 12; ++i) {
        const float x = 0.04f + i * 0.085f;
        rect(cv, x, 0.5f, x + 0.015f, 0.6f, rgb(0xf5f5f5));
    }
    rect(cv, 0, 0.52f, 1, 0.53f, rgb(0xe0e0e0));
    rect(cv, 0, 0.565f, 1, 0.575f, rgb(0xe0e0e0));
    // Sunflowers, small and far first, large and near last.
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 40; ++i) {
        // Nearness from 0 to 0.975, used for both height and size: a flower moves from y = 0.55
        // with size 0.02 to y = 0.92 with size 0.069.
        const float depth = i / 40.0f;
        const float y = 0.55f + depth * 0.38f;
        const float x = u(rng);
        const float s = 0.02f + depth * 0.05f;
        line(cv, {x, y}, {x, y + s * 4}, s * 0.2f, rgb(0x2e7d32));
        for (int p = 0; p < 12; ++p) {
            // Twelve petals, 30 degrees apart, each shifted by up to 0.2 radians so that no two
            // flowers match exactly. The dark centre drawn afterwards covers their inner ends.
            const float a = p * kPi / 6 + u(rng) * 0.2f;
            ellipse(cv, x + std::cos(a) * s * 0.9f, y + std::sin(a) * s * 0.9f, s * 0.45f,
                    s * 0.45f, mix(rgb(0xffc107), rgb(0xffeb3b), u(rng)));
        }
        circle(cv, x, y, s * 0.6f, rgb(0x5d3a1a));
        circle(cv, x - s * 0.15f, y - s * 0.15f, s * 0.25f, rgb(0x7b5230));
    }
}

// ---------------------------------------------------------------------------------------------
// Harbour

auto seaPaint(Colour deep, Colour light, float top, uint32_t seed) {
    // The value top must equal the height at which the caller's ground begins, since depth is
    // counted from there. Colour runs from light at the horizon to deep 0.4 below it, where d *
    // 2.5 reaches 1. Wave and noise together move the brightness between 0.9 and 1.05.
    return [=](float x, float y) {
        const float d = (y - top);
        const float wave = 0.5f + 0.5f * std::sin(x * 60 + std::sin(y * 90) * 2 + d * 200);
        const Colour base = mix(light, deep, std::min(1.0f, d * 2.5f));
        return scale(base, 0.9f + 0.15f * wave * fbm(x * 20, y * 60, seed));
    };
}

void harbour1(Canvas& cv) {
    cv.shade(verticalGradient(rgb(0x4fc3f7), rgb(0xe1f5fe), 0, 0.5f));
    sun(cv, 0.2f, 0.15f, 0.06f, rgb(0xfffde7));
    cloud(cv, 0.6f, 0.12f, 0.06f, rgb(0xffffff));
    gull(cv, 0.45f, 0.22f, 0.02f);
    gull(cv, 0.52f, 0.18f, 0.015f);
    ground(
        cv, [](float) { return 0.48f; }, seaPaint(rgb(0x01579b), rgb(0x4dd0e1), 0.48f, 4));
    // Rocky point with a lighthouse on the right.
    polygon(
        cv,
        {{0.68f, 0.5f}, {0.75f, 0.4f}, {0.9f, 0.37f}, {1.0f, 0.4f}, {1.0f, 0.56f}, {0.66f, 0.56f}},
        rgb(0x6d5f52));
    // Six stacked bands from y = 0.14 to 0.38, red first, whose half width grows from 0.025 to
    // 0.04 so the tower tapers upward.
    for (int i = 0; i < 6; ++i) {
        const float y0 = 0.14f + i * 0.04f;
        const float hw = 0.025f + i * 0.003f;
        rect(cv, 0.86f - hw, y0, 0.86f + hw, y0 + 0.04f, i % 2 ? rgb(0xffffff) : rgb(0xd32f2f));
    }
    rect(cv, 0.84f, 0.1f, 0.88f, 0.14f, rgb(0xfff59d));
    polygon(cv, {{0.83f, 0.1f}, {0.89f, 0.1f}, {0.86f, 0.07f}}, rgb(0x263238));
    sailboat(cv, 0.25f, 0.62f, 0.16f, rgb(0x8d3b1f), rgb(0xfafafa));
    sailboat(cv, 0.55f, 0.56f, 0.09f, rgb(0x1a237e), rgb(0xffcc80));
    sailboat(cv, 0.45f, 0.82f, 0.22f, rgb(0x2e7d32), rgb(0xef5350));
    // Buoys.
    circle(cv, 0.75f, 0.7f, 0.018f, rgb(0xff6f00));
    circle(cv, 0.12f, 0.9f, 0.02f, rgb(0xffeb3b));
}

void harbour2(Canvas& cv) {
    std::mt19937 rng(22);
    cv.shade(cloudy(
        [](float, float y) {
            return y < 0.25f ? mix(rgb(0x1a237e), rgb(0x8e24aa), y / 0.25f)
                             : mix(rgb(0x8e24aa), rgb(0xff8a65), (y - 0.25f) / 0.2f);
        },
        22));
    // Stars come before the moon, whose disc then covers any that fall behind it.
    stars(cv, rng, 60, 0.2f);
    circle(cv, 0.2f, 0.12f, 0.04f, rgb(0xfff8e1));
    circle(cv, 0.215f, 0.11f, 0.036f, rgb(0x2a2490));  // crescent shadow
    // Row of harbour houses on the quay.
    const int walls[] = {0xe57373, 0xffb74d, 0x4fc3f7, 0xaed581, 0xba68c8, 0xfff176, 0x4db6ac};
    const int roofs[] = {0x5d4037, 0x37474f, 0x6d4c41, 0x455a64};
    float x = 0.0f;
    int i = 0;
    // Houses are placed from left to right until one starts beyond the right edge; the canvas cuts
    // off whatever sticks out.
    while (x < 1.0f) {
        // Sizes vary by remainders instead of random numbers, so the stars drawn earlier do not
        // affect them. House 1 has 37 % 5 = 2 and 53 % 7 = 4, giving width 0.106 and height 0.134.
        const float w = 0.09f + 0.04f * ((i * 37) % 5) / 5.0f;
        const float h = 0.1f + 0.06f * ((i * 53) % 7) / 7.0f;
        house(cv, x, 0.48f, w, h, rgb(walls[i % 7]), rgb(roofs[i % 4]));
        x += w + 0.012f;
        ++i;
    }
    rect(cv, 0, 0.48f, 1, 0.52f, rgb(0x795548));
    // Water with the houses' lights reflected.
    ground(
        cv, [](float) { return 0.52f; },
        [](float x, float y) {
            const Colour base = mix(rgb(0x4a2c6e), rgb(0x0d1b3e), (y - 0.52f) * 2.2f);
            // The sixth power narrows the sine to thin vertical columns, and the second factor
            // breaks them into short dashes, like lamplight on moving water.
            const float streak = std::pow(0.5f + 0.5f * std::sin(x * 70), 6.0f) *
                                 (0.5f + 0.5f * std::sin(y * 260 + x * 15));
            return add(base, scale(rgb(0xffcc80), streak * 0.5f * (1.2f - (y - 0.52f) * 2)));
        });
    sailboat(cv, 0.3f, 0.72f, 0.16f, rgb(0xffffff), rgb(0xfff3e0));
    sailboat(cv, 0.72f, 0.86f, 0.2f, rgb(0xc62828), rgb(0xffe0b2));
    // Rowing boat.
    polygon(cv, {{0.05f, 0.92f}, {0.25f, 0.92f}, {0.21f, 0.96f}, {0.08f, 0.96f}}, rgb(0xffca28));
}

void harbour3(Canvas& cv) {
    // Tall picture (600 x 800): night coast with a lighthouse beam.
    std::mt19937 rng(3);
    // About 1.333 on this canvas. The cliff's lower corners use it so that the rock reaches the
    // bottom edge instead of stopping at 1.
    const float bottom = cv.aspect();
    cv.shade(verticalGradient(rgb(0x0b1026), rgb(0x2c3e73), 0, 0.62f));
    stars(cv, rng, 160, 0.58f);
    circle(cv, 0.78f, 0.16f, 0.06f, rgb(0xfffde7));
    halo(cv, 0.78f, 0.16f, 0.25f, rgb(0x90a4ff), 0.25f);
    // Sea with the moon's glitter path.
    ground(
        cv, [](float) { return 0.62f; },
        [](float x, float y) {
            const Colour base = mix(rgb(0x1f3a68), rgb(0x081226), (y - 0.62f) * 1.4f);
            // A bell curve around x = 0.78, the moon's position, times sharp horizontal ripples.
            // If the moon is moved, this number has to follow it.
            const float glint = std::exp(-std::pow((x - 0.78f) * (6 + (y - 0.62f) * 2), 2.0f)) *
                                std::pow(0.5f + 0.5f * std::sin(y * 300 + x * 40), 4.0f);
            return add(base, scale(rgb(0xfff9c4), glint * 0.7f));
        });
    // Beam sweeping out to sea.
    polygon(cv, {{0.25f, 0.32f}, {1.1f, 0.22f}, {1.1f, 0.42f}}, rgb(0xfff59d), 0.22f);
    // Cliff with the lighthouse on top.
    polygonPaint(cv,
                 {{0.0f, 0.62f},
                  {0.08f, 0.56f},
                  {0.42f, 0.58f},
                  {0.5f, 0.75f},
                  {0.56f, 0.95f},
                  {0.62f, bottom},
                  {0.0f, bottom}},
                 [](float x, float y) {
                     return mix(rgb(0x5d4037), rgb(0x1b120f),
                                fbm(x * 14, y * 14, 8) + (y - 0.6f) * 0.5f);
                 });
    // Rock layers, a stair path down to a landing and a few bushes, so the cliff's pieces differ.
    const std::vector<Pt> cliff = {{0.0f, 0.62f},  {0.08f, 0.56f},  {0.42f, 0.58f}, {0.5f, 0.75f},
                                   {0.56f, 0.95f}, {0.62f, bottom}, {0.0f, bottom}};
    // Six wavy strata clipped to the cliff outline, which repeats the corners painted above; both
    // lists must change together. The box reaches 0.03 to either side, enough for a swing of 0.015
    // plus the 0.006 half thickness.
    for (int i = 0; i < 6; ++i) {
        const float y0 = 0.68f + i * 0.1f;
        cv.fill(
            0, y0 - 0.03f, 0.62f, y0 + 0.03f,
            [&, y0](float x, float y) {
                return insidePolygon(cliff, x, y) &&
                       std::fabs(y - (y0 + 0.015f * std::sin(x * 14 + i))) < 0.006f;
            },
            solid(rgb(0x2a1c16)), 0.8f);
    }
    for (int i = 0; i < 9; ++i) {
        const float t = i / 8.0f;
        // The absolute sine turns the stairs back each time it reaches zero, giving a zigzag
        // between x = 0.38 and 0.1 while y goes down steadily from 0.6 to 1.15.
        const float x = 0.38f - 0.28f * std::fabs(std::sin(t * 5.0f));
        const float y = 0.6f + t * 0.55f;
        rect(cv, x - 0.035f, y, x + 0.035f, y + 0.018f, rgb(0xbca58a));
        rect(cv, x - 0.035f, y + 0.018f, x + 0.035f, y + 0.024f, rgb(0x7d6a55));
    }
    rect(cv, 0.0f, 1.2f, 0.3f, 1.23f, rgb(0x8d6e63));
    for (int i = 0; i < 3; ++i) {
        rect(cv, 0.05f + i * 0.1f, 1.23f, 0.06f + i * 0.1f, 1.28f, rgb(0x4e342e));
    }
    const float bx[] = {0.06f, 0.3f, 0.14f, 0.45f};
    const float by[] = {0.74f, 0.86f, 1.02f, 0.8f};
    for (int i = 0; i < 4; ++i) {
        circle(cv, bx[i], by[i], 0.03f, rgb(0x33691e));
        circle(cv, bx[i] + 0.025f, by[i] + 0.008f, 0.022f, rgb(0x558b2f));
    }
    ellipse(cv, 0.2f, 1.15f, 0.05f, 0.025f, rgb(0x6d6d6d));
    ellipse(cv, 0.45f, 1.1f, 0.04f, 0.02f, rgb(0x757575));
    // Grass on the cliff top.
    cv.fill(
        0, 0.54f, 0.46f, 0.6f,
        [](float x, float y) {
            // Beyond x = 0.4 the grass edge drops with a slope of 1, following the cliff where it
            // begins to fall away.
            const float top = 0.565f - 0.008f * std::sin(x * 40) + (x > 0.4f ? (x - 0.4f) : 0);
            return y >= top && y < 0.585f + 0.01f * std::sin(x * 17);
        },
        [](float x, float y) { return mix(rgb(0x558b2f), rgb(0x2e5a1a), fbm(x * 30, y * 30, 9)); });
    for (int i = 0; i < 5; ++i) {
        const float y0 = 0.34f + i * 0.045f;
        rect(cv, 0.25f - 0.03f - i * 0.004f, y0, 0.25f + 0.03f + i * 0.004f, y0 + 0.045f,
             i % 2 ? rgb(0xeceff1) : rgb(0xc62828));
    }
    rect(cv, 0.22f, 0.3f, 0.28f, 0.34f, rgb(0xffee58));
    halo(cv, 0.25f, 0.32f, 0.12f, rgb(0xfff176), 0.6f);
    polygon(cv, {{0.21f, 0.3f}, {0.29f, 0.3f}, {0.25f, 0.26f}}, rgb(0x212121));
    house(cv, 0.31f, 0.565f, 0.08f, 0.05f, rgb(0xeceff1), rgb(0x37474f));
    // Foam where the sea meets the cliff.
    for (int i = 0; i < 8; ++i) {
        ellipse(cv, 0.5f + i * 0.02f, 0.75f + i * 0.07f, 0.04f, 0.008f, rgb(0xe3f2fd), 0.7f);
    }
    sailboat(cv, 0.8f, 0.95f, 0.2f, rgb(0x5d4037), rgb(0xcfd8dc));
    // A lantern glow on the boat just drawn; the light has to come after the sails, which would
    // cover it.
    halo(cv, 0.8f, 0.86f, 0.02f, rgb(0xffab40), 1.5f);
    sailboat(cv, 0.66f, 0.7f, 0.07f, rgb(0x37474f), rgb(0x90a4ae));
}

void harbour4(Canvas& cv) {
    cv.shade(verticalGradient(rgb(0x81d4fa), rgb(0xfff3e0), 0, 0.42f));
    cloud(cv, 0.15f, 0.1f, 0.05f, rgb(0xffffff));
    cloud(cv, 0.85f, 0.08f, 0.04f, rgb(0xffffff));
    // Cranes.
    for (int i = 0; i < 2; ++i) {
        const float x = 0.62f + i * 0.2f;
        const Colour c = i ? rgb(0xf9a825) : rgb(0xe53935);
        rect(cv, x, 0.12f, x + 0.02f, 0.42f, c);
        rect(cv, x - 0.12f, 0.12f, x + 0.08f, 0.135f, c);
        line(cv, {x - 0.1f, 0.135f}, {x - 0.1f, 0.25f}, 0.004f, rgb(0x212121));
    }
    // Drawn after the cranes, so the water line at 0.42 is where their towers end. The same height
    // goes to ground and to seaPaint.
    ground(
        cv, [](float) { return 0.42f; }, seaPaint(rgb(0x004d40), rgb(0x26a69a), 0.42f, 7));
    // Container ship.
    polygon(cv, {{0.02f, 0.44f}, {0.7f, 0.44f}, {0.64f, 0.54f}, {0.06f, 0.54f}}, rgb(0x263238));
    rect(cv, 0.06f, 0.5f, 0.64f, 0.515f, rgb(0xc62828));
    const int boxes[] = {0xe53935, 0x1e88e5, 0x43a047, 0xfdd835, 0x8e24aa, 0xfb8c00};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 8; ++col) {
            // Boxes stand 0.06 apart and are 0.056 wide, leaving a thin gap that shows what is
            // behind.
            const float x0 = 0.12f + col * 0.06f;
            const float y0 = 0.44f - (row + 1) * 0.03f;
            // Each row alternates two colours, since col * 3 adds 0 or 3 modulo 6: row 0 uses
            // entries 0 and 3, row 1 uses 5 and 2, row 2 uses 4 and 1.
            rect(cv, x0, y0, x0 + 0.056f, y0 + 0.027f, rgb(boxes[(row * 5 + col * 3) % 6]));
        }
    }
    rect(cv, 0.05f, 0.34f, 0.1f, 0.44f, rgb(0xeceff1));
    rect(cv, 0.06f, 0.36f, 0.09f, 0.375f, rgb(0x37474f));
    // Wooden pier in front with posts and planks.
    polygonPaint(cv, {{0.3f, 1.0f}, {0.48f, 0.62f}, {0.6f, 0.62f}, {0.95f, 1.0f}},
                 [](float x, float y) {
                     const float plank = 0.5f + 0.5f * std::sin(y * 180);
                     return scale(mix(rgb(0x8d6e63), rgb(0xa1887f), plank),
                                  0.8f + 0.3f * fbm(x * 30, y * 8, 4));
                 });
    for (int i = 0; i < 4; ++i) {
        const float t = i / 3.0f;
        const float y = 0.64f + t * 0.32f;
        // As t goes from 0 to 1 the left posts move from x = 0.47 to 0.3 and the right ones from
        // 0.6 to 0.93, roughly along the slanting edges of the pier.
        rect(cv, 0.47f - t * 0.17f, y - 0.04f, 0.48f - t * 0.16f, y + 0.02f, rgb(0x4e342e));
        rect(cv, 0.6f + t * 0.33f, y - 0.04f, 0.61f + t * 0.34f, y + 0.02f, rgb(0x4e342e));
    }
    circle(cv, 0.15f, 0.75f, 0.03f, rgb(0xff7043));
    circle(cv, 0.15f, 0.75f, 0.015f, rgb(0xffffff));
    sailboat(cv, 0.12f, 0.92f, 0.12f, rgb(0x0277bd), rgb(0xfafafa));
    gull(cv, 0.4f, 0.2f, 0.02f);
    gull(cv, 0.47f, 0.26f, 0.015f);
}

// ---------------------------------------------------------------------------------------------
// Forest

void forest1(Canvas& cv) {
    cv.shade(verticalGradient(rgb(0x64b5f6), rgb(0xe3f2fd), 0, 0.45f));
    // Snowy mountains.
    polygon(cv, {{-0.1f, 0.45f}, {0.3f, 0.12f}, {0.55f, 0.35f}, {0.75f, 0.08f}, {1.1f, 0.45f}},
            rgb(0x78909c));
    polygon(cv, {{0.24f, 0.17f}, {0.3f, 0.12f}, {0.37f, 0.18f}, {0.32f, 0.2f}}, rgb(0xffffff));
    polygon(cv, {{0.68f, 0.14f}, {0.75f, 0.08f}, {0.83f, 0.16f}, {0.76f, 0.18f}}, rgb(0xffffff));
    // Far pines, lake, near pines.
    for (int i = 0; i < 18; ++i) {
        // The remainder yields three sizes in turn, 0.1, 0.13 and 0.16. All trees stand at 0.5,
        // exactly where the lake painted next begins.
        pineTree(cv, i / 17.0f, 0.5f, 0.1f + 0.03f * ((i * 7) % 3), rgb(0x2e6b3f));
    }
    ground(
        cv, [](float) { return 0.5f; },
        [](float x, float y) {
            const float ripple = 0.5f + 0.5f * std::sin(y * 220 + std::sin(x * 30));
            return mix(rgb(0x4fa3c7), rgb(0x1c5d7c), (y - 0.5f) * 3 + ripple * 0.2f);
        });
    ground(
        cv, [](float x) { return 0.78f - 0.05f * std::sin(x * 4); },
        [](float x, float y) { return mix(rgb(0x33691e), rgb(0x1b3d12), fbm(x * 12, y * 12, 6)); });
    const int greens[] = {0x1b5e20, 0x2e7d32, 0x0f3d1a, 0x388e3c};
    for (int i = 0; i < 7; ++i) {
        const float x = 0.05f + i * 0.15f;
        pineTree(cv, x, 0.98f - 0.03f * (i % 2), 0.26f + 0.04f * (i % 3), rgb(greens[i % 4]));
    }
    // A canoe on the lake.
    polygon(cv, {{0.55f, 0.6f}, {0.72f, 0.6f}, {0.69f, 0.62f}, {0.58f, 0.62f}}, rgb(0xd84315));
}

void forest2(Canvas& cv) {
    std::mt19937 rng(42);
    cv.shade(verticalGradient(rgb(0x42a5f5), rgb(0xfff8e1), 0, 0.5f));
    sun(cv, 0.15f, 0.12f, 0.05f, rgb(0xfff59d));
    ground(
        cv, [](float x) { return 0.42f + 0.04f * std::sin(x * 6 + 2); }, solid(rgb(0xa1887f)));
    std::uniform_real_distribution<float> u(0, 1);
    const int autumn[] = {0xe65100, 0xf9a825, 0xc62828, 0xff8f00, 0x8d6e63, 0xd84315, 0xfbc02d};
    // Three rows from far to near. In each one the trees come first and the ground strip then
    // hides their feet, so the order inside the loop matters. Base, size and brightness all
    // increase with the layer: 0.5 / 0.08 / 0.8 for the first, 0.82 / 0.18 / 1.0 for the last.
    for (int layer = 0; layer < 3; ++layer) {
        const float base = 0.5f + layer * 0.16f;
        for (int i = 0; i < 9; ++i) {
            const float x = (i + u(rng) * 0.6f) / 8.5f;
            const float s = 0.08f + layer * 0.05f;
            roundTree(cv, x, base, s, scale(rgb(autumn[rng() % 7]), 0.8f + 0.1f * layer),
                      rgb(0x4e342e));
        }
        ground(
            cv, [=](float x) { return base + 0.01f * std::sin(x * 10 + layer); },
            [=](float x, float y) {
                return mix(rgb(0x8d6e63), rgb(0xbf8f4a), fbm(x * 20, y * 20, 10 + layer));
            });
    }
    // Path with fallen leaves.
    cv.fill(
        0, 0.82f, 1, 1,
        [](float x, float y) {
            // The half width is proportional to the distance below y = 0.8, from 0.018 at the top
            // of the box to 0.18 at the bottom edge.
            return std::fabs(x - 0.5f - 0.1f * std::sin(y * 9)) < (y - 0.8f) * 0.9f;
        },
        solid(rgb(0xd7ccc8)));
    for (int i = 0; i < 90; ++i) {
        ellipse(cv, u(rng), 0.84f + u(rng) * 0.16f, 0.008f, 0.004f, rgb(autumn[rng() % 7]));
    }
}

void forest3(Canvas& cv) {
    std::mt19937 rng(7);
    cv.shade(verticalGradient(rgb(0x1b3a2a), rgb(0x0b1f16), 0, 1));
    // Light rays falling through the canopy.
    for (int i = 0; i < 5; ++i) {
        const float x = 0.15f + i * 0.18f;
        polygon(cv, {{x, 0}, {x + 0.05f, 0}, {x + 0.2f, 1}, {x + 0.08f, 1}}, rgb(0xd4f5a8), 0.12f);
    }
    // Trunks.
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 9; ++i) {
        const float x = i / 8.0f + (u(rng) - 0.5f) * 0.05f;
        const float w = 0.03f + 0.04f * u(rng);
        cv.fill(
            x - w, 0, x + w, 0.85f, [=](float px, float) { return std::fabs(px - x) < w; },
            [=](float px, float py) {
                // Brightness climbs from 0.6 at the left side of the trunk to 1.0 at the right,
                // which makes it look round.
                const float shade = 0.6f + 0.4f * (px - x + w) / (2 * w);
                return scale(mix(rgb(0x4e342e), rgb(0x795548), fbm(px * 60, py * 6, i)), shade);
            });
    }
    // Canopy.
    cv.fill(
        0, 0, 1, 0.3f, [](float x, float y) { return y < 0.15f + 0.12f * fbm(x * 8, 0, 3); },
        [](float x, float y) { return mix(rgb(0x1b5e20), rgb(0x66bb6a), fbm(x * 15, y * 15, 5)); });
    // The ground rises to between 0.77 and 0.83 and covers the trunk ends, which reach down to
    // 0.85.
    ground(
        cv, [](float x) { return 0.8f + 0.03f * std::sin(x * 7); },
        [](float x, float y) {
            return mix(rgb(0x33691e), rgb(0x827717), fbm(x * 18, y * 18, 12));
        });
    // Ferns.
    for (int i = 0; i < 10; ++i) {
        const float x = u(rng), y = 0.85f + u(rng) * 0.1f;
        // Seven fronds fan out from one point; the outer ones are shorter by 0.012 per step.
        for (int k = -3; k <= 3; ++k) {
            line(cv, {x, y}, {x + k * 0.02f, y - 0.08f + std::abs(k) * 0.012f}, 0.008f,
                 rgb(0x7cb342));
        }
    }
    // Mushrooms with white spots.
    const float mx[] = {0.2f, 0.55f, 0.78f, 0.4f};
    const float ms[] = {0.07f, 0.05f, 0.09f, 0.035f};
    for (int i = 0; i < 4; ++i) {
        const float x = mx[i], s = ms[i], y = 0.9f + 0.02f * i;
        rect(cv, x - s * 0.25f, y - s * 0.9f, x + s * 0.25f, y, rgb(0xfff8e1));
        cv.fill(
            x - s, y - s * 1.6f, x + s, y - s * 0.8f,
            [=](float px, float py) {
                // Coordinates relative to the lower edge of the cap, scaled so that it is half of
                // a unit circle; the test on py keeps just the upper half.
                const float dx = (px - x) / s, dy = (py - (y - s * 0.8f)) / (s * 0.8f);
                return py < y - s * 0.8f && dx * dx + dy * dy <= 1;
            },
            solid(rgb(0xd32f2f)));
        for (int k = 0; k < 5; ++k) {
            circle(cv, x + (u(rng) - 0.5f) * s * 1.2f, y - s * (1.0f + u(rng) * 0.4f), s * 0.1f,
                   rgb(0xffffff));
        }
    }
    // Fireflies.
    for (int i = 0; i < 25; ++i) {
        halo(cv, u(rng), 0.3f + u(rng) * 0.5f, 0.012f, rgb(0xfff176), 1.2f);
    }
}

void forest4(Canvas& cv) {
    std::mt19937 rng(8);
    cv.shade(verticalGradient(rgb(0x050a30), rgb(0x1a3a5a), 0, 0.6f));
    stars(cv, rng, 140, 0.5f);
    // Aurora curtains.
    cv.glow(0, 0, 1, 0.5f, [](float x, float y) {
        const float centre = 0.18f + 0.08f * std::sin(x * 7) + 0.03f * std::sin(x * 23);
        const float d = y - centre;
        // Above the curtain's centre line the light fades slowly, below it almost at once: 0.1
        // above leaves 0.17 of the strength, 0.1 below leaves 0.0001. That gives a sharp lower hem
        // and long rays upward.
        const float k = d < 0 ? std::exp(d * 18) : std::exp(-d * d * 900);
        // Noise that depends on x alone, so the variation appears as vertical streaks.
        const float flicker = 0.6f + 0.4f * fbm(x * 30, 0, 2);
        return scale(mix(rgb(0x00e676), rgb(0x7c4dff), std::clamp(-d * 6, 0.0f, 1.0f)),
                     k * flicker * 0.8f);
    });
    ground(
        cv, [](float x) { return 0.58f + 0.05f * std::sin(x * 5); }, solid(rgb(0xc5d7ea)));
    for (int i = 0; i < 14; ++i) {
        pineTree(cv, i / 13.0f, 0.62f + 0.02f * std::sin(i * 2.0f), 0.12f, rgb(0x16382c),
                 rgb(0xe3f2fd), true);
    }
    ground(
        cv, [](float x) { return 0.75f + 0.04f * std::sin(x * 3 + 1); },
        [](float x, float y) { return mix(rgb(0xe8f1fb), rgb(0xa9c4e0), fbm(x * 10, y * 10, 3)); });
    pineTree(cv, 0.12f, 0.98f, 0.35f, rgb(0x0d2b20), rgb(0xffffff), true);
    pineTree(cv, 0.88f, 0.95f, 0.3f, rgb(0x12402c), rgb(0xffffff), true);
    // Snowman.
    circle(cv, 0.5f, 0.88f, 0.07f, rgb(0xfafafa));
    circle(cv, 0.5f, 0.78f, 0.05f, rgb(0xffffff));
    circle(cv, 0.485f, 0.77f, 0.007f, rgb(0x212121));
    circle(cv, 0.515f, 0.77f, 0.007f, rgb(0x212121));
    polygon(cv, {{0.5f, 0.785f}, {0.54f, 0.79f}, {0.5f, 0.795f}}, rgb(0xff6f00));
    rect(cv, 0.46f, 0.72f, 0.54f, 0.735f, rgb(0x212121));
    rect(cv, 0.475f, 0.68f, 0.525f, 0.725f, rgb(0x212121));
    rect(cv, 0.45f, 0.815f, 0.55f, 0.83f, rgb(0xd32f2f));
    // A lit cabin.
    house(cv, 0.64f, 0.73f, 0.12f, 0.08f, rgb(0x6d4c41), rgb(0xeceff1));
    halo(cv, 0.7f, 0.68f, 0.06f, rgb(0xffb74d), 0.4f);
}

// ---------------------------------------------------------------------------------------------
// Nebula

void nebula1(Canvas& cv) {
    std::mt19937 rng(101);
    cv.shade(solid(rgb(0x05030f)));
    nebulaGas(cv, rgb(0x7b1fa2), rgb(0x1e88e5), 5, 0.55f, 2.5f);
    stars(cv, rng, 300, 1);
    // The order ring, planet, ring with the same centre and radii is what makes the ring pass
    // around the sphere.
    ring(cv, 0.68f, 0.62f, 0.26f, 0.07f, rgb(0xd7c29e), false);
    planet(cv, 0.68f, 0.62f, 0.16f, rgb(0xe0b070), rgb(0xa0623a), 14, 3);
    ring(cv, 0.68f, 0.62f, 0.26f, 0.07f, rgb(0xd7c29e), true);
    planet(cv, 0.2f, 0.22f, 0.05f, rgb(0x80deea), rgb(0x26a69a), 6, 4);
}

void nebula2(Canvas& cv) {
    std::mt19937 rng(202);
    cv.shade(solid(rgb(0x0a0205)));
    nebulaGas(cv, rgb(0xff5722), rgb(0xffc107), 9, 0.8f, 2.2f);
    nebulaGas(cv, rgb(0xd81b60), rgb(0x4a148c), 19, 0.7f, 1.4f);
    stars(cv, rng, 250, 1);
    planet(cv, 0.25f, 0.7f, 0.13f, rgb(0x42a5f5), rgb(0x1a237e), 5, 8);
    planet(cv, 0.8f, 0.25f, 0.08f, rgb(0x9ccc65), rgb(0x33691e), 9, 9);
    planet(cv, 0.62f, 0.85f, 0.04f, rgb(0xbdbdbd), rgb(0x616161), 2, 10);
    // Craters on the grey moon.
    circle(cv, 0.61f, 0.84f, 0.008f, rgb(0x424242), 0.6f);
    circle(cv, 0.635f, 0.86f, 0.006f, rgb(0x424242), 0.6f);
    // A comet.
    cv.fill(
        0.3f, 0.1f, 0.6f, 0.3f,
        [](float x, float y) {
            // Position along the tail, 0 at the thin end and 1 at the head. The thickness grows
            // with it, and the halo drawn next sits at (0.57, 0.24), which is exactly t = 1.
            const float t = (x - 0.32f) / 0.25f;
            const float cy = 0.12f + t * 0.12f;
            return t >= 0 && t <= 1 && std::fabs(y - cy) < 0.012f * t;
        },
        solid(rgb(0xe0f7fa)), 0.6f);
    halo(cv, 0.57f, 0.24f, 0.03f, rgb(0xffffff), 1.5f);
}

void nebula3(Canvas& cv) {
    std::mt19937 rng(303);
    cv.shade(solid(rgb(0x02030a)));
    nebulaGas(cv, rgb(0x1a237e), rgb(0x00695c), 41, 0.7f, 1.8f);
    stars(cv, rng, 200, 1);
    // Spiral galaxy: two logarithmic arms of gas and stars.
    cv.glow(0, 0, 1, 1, [](float x, float y) {
        // Dividing y by 0.62 squashes the galaxy, as if the disc were seen at a slant.
        const float dx = (x - 0.5f) / 1.0f, dy = (y - 0.5f) / 0.62f;
        // The small addition keeps the logarithm below finite at the very centre.
        const float r = std::sqrt(dx * dx + dy * dy) + 1e-4f;
        const float a = std::atan2(dy, dx);
        // The arms follow angle = 3.2 * log(r). Doubling the angle gives two arms, and it also
        // hides the jump of atan2 from pi to -pi, which becomes two full turns. The cube narrows
        // the arms.
        const float arm = std::pow(0.5f + 0.5f * std::cos(2 * (a - std::log(r) * 3.2f)), 3.0f);
        const float fall = std::exp(-r * 5.5f);
        const float core = std::exp(-r * r * 300);
        const float gas = 0.6f + 0.6f * fbm(x * 12, y * 12, 4);
        return add(scale(mix(rgb(0x4fc3f7), rgb(0xce93d8), r * 2.5f), arm * fall * gas * 1.6f),
                   scale(rgb(0xfff3e0), core * 1.4f + fall * 0.25f));
    });
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 120; ++i) {
        const float r = 0.04f + u(rng) * 0.4f;
        // Places a star on the same spiral: 3.2 here and 0.62 in the next statement must match the
        // gas above. The random half turn chooses one of the two arms, and the last term scatters
        // the star by up to 0.3 radians.
        const float a = std::log(r) * 3.2f + (rng() % 2) * kPi + (u(rng) - 0.5f) * 0.6f;
        halo(cv, 0.5f + r * std::cos(a) * 1.0f, 0.5f + r * std::sin(a) * 0.62f, 0.006f,
             hsv(0.55f + u(rng) * 0.3f, 0.4f, 1), 1.2f);
    }
    planet(cv, 0.12f, 0.85f, 0.09f, rgb(0xef5350), rgb(0x6d1b1b), 8, 12, -0.8f, -0.2f);
}

void nebula4(Canvas& cv) {
    std::mt19937 rng(404);
    cv.shade(verticalGradient(rgb(0x0d0221), rgb(0x3a0f5c), 0, 0.6f));
    stars(cv, rng, 180, 0.6f);
    nebulaGas(cv, rgb(0x00bfa5), rgb(0x651fff), 31, 0.45f, 2.0f);
    // A huge planet rising over the horizon, with a small moon.
    planet(cv, 0.62f, 0.42f, 0.3f, rgb(0xff8a65), rgb(0x6a1b9a), 10, 14, -0.4f, -0.8f);
    planet(cv, 0.18f, 0.16f, 0.045f, rgb(0xfff59d), rgb(0xffb300), 3, 15);
    // Alien ground with craters and crystals.
    ground(
        cv, [](float x) { return 0.66f + 0.04f * std::sin(x * 9) + 0.02f * std::sin(x * 23); },
        [](float x, float y) {
            return mix(rgb(0x4a148c), rgb(0x1a0033),
                       (y - 0.66f) * 2.5f + fbm(x * 10, y * 10, 7) * 0.4f);
        });
    const float cx[] = {0.2f, 0.5f, 0.82f, 0.35f};
    const float cy[] = {0.82f, 0.9f, 0.78f, 0.72f};
    const float cr[] = {0.07f, 0.1f, 0.05f, 0.035f};
    for (int i = 0; i < 4; ++i) {
        // A lighter ellipse serves as the rim, and a smaller dark one set slightly lower leaves
        // more of it showing at the top, so the crater looks sunken.
        ellipse(cv, cx[i], cy[i], cr[i], cr[i] * 0.35f, rgb(0x7b1fa2));
        ellipse(cv, cx[i], cy[i] + cr[i] * 0.05f, cr[i] * 0.8f, cr[i] * 0.25f, rgb(0x2a0845));
    }
    const int crystals[] = {0x18ffff, 0x76ff03, 0xff4081};
    for (int i = 0; i < 6; ++i) {
        const float x = 0.08f + i * 0.17f, y = 0.95f - 0.02f * (i % 3);
        const float h = 0.06f + 0.03f * (i % 2);
        polygon(cv, {{x - 0.015f, y}, {x, y - h}, {x + 0.015f, y}}, rgb(crystals[i % 3]));
        polygon(cv, {{x + 0.005f, y}, {x + 0.025f, y - h * 0.6f}, {x + 0.035f, y}},
                scale(rgb(crystals[i % 3]), 0.7f));
        // Light comes after both prisms of the crystal, so it brightens them as well as the ground
        // around.
        halo(cv, x, y - h * 0.5f, 0.04f, rgb(crystals[i % 3]), 0.3f);
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers of the newer scenes: each family draws four variants (time of day, season, palette)
// from one function, and fills every region with something to match.

float smoothstep(float a, float b, float x) {
    // The limits may be given in falling order, which reverses the ramp: smoothstep(0.05, 0, x) is
    // 1 at x = 0 and 0 from 0.05 on. Beach and mountains use it that way. Equal limits would
    // divide by zero.
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Paints a shape given in its own frame: `inside(u, v)` and `paint(u, v)` see coordinates in
// which the shape spans about -1 to 1, centred on (cx, cy), scaled by `size`, turned by `angle`.
template <class Inside, class Paint>
void shapeAt(Canvas& cv, float cx, float cy, float size, float angle, Inside inside, Paint paint,
             float alpha = 1.0f) {
    const float c = std::cos(angle), s = std::sin(angle);
    // A square from -1 to 1 turned by any angle reaches at most 1.414 from its centre, so 1.5
    // contains it. Shapes that go beyond this in their own frame would be cut off.
    const float reach = size * 1.5f;
    auto local = [=](float x, float y) {
        const float dx = (x - cx) / size, dy = (y - cy) / size;
        // Turns the sample by the opposite of the shape's angle, which has the same effect as
        // turning the shape. At angle 0 it returns the plain offsets, so v points down the
        // picture.
        return Pt{dx * c + dy * s, -dx * s + dy * c};
    };
    cv.fill(
        cx - reach, cy - reach, cx + reach, cy + reach,
        [&](float x, float y) {
            const Pt p = local(x, y);
            return inside(p.x, p.y);
        },
        [&](float x, float y) {
            const Pt p = local(x, y);
            return paint(p.x, p.y);
        },
        alpha);
}

// Cells of a jittered grid (`cells` across): the nearest point's number and the distances to
// the nearest and second-nearest points, for stained glass and cobbles.
struct CellHit {
    // Identifies the cell and serves callers as input to hash2, so all samples of one pane or
    // stone receive the same shade.
    int id;
    // Both distances are measured in cells, not in scene units. Their difference is zero on the
    // border between two cells and grows inward, which is how callers find lead lines and joints.
    float nearest, second;
    // The nearest point, converted back to scene coordinates.
    Pt centre;
};
CellHit cellAt(float x, float y, float cells, uint32_t seed) {
    const float gx = x * cells, gy = y * cells;
    const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
    CellHit hit{0, 1e9f, 1e9f, {0, 0}};
    // Each grid cell owns one point, so checking the cell of the sample and its eight neighbours
    // is enough for a local search, whatever the size of the picture.
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            // The point stays between 0.15 and 0.85 of its cell, so points in adjacent cells
            // cannot coincide. The other seed in the next line makes the y offset independent of
            // this one.
            const float px = cx + 0.15f + 0.7f * hash2(cx, cy, seed);
            const float py = cy + 0.15f + 0.7f * hash2(cx, cy, seed + 17);
            const float d = std::hypot(gx - px, gy - py);
            if (d < hit.nearest) {
                // The old nearest point becomes the second before it is replaced; skipping this
                // step would leave the second distance too large.
                hit.second = hit.nearest;
                hit.nearest = d;
                // One number per cell; the offsets keep it positive for cells just outside the
                // picture. Cell (3, 2) gives 1003 * 7919 + 1002 = 7943759. Numbers stay distinct
                // as long as cy + 1000 lies between 0 and 7918.
                hit.id = (cx + 1000) * 7919 + (cy + 1000);
                hit.centre = {px / cells, py / cells};
            } else if (d < hit.second) {
                hit.second = d;
            }
        }
    }
    return hit;
}

struct SkyColours {
    Colour top, bottom;
};

// ---------------------------------------------------------------------------------------------
// Village: a street of houses in spring, at sunset, in winter and at night.

void village(Canvas& cv, int v) {
    // A seed per variant gives each picture its own street. The variant also indexes the tables
    // below directly, so it must be 0 to 3.
    std::mt19937 rng(500 + v);
    std::uniform_real_distribution<float> u(0, 1);
    const SkyColours skies[] = {{rgb(0x3f8fe0), rgb(0xcfeaff)},
                                {rgb(0x40226a), rgb(0xff9e5e)},
                                {rgb(0x8fa6bf), rgb(0xe8eef5)},
                                {rgb(0x070b24), rgb(0x263a6e)}};
    const bool night = v == 3, snow = v == 2;
    cv.shade(verticalGradient(skies[v].top, skies[v].bottom, 0, 0.5f));
    if (night) {
        stars(cv, rng, 150, 0.4f);
        circle(cv, 0.18f, 0.1f, 0.045f, rgb(0xfdf6d8));
        halo(cv, 0.18f, 0.1f, 0.2f, rgb(0x8ea8ff), 0.25f);
    } else if (v == 1) {
        sun(cv, 0.75f, 0.36f, 0.07f, rgb(0xffd27a));
    } else if (v == 0) {
        sun(cv, 0.85f, 0.12f, 0.05f, rgb(0xfff6c0));
    }
    for (int i = 0; i < 4; ++i) {
        cloud(cv, 0.1f + i * 0.27f + u(rng) * 0.08f, 0.08f + u(rng) * 0.14f,
              0.035f + 0.02f * u(rng),
              night ? rgb(0x3a4a80) : (v == 1 ? rgb(0xf6a0a8) : rgb(0xffffff)), 0.8f);
    }
    // Hills behind the roofs.
    const Colour hill = snow ? rgb(0xdfe8f2) : (night ? rgb(0x1c2a3a) : rgb(0x6aa84f));
    ground(
        cv, [](float x) { return 0.36f - 0.06f * std::sin(x * 4 + 1); },
        [=](float x, float y) { return scale(hill, 0.8f + 0.35f * fbm(x * 12, y * 12, 8 + v)); });
    // Houses: two rows, the back row smaller and higher up.
    const int walls[] = {0xf4d06f, 0xe07a5f, 0x81b29a, 0xf2cc8f,
                         0x9ec1e6, 0xd8a7ca, 0xe9ecef, 0xc08552};
    const int roofs[] = {0x8d3b2f, 0x3d405b, 0x5e3023, 0x6b705c};
    const Colour glass = night ? rgb(0xffd36e) : (v == 1 ? rgb(0xffc48a) : rgb(0x9fc9e8));
    // The back row comes first, at 0.5 and 70 percent size, so that the front row at 0.66 stands
    // before it.
    for (int row = 0; row < 2; ++row) {
        const float base = row == 0 ? 0.5f : 0.66f;
        const float scaleH = row == 0 ? 0.7f : 1.0f;
        float x = -0.03f + u(rng) * 0.03f;
        // Starting the counter at a different value per row and variant shifts the colour
        // sequence, so the two rows do not repeat each other.
        int i = row * 3 + v;
        while (x < 1.0f) {
            const float w = (0.12f + 0.07f * u(rng)) * scaleH;
            const float h = (0.12f + 0.1f * u(rng)) * scaleH;
            // Stepping by 5 through eight colours visits all of them before repeating, because 5
            // and 8 share no factor, and it keeps neighbours from being adjacent entries of the
            // table.
            const Colour wall = scale(rgb(walls[(i * 5) % 8]), night ? 0.45f : 1.0f);
            const Colour roof = scale(rgb(roofs[i % 4]), night ? 0.5f : 1.0f);
            cv.fill(
                x, base - h, x + w, base, [](float, float) { return true; },
                [=](float px, float py) {
                    // Plaster with brick courses showing through.
                    const float course = std::fabs(std::sin(py * 420)) < 0.12f ? 0.88f : 1.0f;
                    // Narrow darker courses appear where the sine of the height passes near zero.
                    // The house number seeds the noise, so each wall has its own plaster.
                    return scale(wall, course * (0.85f + 0.25f * fbm(px * 40, py * 40, i)));
                });
            // The gable rises by 35 to 60 percent of the width above the eaves. Snow and chimney
            // below are placed from this value.
            const float peak = base - h - w * (0.35f + 0.25f * u(rng));
            polygonPaint(
                cv, {{x - w * 0.06f, base - h}, {x + w * 1.06f, base - h}, {x + w / 2, peak}},
                [=](float px, float py) {
                    const float tile = std::fabs(std::sin(py * 300)) < 0.25f ? 0.75f : 1.0f;
                    return scale(roof,
                                 tile * (0.85f + 0.3f * hash2(static_cast<int>(px * 300),
                                                              static_cast<int>(py * 150), i)));
                });
            if (snow) {
                // The snow follows the outer edges of the roof, but its fourth corner is 45
                // percent of the way down from the peak, which leaves a triangle of bare tiles
                // above the eaves.
                polygon(cv,
                        {{x - w * 0.06f, base - h},
                         {x + w / 2, peak},
                         {x + w * 1.06f, base - h},
                         {x + w / 2, peak + (base - h - peak) * 0.45f}},
                        rgb(0xfafcff));
            }
            // The chimney starts inside the roof, 30 percent of its height above the eaves, and
            // ends a little higher than 70 percent, where it stands clear of the slope.
            rect(cv, x + w * 0.7f, peak + (base - h - peak) * 0.3f - 0.03f * scaleH, x + w * 0.8f,
                 base - h - (base - h - peak) * 0.3f, scale(roof, 0.8f));
            // Windows with frames and flower boxes, a door.
            const int columns = w > 0.15f ? 3 : 2;
            for (int r = 0; r < 2; ++r) {
                for (int c = 0; c < columns; ++c) {
                    // Columns share 76 percent of the width and each window takes half a
                    // percent-share of the wall, 0.5 / columns, so frames do not touch. The upper
                    // row begins at 85 percent of the wall height and the lower one at 47.
                    const float wx = x + w * (0.12f + c * 0.76f / columns),
                                wy = base - h * (0.85f - r * 0.38f);
                    const float ww = w * 0.5f / columns, wh = h * 0.22f;
                    // By day this is true for all windows and they take the sky-tinted glass. At
                    // night about 70 percent are lit, chosen by hash2 rather than the generator,
                    // so the layout of the houses does not depend on it.
                    const bool lit = !night || hash2(i, r * 7 + c, 3) > 0.3f;
                    rect(cv, wx - 0.004f, wy - 0.004f, wx + ww + 0.004f, wy + wh + 0.004f,
                         rgb(0xf8f8f0));
                    rect(cv, wx, wy, wx + ww, wy + wh, lit ? glass : rgb(0x20283a));
                    rect(cv, wx + ww / 2 - 0.002f, wy, wx + ww / 2 + 0.002f, wy + wh,
                         rgb(0xf8f8f0));
                    if (night && lit)
                        halo(cv, wx + ww / 2, wy + wh / 2, ww * 1.5f, rgb(0xffb347), 0.25f);
                    if (!snow && r == 1) {
                        rect(cv, wx - 0.004f, wy + wh, wx + ww + 0.004f, wy + wh + 0.01f,
                             rgb(0x6d4c41));
                        for (int k = 0; k < 4; ++k) {
                            circle(cv, wx + ww * (k + 0.5f) / 4, wy + wh, 0.006f,
                                   rgb((k + i) % 2 ? 0xe63946 : 0xffd166));
                        }
                    }
                }
            }
            rect(cv, x + w * 0.4f, base - h * 0.3f, x + w * 0.6f, base, scale(roof, 0.9f));
            circle(cv, x + w * 0.56f, base - h * 0.15f, 0.004f, rgb(0xffd700));
            x += w + 0.01f;
            ++i;
        }
    }
    // Cobbled street with a lamp post and a cat.
    ground(
        cv, [](float) { return 0.66f; },
        [=](float x, float y) {
            const float depth = (y - 0.66f) / 0.34f;
            // Both the vertical squeeze and the number of cells change with depth: 26 cells across
            // at the top of the street and 14 at the bottom, so nearer stones look larger.
            const CellHit c = cellAt(x, y * (1.6f - depth * 0.6f), 26 - depth * 12, 70 + v);
            const Colour stone = snow ? mix(rgb(0xdde6ef), rgb(0xb8c6d6), hash2(c.id, 1, 2))
                                      : mix(rgb(0x9e8f80), rgb(0x6b5d52), hash2(c.id, 1, 2));
            // Zero in the joint between two stones and 1 once a sample is 0.12 cells clear of it;
            // the joint is drawn at 55 percent brightness.
            const float edge = smoothstep(0.0f, 0.12f, c.second - c.nearest);
            return scale(stone, (night ? 0.45f : 1.0f) * (0.55f + 0.45f * edge) *
                                    (0.9f + 0.2f * fbm(x * 60, y * 60, 5)));
        });
    for (int k = 0; k < 2; ++k) {
        const float lx = 0.2f + k * 0.55f;
        rect(cv, lx - 0.006f, 0.55f, lx + 0.006f, 0.8f, rgb(0x263238));
        rect(cv, lx - 0.02f, 0.53f, lx + 0.02f, 0.56f, night ? rgb(0xfff1b0) : rgb(0x455a64));
        if (night)
            halo(cv, lx, 0.545f, 0.12f, rgb(0xffcc66), 0.5f);
    }
    ellipse(cv, 0.58f, 0.86f, 0.035f, 0.02f, rgb(0x3b2f2f));
    circle(cv, 0.61f, 0.84f, 0.014f, rgb(0x3b2f2f));
    polygon(cv, {{0.6f, 0.83f}, {0.605f, 0.82f}, {0.61f, 0.83f}}, rgb(0x3b2f2f));
    polygon(cv, {{0.612f, 0.83f}, {0.617f, 0.82f}, {0.622f, 0.83f}}, rgb(0x3b2f2f));
    line(cv, {0.545f, 0.87f}, {0.52f, 0.83f}, 0.006f, rgb(0x3b2f2f));
    // Flakes are painted last so that they fall in front of houses, street and cat. The other
    // variants get three trees along the lower edge instead.
    if (snow) {
        for (int k = 0; k < 500; ++k)
            circle(cv, u(rng), u(rng), 0.002f + 0.003f * u(rng), rgb(0xffffff), 0.9f);
    } else {
        for (int k = 0; k < 3; ++k)
            roundTree(cv, 0.08f + k * 0.42f, 0.97f, 0.09f, rgb(0x2e7d32), rgb(0x5d4037));
    }
}

// ---------------------------------------------------------------------------------------------
// Beach: sea, sand and things on it, at noon, at sunset, on a lagoon and at dawn.

void palm(Canvas& cv, float x, float base, float s, float lean, Colour leaves) {
    for (int k = 0; k < 12; ++k) {
        const float t0 = k / 12.0f, t1 = (k + 1) / 12.0f;
        // The sideways shift grows with the square of the height, so the trunk leaves the ground
        // upright and bends more toward the crown. The last segment ends at (x + lean * s, base -
        // s), the point from which the leaves start.
        const Pt a{x + lean * t0 * t0 * s, base - t0 * s}, b{x + lean * t1 * t1 * s, base - t1 * s};
        line(cv, a, b, s * (0.07f - 0.025f * t0), k % 2 ? rgb(0x8d6e4a) : rgb(0x6d5035));
    }
    const Pt top{x + lean * s, base - s};
    for (int f = 0; f < 7; ++f) {
        // Seven fronds spread around straight up, from 1.5 radians left to 1.5 radians right.
        const float a = -kPi / 2 + (f - 3) * 0.5f;
        Pt prev = top;
        for (int k = 1; k <= 8; ++k) {
            const float t = k / 8.0f;
            // A straight run outward plus a drop that grows with t squared, so the frond first
            // rises or spreads and then bends down. The segments get thinner toward the tip
            // through 1.2 - t.
            const Pt p{top.x + std::cos(a) * s * 0.5f * t,
                       top.y + std::sin(a) * s * 0.3f * t + t * t * s * 0.25f};
            line(cv, prev, p, s * 0.05f * (1.2f - t), scale(leaves, 0.8f + 0.3f * t));
            prev = p;
        }
    }
    circle(cv, top.x - 0.01f * s, top.y + 0.05f * s, 0.05f * s, rgb(0x5d4037));
    circle(cv, top.x + 0.04f * s, top.y + 0.06f * s, 0.05f * s, rgb(0x6d4c41));
}

void umbrella(Canvas& cv, float x, float y, float s, Colour a, Colour b) {
    // The pole is drawn first and its upper end disappears under the canopy, which is the upper
    // half of an ellipse 1.2 s wide.
    line(cv, {x, y}, {x + 0.1f * s, y + s}, 0.04f * s, rgb(0xeeeeee));
    cv.fill(
        x - s * 0.6f, y - s * 0.35f, x + s * 0.6f, y + 0.02f,
        [=](float px, float py) {
            const float dx = (px - x) / (s * 0.6f), dy = (py - y) / (s * 0.35f);
            return py <= y && dx * dx + dy * dy <= 1;
        },
        [=](float px, float) {
            // Ten stripes of 0.12 s fit across the canopy. Adding 10 makes the stripe number
            // positive without changing which ones are odd.
            return static_cast<int>(std::floor((px - x) / (s * 0.12f) + 10)) % 2 ? a : b;
        });
}

void beach(Canvas& cv, int v) {
    std::mt19937 rng(600 + v);
    std::uniform_real_distribution<float> u(0, 1);
    const SkyColours skies[] = {{rgb(0x2f8de4), rgb(0xd8f1ff)},
                                {rgb(0x3b1d5e), rgb(0xff8a50)},
                                {rgb(0x17a0e8), rgb(0xe6fbff)},
                                {rgb(0x8f9fd6), rgb(0xffd6c0)}};
    cv.shade(verticalGradient(skies[v].top, skies[v].bottom, 0, 0.42f));
    // Also used by the sea below, so that the glitter lies under the sun. It moves right by 0.2
    // per variant, from 0.2 to 0.8.
    const float sunX = 0.2f + 0.2f * v;
    sun(cv, sunX, v == 1 ? 0.36f : 0.12f + 0.05f * v, 0.05f,
        v == 1 ? rgb(0xffc36e) : rgb(0xfff8d0));
    for (int i = 0; i < 5; ++i) {
        cloud(cv, u(rng), 0.05f + 0.2f * u(rng), 0.025f + 0.025f * u(rng),
              v == 1 ? rgb(0xf2949a) : rgb(0xffffff), 0.85f);
    }
    const Colour deep[] = {rgb(0x0a4f8a), rgb(0x3a2458), rgb(0x007c91), rgb(0x4b5f9a)};
    const Colour light[] = {rgb(0x3ec1d3), rgb(0xff9a6a), rgb(0x4de8d6), rgb(0xf0b8a8)};
    ground(
        cv, [](float) { return 0.42f; },
        [=](float x, float y) {
            const float d = y - 0.42f;
            // Deep colour at the horizon, light colour from 0.25 below it, where the water is
            // shallow.
            const Colour base = mix(deep[v], light[v], d * 4);
            // The eighth power leaves just the tops of the waves, and the noise inside the sine
            // bends them so they do not form regular stripes.
            const float crest = std::pow(
                0.5f + 0.5f * std::sin(x * 45 + fbm(x * 6, y * 30, 9) * 9 + d * 160), 8.0f);
            const float glitter = std::exp(-std::pow((x - sunX) * 8, 2.0f)) * crest;
            return add(scale(base, 0.85f + 0.3f * fbm(x * 25, y * 80, 3 + v)),
                       scale(rgb(0xffffff), crest * 0.25f + glitter * 0.5f));
        });
    if (v == 2) {
        // An island on the horizon.
        cv.fill(
            0.55f, 0.3f, 0.9f, 0.43f,
            [](float x, float y) {
                return x > 0.55f && x < 0.9f && y < 0.425f &&
                       y > 0.42f - 0.06f * std::sin((x - 0.55f) / 0.35f * kPi);
            },
            [](float x, float y) {
                return mix(rgb(0x2e7d32), rgb(0x1b4d20), fbm(x * 30, y * 30, 4));
            });
        palm(cv, 0.7f, 0.38f, 0.08f, 0.3f, rgb(0x2e7d32));
    } else if (v == 3) {
        rect(cv, 0.82f, 0.26f, 0.86f, 0.42f, rgb(0xf5f5f5));
        for (int k = 0; k < 4; ++k)
            rect(cv, 0.82f, 0.28f + k * 0.04f, 0.86f, 0.3f + k * 0.04f, rgb(0xd32f2f));
        rect(cv, 0.815f, 0.24f, 0.865f, 0.265f, rgb(0xffee58));
        sailboat(cv, 0.3f, 0.5f, 0.08f, rgb(0x37474f), rgb(0xfff3e0));
    } else {
        sailboat(cv, 0.7f, 0.47f, 0.07f, rgb(0xb71c1c), rgb(0xfafafa));
    }
    // Sand with ripples, a wet rim and foam.
    auto shore = [](float x) {
        // The waterline, between about 0.58 and 0.66. The sand's edge, its wet rim and the foam
        // all call this one function, so they stay together when it is changed.
        return 0.62f + 0.03f * std::sin(x * 7 + 1) + 0.01f * std::sin(x * 23);
    };
    const Colour sand = v == 1 ? rgb(0xd9a066) : rgb(0xf0d9a8);
    ground(cv, shore, [=](float x, float y) {
        // 1 at the waterline and 0 from 0.05 further up the beach; the limits are given in falling
        // order on purpose.
        const float wet = smoothstep(0.05f, 0.0f, y - shore(x));
        const float ripple = 0.5f + 0.5f * std::sin(y * 260 + fbm(x * 8, y * 8, 2) * 12);
        const Colour dry = scale(sand, 0.88f + 0.1f * ripple + 0.12f * fbm(x * 50, y * 50, 6));
        return mix(dry, scale(sand, 0.7f), wet);
    });
    cv.fill(
        0, 0.55f, 1, 0.7f,
        [&](float x, float y) {
            // A strip centred 0.004 on the sea side of the waterline, whose half thickness varies
            // along x between 0.004 and 0.008.
            return std::fabs(y - shore(x) + 0.004f) < 0.004f + 0.004f * fbm(x * 40, 0, 3);
        },
        solid(rgb(0xffffff)), 0.85f);
    // Palms, umbrellas, towels, a castle, shells and starfish.
    const bool mirrored = v % 2 == 1;
    // Odd variants swap the two sides, and the lean changes sign with the side so that the palms
    // bend inward.
    palm(cv, mirrored ? 0.92f : 0.08f, 0.98f, 0.5f - 0.04f * v, mirrored ? -0.35f : 0.35f,
         rgb(0x388e3c));
    if (v != 2)
        palm(cv, mirrored ? 0.1f : 0.95f, 0.9f, 0.4f, mirrored ? 0.4f : -0.4f, rgb(0x2e7d32));
    const int stripes[][2] = {
        {0xe53935, 0xffffff}, {0x1e88e5, 0xffeb3b}, {0x43a047, 0xffffff}, {0x8e24aa, 0xffb300}};
    // Two umbrellas in the even variants and three in the odd ones, each with the next colour pair
    // from the table.
    for (int k = 0; k < 2 + v % 2; ++k) {
        const int pick = (v + k) % 4;
        umbrella(cv, 0.3f + 0.2f * k + 0.1f * u(rng), 0.7f + 0.08f * u(rng), 0.11f + 0.04f * u(rng),
                 rgb(stripes[pick][0]), rgb(stripes[pick][1]));
    }
    for (int k = 0; k < 2; ++k) {
        const float tx = 0.36f + k * 0.34f, ty = 0.86f + k * 0.04f;
        cv.fill(
            tx, ty, tx + 0.14f, ty + 0.05f, [](float, float) { return true; },
            [=](float px, float) {
                return static_cast<int>((px - tx) * 60) % 2 ? rgb(stripes[(v + k + 2) % 4][0])
                                                            : rgb(0xfafafa);
            });
    }
    rect(cv, 0.22f, 0.8f, 0.3f, 0.86f, rgb(0xd7b27a));
    for (int k = 0; k < 4; ++k)
        rect(cv, 0.22f + k * 0.022f, 0.79f, 0.233f + k * 0.022f, 0.8f, rgb(0xd7b27a));
    rect(cv, 0.245f, 0.76f, 0.275f, 0.8f, rgb(0xc9a26a));
    line(cv, {0.26f, 0.76f}, {0.26f, 0.72f}, 0.003f, rgb(0x5d4037));
    polygon(cv, {{0.26f, 0.72f}, {0.29f, 0.73f}, {0.26f, 0.74f}}, rgb(0xe53935));
    circle(cv, 0.6f, 0.94f, 0.03f, rgb(0xffffff));
    cv.fill(
        0.57f, 0.91f, 0.63f, 0.97f,
        [](float x, float y) { return std::hypot(x - 0.6f, y - 0.94f) < 0.03f; },
        [](float x, float y) {
            // The angle is shifted to 0 to 2 pi and cut into six sectors, which repeat three
            // colours. Exactly at pi the number is 6, and 6 % 3 = 0 gives the same colour as
            // sector 0.
            const int k = static_cast<int>((std::atan2(y - 0.94f, x - 0.6f) + kPi) / (kPi / 3));
            return rgb(k % 3 == 0 ? 0xe53935 : (k % 3 == 1 ? 0x1e88e5 : 0xfdd835));
        });
    for (int k = 0; k < 30; ++k) {
        const float x = u(rng), y = 0.68f + u(rng) * 0.3f;
        // One in three is a five-armed starfish, the rest are shells with a line across them. The
        // arms are shifted individually, so no starfish is quite regular.
        if (k % 3 == 0) {
            for (int arm = 0; arm < 5; ++arm) {
                const float a = arm * 2 * kPi / 5 + u(rng);
                line(cv, {x, y}, {x + 0.015f * std::cos(a), y + 0.015f * std::sin(a)}, 0.006f,
                     rgb(0xff7043));
            }
        } else {
            ellipse(cv, x, y, 0.008f, 0.006f, mix(rgb(0xfff3e0), rgb(0xf8bbd0), u(rng)));
            line(cv, {x, y - 0.005f}, {x, y + 0.005f}, 0.0015f, rgb(0xbcaaa4));
        }
    }
    for (int g = 0; g < 3; ++g)
        gull(cv, 0.3f + 0.12f * g + u(rng) * 0.05f, 0.15f + u(rng) * 0.1f, 0.015f);
}

// ---------------------------------------------------------------------------------------------
// Mountains: ridges fading into the distance over a lake that mirrors them.

void mountains(Canvas& cv, int v) {
    std::mt19937 rng(700 + v);
    const SkyColours skies[] = {{rgb(0x5a6fb5), rgb(0xffc9a0)},
                                {rgb(0x2f86d8), rgb(0xdff1ff)},
                                {rgb(0x3a1f5d), rgb(0xf67e7d)},
                                {rgb(0x050816), rgb(0x22335e)}};
    const Colour far[] = {rgb(0x9c8fb8), rgb(0x8fb1cf), rgb(0x8a5a8c), rgb(0x4a5a8e)};
    const Colour nearC[] = {rgb(0x34405e), rgb(0x2f4a3a), rgb(0x2c1b3a), rgb(0x1e2c4e)};
    // The shoreline. The sky, the lower edge of the ridges, the pines and the mirror formula all
    // use it, so the reflection stays attached when it is moved.
    const float lake = 0.64f;
    cv.shade(verticalGradient(skies[v].top, skies[v].bottom, 0, lake));
    if (v == 3) {
        stars(cv, rng, 220, 0.5f);
        circle(cv, 0.72f, 0.14f, 0.05f, rgb(0xfff9e0));
        halo(cv, 0.72f, 0.14f, 0.25f, rgb(0x90a4ff), 0.3f);
    } else {
        sun(cv, 0.3f + 0.2f * v, 0.2f + (v == 1 ? -0.08f : 0.15f), 0.045f, rgb(0xfff0c0));
    }
    constexpr int kLayers = 4;
    auto ridge = [v](int layer, float x) {
        // Height of a ridge at x; smaller y is higher. Far layers start higher and vary more: base
        // 0.3 and amplitude 0.22 for layer 0, 0.555 and 0.1 for layer 3. A noise value of 0.5 in
        // layer 0 gives 0.3 - 0.22 * 0.2 * 1.6 = 0.23. The layer also picks another row of the
        // noise, so the outlines differ.
        const float base = 0.3f + layer * 0.085f;
        const float amp = 0.22f - layer * 0.04f;
        return base - amp * (fbm(x * (2.0f + layer), layer * 3.0f, 40 + v, 6) - 0.3f) * 1.6f;
    };
    // Shared by the mountains and by their reflection in the lake, so both show the same snow,
    // strata and light at the same place.
    auto layerColour = [&](int layer, float x, float y) {
        const float t = static_cast<float>(layer) / (kLayers - 1);
        Colour c = mix(far[v], nearC[v], t);
        // Snow on the highest parts of the far ridges, rock strata and forest below.
        const float snowLine = 0.22f + layer * 0.05f + 0.03f * fbm(x * 20, y * 20, 3);
        if (layer < 2 && y < snowLine && v != 3)
            c = mix(c, rgb(0xffffff), 0.8f - t * 0.4f);
        const float strata = 0.5f + 0.5f * std::sin((y + fbm(x * 6, y * 6, 8) * 0.08f) * 140);
        c = scale(c, 0.8f + 0.15f * strata + 0.2f * fbm(x * 30, y * 30, 11 + layer));
        // Lit faces on one side of each slope (the broad shape only, so the light changes
        // across whole faces rather than in stripes).
        const float slope = ridge(layer, x + 0.02f) - ridge(layer, x - 0.02f);
        // A negative slope means the ridge rises toward the right, since y points down; those
        // faces get 1.1 and the others 0.9, with a soft change between.
        return scale(c, 0.9f + 0.2f * smoothstep(0.02f, -0.02f, slope));
    };
    // Far to near, so nearer ridges cover the farther ones. Capturing the layer by reference works
    // because fill completes within the pass of the loop.
    for (int layer = 0; layer < kLayers; ++layer) {
        cv.fill(
            0, 0, 1, lake, [&](float x, float y) { return y >= ridge(layer, x); },
            [&](float x, float y) { return layerColour(layer, x, y); });
    }
    // Pines along the shore.
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 30; ++i) {
        const float x = i / 29.0f + (u(rng) - 0.5f) * 0.02f;
        pineTree(cv, x, lake + 0.005f, 0.05f + 0.04f * u(rng),
                 scale(nearC[v], 1.3f + 0.4f * u(rng)));
    }
    // The lake mirrors sky and ridges, broken by ripples.
    cv.fill(
        0, lake, 1, 1, [](float, float) { return true; },
        [&](float x, float y) {
            const float ripple = 0.006f * std::sin(y * 300 + fbm(x * 10, y * 40, 5) * 8);
            // Reflects the height at the shoreline: y = 0.74 looks up what stands at 0.54. The
            // ripple shifts the lookup a little and so breaks up the outlines.
            const float my = 2 * lake - y + ripple;
            // The sky colour is recomputed as a plain gradient with the ends matching the real
            // sky: the horizon colour at the shoreline and the zenith colour at height 0.
            Colour c = mix(skies[v].bottom, skies[v].top, (lake - my) / lake);
            // Searches from the nearest ridge backwards and stops at the first one that covers the
            // point, which gives the same result as painting far to near. If none does, the sky
            // colour remains.
            for (int layer = kLayers - 1; layer >= 0; --layer) {
                if (my >= ridge(layer, x + ripple)) {
                    c = layerColour(layer, x, my);
                    break;
                }
            }
            // Water is darker than what it mirrors, between 0.65 and 0.85 of the brightness.
            c = scale(c, 0.75f + 0.1f * std::sin(y * 500 + x * 20));
            if (v == 3) {
                // The moon's path of glitter across the water.
                const float path = std::exp(-std::pow((x - 0.72f) * (7 - (y - lake) * 6), 2.0f));
                const float glint = std::pow(0.5f + 0.5f * std::sin(y * 420 + x * 35), 5.0f);
                c = add(c, scale(rgb(0xfff3c4), path * glint * 0.6f));
            }
            return c;
        });
    // Rocks and reeds in front.
    for (int i = 0; i < 7; ++i) {
        const float x = u(rng), y = 0.9f + u(rng) * 0.08f, s = 0.03f + 0.04f * u(rng);
        cv.fill(
            x - s, y - s, x + s, y + s * 0.4f,
            [=](float px, float py) {
                // An ellipse cut off 0.3 s below its centre, so the stone rests on a flat base.
                return py < y + s * 0.3f && std::hypot((px - x) / s, (py - y) / (s * 0.7f)) < 1;
            },
            [=](float px, float py) {
                return scale(mix(rgb(0x6d6a6a), rgb(0x3e3a3a), fbm(px * 80, py * 80, i)),
                             v == 3 ? 0.4f : 1.0f);
            });
    }
    for (int i = 0; i < 40; ++i) {
        const float x = u(rng) * 0.35f, y = 0.98f;
        line(cv, {x, y}, {x + (u(rng) - 0.5f) * 0.03f, y - 0.06f - u(rng) * 0.08f}, 0.003f,
             scale(rgb(0x6b7f3a), v == 3 ? 0.35f : 1.0f));
    }
}

// ---------------------------------------------------------------------------------------------
// City: a skyline over a street, by day, at dusk, at night and in the rain.

void car(Canvas& cv, float x, float y, float s, Colour body, bool lights) {
    // The given point is the middle of the wheels' axle line and s is half the length. The car
    // faces right, so the headlamp and its glow are on that side.
    rect(cv, x - s, y - s * 0.35f, x + s, y, body);
    polygon(cv,
            {{x - s * 0.6f, y - s * 0.35f},
             {x - s * 0.4f, y - s * 0.7f},
             {x + s * 0.45f, y - s * 0.7f},
             {x + s * 0.7f, y - s * 0.35f}},
            scale(body, 0.85f));
    rect(cv, x - s * 0.35f, y - s * 0.62f, x + s * 0.4f, y - s * 0.4f, rgb(0xb3e5fc));
    circle(cv, x - s * 0.6f, y, s * 0.22f, rgb(0x212121));
    circle(cv, x + s * 0.6f, y, s * 0.22f, rgb(0x212121));
    circle(cv, x + s * 0.95f, y - s * 0.2f, s * 0.08f, rgb(0xfff59d));
    if (lights)
        halo(cv, x + s * 1.1f, y - s * 0.2f, s * 0.8f, rgb(0xfff59d), 0.5f);
}

void city(Canvas& cv, int v) {
    std::mt19937 rng(800 + v);
    std::uniform_real_distribution<float> u(0, 1);
    const SkyColours skies[] = {{rgb(0x3d8fe0), rgb(0xd6ecff)},
                                {rgb(0x2b2060), rgb(0xff9166)},
                                {rgb(0x04061a), rgb(0x1f2a5c)},
                                {rgb(0x4a5566), rgb(0x9aa5b5)}};
    const bool dark = v == 2, rain = v == 3;
    cv.shade(verticalGradient(skies[v].top, skies[v].bottom, 0, 0.6f));
    if (dark)
        stars(cv, rng, 90, 0.3f);
    if (v == 0)
        sun(cv, 0.15f, 0.12f, 0.05f, rgb(0xfff8d0));
    if (v == 1)
        sun(cv, 0.6f, 0.5f, 0.08f, rgb(0xffb36b));
    const Colour towers[][3] = {{rgb(0x8fa3b8), rgb(0xb0bec5), rgb(0xd7ccc8)},
                                {rgb(0x5b4a7a), rgb(0x7a5a8a), rgb(0x946b7f)},
                                {rgb(0x151a30), rgb(0x1e2440), rgb(0x2a2f4a)},
                                {rgb(0x5f6b78), rgb(0x737f8c), rgb(0x8a939c)}};
    // Three rows of towers from far to near. The height range shrinks with the layer, so the near
    // row does not hide the rest.
    for (int layer = 0; layer < 3; ++layer) {
        const float base = 0.5f + layer * 0.1f;
        float x = -0.02f;
        int k = 0;
        while (x < 1.0f) {
            const float w = 0.05f + 0.07f * u(rng);
            const float h = 0.12f + 0.3f * u(rng) * (1.0f - layer * 0.25f);
            const Colour wall = scale(towers[v][layer], 0.85f + 0.3f * u(rng));
            // Seeds the wall texture and the windows of this tower, so neighbouring towers do not
            // light the same pattern.
            const uint32_t seed = static_cast<uint32_t>(layer * 100 + k);
            const float top = base - h;
            cv.fill(
                x, top, x + w, base, [](float, float) { return true; },
                [=](float px, float py) {
                    // A grid of windows; at night some are lit, by day they mirror the sky.
                    const float gx = (px - x) / w * 6, gy = (py - top) / 0.018f;
                    const int cx = static_cast<int>(gx), cy = static_cast<int>(gy);
                    // Six cells across and rows 0.018 high. A window fills the middle of its cell,
                    // from 0.25 to 0.8 sideways and below the upper 0.3, while the first column
                    // stays plain wall.
                    const bool window =
                        gx - cx > 0.25f && gx - cx < 0.8f && gy - cy > 0.3f && cx > 0 && cx < 6;
                    if (!window)
                        return scale(wall, 0.9f + 0.15f * fbm(px * 50, py * 50, seed));
                    const float r = hash2(cx, cy, seed);
                    // At night and at sunset about 55 percent of the windows are lit. Swapping the
                    // two arguments of hash2 gives a second value for the tint that is not tied to
                    // the first.
                    if (dark || v == 1)
                        return r > 0.45f ? mix(rgb(0xffd27f), rgb(0xfff3c4), hash2(cy, cx, seed))
                                         : scale(wall, 0.5f);
                    return mix(skies[v].top, skies[v].bottom, r);
                });
            // Each test draws a new number, so the chances multiply: 30 percent get a mast, 21
            // percent a pointed roof, about 15 percent a roof box and the rest nothing.
            if (u(rng) < 0.3f) {
                line(cv, {x + w / 2, top}, {x + w / 2, top - 0.05f}, 0.003f, rgb(0x37474f));
                if (dark)
                    halo(cv, x + w / 2, top - 0.05f, 0.01f, rgb(0xff1744), 1.5f);
            } else if (u(rng) < 0.3f) {
                polygon(cv, {{x, top}, {x + w, top}, {x + w / 2, top - w * 0.6f}},
                        scale(wall, 0.8f));
            } else if (u(rng) < 0.3f) {
                rect(cv, x + w * 0.2f, top - 0.02f, x + w * 0.5f, top, rgb(0x6d4c41));
            }
            x += w + 0.004f;
            ++k;
        }
    }
    // Street with pavement, lamps, cars, trees.
    ground(
        cv, [](float) { return 0.78f; },
        [=](float x, float y) {
            const float d = y - 0.78f;
            Colour c = d < 0.04f ? rgb(0xbdbdbd) : rgb(0x424242);
            // The fraction of x * 30 makes thirty paving slabs across, each starting with a thin
            // joint.
            if (d < 0.04f && std::fmod(x * 30, 1.0f) < 0.05f)
                c = rgb(0x9e9e9e);
            // Eight dashes across the street, each taking half of its period.
            if (d > 0.11f && d < 0.12f && std::fmod(x * 8, 1.0f) < 0.5f)
                c = rgb(0xfafafa);
            c = scale(c, (dark ? 0.5f : 1.0f) * (0.85f + 0.25f * fbm(x * 70, y * 70, 12)));
            // Wet tarmac: vertical bands of warm light are added on the road but not on the
            // pavement.
            if (rain && d > 0.04f)
                c = add(
                    c, scale(rgb(0xffe0b2), 0.3f * std::pow(0.5f + 0.5f * std::sin(x * 40), 8.0f)));
            return c;
        });
    const int bodies[] = {0xe53935, 0x1e88e5, 0xfdd835, 0x43a047, 0xfafafa, 0x8e24aa};
    for (int k = 0; k < 4; ++k) {
        // Alternate cars take the far and the near lane, at 0.88 and 0.95, and the colour sequence
        // starts at another entry for each variant.
        car(cv, 0.12f + k * 0.26f + u(rng) * 0.05f, 0.88f + (k % 2) * 0.07f, 0.05f,
            rgb(bodies[(k + v) % 6]), dark || rain);
    }
    for (int k = 0; k < 5; ++k) {
        const float lx = 0.05f + k * 0.22f;
        rect(cv, lx - 0.004f, 0.66f, lx + 0.004f, 0.8f, rgb(0x263238));
        line(cv, {lx, 0.66f}, {lx + 0.03f, 0.66f}, 0.004f, rgb(0x263238));
        circle(cv, lx + 0.03f, 0.67f, 0.007f, dark || rain ? rgb(0xfff3c4) : rgb(0x90a4ae));
        if (dark || rain)
            halo(cv, lx + 0.03f, 0.67f, 0.08f, rgb(0xffcc80), 0.35f);
        // Trees stand midway between lamps, so there is one fewer of them.
        if (k < 4)
            roundTree(cv, lx + 0.11f, 0.8f, 0.06f, v == 1 ? rgb(0x6b4f2a) : rgb(0x2e7d32),
                      rgb(0x4e342e));
    }
    if (rain) {
        // Rain is drawn over everything else, as short streaks slanting to the left.
        for (int k = 0; k < 700; ++k) {
            const float x = u(rng), y = u(rng);
            line(cv, {x, y}, {x - 0.004f, y + 0.02f}, 0.0012f, rgb(0xcfd8dc), 0.6f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reef: corals, fish and light under water, in four waters.

void fish(Canvas& cv, float x, float y, float s, bool left, Colour body, Colour stripe) {
    // Mirrors tail and eye, which are placed by offsets multiplied with it. The tail comes first
    // and its tip at 0.8 s lies under the body, so no gap shows.
    const float dir = left ? -1.0f : 1.0f;
    polygon(cv,
            {{x - dir * s * 0.8f, y},
             {x - dir * s * 1.3f, y - s * 0.45f},
             {x - dir * s * 1.3f, y + s * 0.45f}},
            scale(body, 0.8f));
    cv.fill(
        x - s, y - s * 0.6f, x + s, y + s * 0.6f,
        [=](float px, float py) { return std::hypot((px - x) / s, (py - y) / (s * 0.55f)) < 1; },
        [=](float px, float py) {
            // Stripes appear where the sine exceeds 0.6, a bit less than a third of its period.
            // The max in the blend below lightens just the upper half of the body.
            const float band = std::sin((px - x) / s * 9);
            return mix(band > 0.6f ? stripe : body, rgb(0xffffff),
                       std::max(0.0f, (y - py) / s) * 0.3f);
        });
    circle(cv, x + dir * s * 0.55f, y - s * 0.12f, s * 0.13f, rgb(0xffffff));
    circle(cv, x + dir * s * 0.58f, y - s * 0.12f, s * 0.07f, rgb(0x111111));
}

void reef(Canvas& cv, int v) {
    std::mt19937 rng(900 + v);
    std::uniform_real_distribution<float> u(0, 1);
    const SkyColours waters[] = {{rgb(0x4fd8e8), rgb(0x0a4a7a)},
                                 {rgb(0x2f6fd0), rgb(0x061a4a)},
                                 {rgb(0x6fd6a8), rgb(0x0d4a48)},
                                 {rgb(0x8a6fd8), rgb(0x1a0d4a)}};
    cv.shade([=](float x, float y) {
        const Colour base = mix(waters[v].top, waters[v].bottom, y * 1.2f);
        // Caustics: the bright net that sunlight throws through waves.
        const float n = fbm(x * 7 + y * 2, y * 7, 20 + v, 4);
        // The bright lines lie where the sine of the noise is zero, that is along contour lines of
        // the noise, which form a net. The sixth power thins them: a sine of 0.5 already leaves
        // 0.5 to the sixth, 0.016. The light weakens with depth through 1.1 - y.
        const float net = std::pow(1 - std::fabs(std::sin(n * 22)), 6.0f);
        return add(base, scale(rgb(0xffffff), net * 0.25f * (1.1f - y)));
    });
    for (int i = 0; i < 6; ++i) {
        const float x = 0.1f + i * 0.17f + u(rng) * 0.05f;
        polygon(cv, {{x, 0}, {x + 0.04f, 0}, {x + 0.16f, 0.9f}, {x + 0.06f, 0.9f}}, rgb(0xe0ffff),
                0.08f);
    }
    // Sand floor with ripples.
    ground(
        cv, [](float x) { return 0.78f + 0.04f * std::sin(x * 5 + 2); },
        [=](float x, float y) {
            const float ripple = 0.5f + 0.5f * std::sin(y * 200 + std::sin(x * 30) * 2);
            return scale(mix(rgb(0xe8d3a0), rgb(0xb09060), fbm(x * 15, y * 15, 4)),
                         0.8f + 0.2f * ripple);
        });
    // Branching corals.
    const int coralColours[][4] = {{0xff7043, 0xec407a, 0xffca28, 0xab47bc},
                                   {0xff8a65, 0xf06292, 0xfff176, 0x4dd0e1},
                                   {0xffab40, 0xe57373, 0xdce775, 0xba68c8},
                                   {0xff80ab, 0xea80fc, 0x84ffff, 0xffd180}};
    // Draws one segment and then calls itself for two thinner, shorter ones. A std::function is
    // used because the lambda has to refer to itself by name. It captures the canvas, the
    // generator and itself by reference, so it must not be kept beyond this call of reef.
    std::function<void(Pt, float, float, int, Colour)> branch = [&](Pt p, float angle, float length,
                                                                    int depth, Colour c) {
        const Pt q{p.x + std::cos(angle) * length, p.y + std::sin(angle) * length};
        line(cv, p, q, 0.006f + depth * 0.003f, c);
        // The end of the recursion: a bright tip. Starting from depth 4 gives 16 tips and 31
        // segments, each generation three quarters as long as the previous one.
        if (depth == 0) {
            circle(cv, q.x, q.y, 0.006f, scale(c, 1.2f));
            return;
        }
        branch(q, angle - 0.45f + (u(rng) - 0.5f) * 0.3f, length * 0.75f, depth - 1, c);
        branch(q, angle + 0.45f + (u(rng) - 0.5f) * 0.3f, length * 0.75f, depth - 1, c);
    };
    for (int i = 0; i < 9; ++i) {
        const float x = 0.05f + i * 0.11f + (u(rng) - 0.5f) * 0.04f;
        // Repeats the curve of the sand floor, so a coral's foot lies 0.02 to 0.12 below the edge
        // of the sand. Both formulas have to change together.
        const float y = 0.8f + 0.04f * std::sin(x * 5 + 2) + u(rng) * 0.1f;
        const Colour c = rgb(coralColours[v][i % 4]);
        // The kind follows i % 3 and the colour i % 4, so the two cycles shift against each other
        // and the nine corals do not look alike.
        if (i % 3 == 0) {
            // Brain coral: a dome with a maze pattern.
            const float r = 0.05f + 0.03f * u(rng);
            cv.fill(
                x - r, y - r, x + r, y,
                [=](float px, float py) {
                    return py < y && std::hypot(px - x, (py - y) * 1.3f) < r;
                },
                [=](float px, float py) {
                    // Noise fed into a sine turns its contour lines into winding grooves like
                    // those of a brain.
                    return scale(c,
                                 0.7f + 0.4f * std::fabs(std::sin(fbm(px * 30, py * 30, i) * 30)));
                });
        } else if (i % 3 == 1) {
            // Fan coral: a net of fine lines.
            for (int k = 0; k < 14; ++k) {
                // Fourteen ribs spread from 0.3 radians above the left horizontal to 0.3 above the
                // right one.
                const float a = -kPi + 0.3f + k * (kPi - 0.6f) / 13;
                line(cv, {x, y}, {x + std::cos(a) * 0.12f, y + std::sin(a) * 0.14f}, 0.003f, c);
            }
            for (int ring = 1; ring < 5; ++ring) {
                cv.fill(
                    x - 0.13f, y - 0.15f, x + 0.13f, y,
                    [=](float px, float py) {
                        const float d = std::hypot((px - x) / 0.12f, (py - y) / 0.14f);
                        // Arcs at multiples of 0.22 of the ribs' length cross them, the last at
                        // 0.88. The scaling by 0.12 and 0.14 matches the reach of the ribs.
                        return py < y - 0.01f && std::fabs(d - ring * 0.22f) < 0.012f;
                    },
                    solid(scale(c, 0.85f)));
            }
        } else {
            branch({x, y}, -kPi / 2, 0.06f, 4, c);
        }
    }
    // Sea anemones and starfish.
    for (int i = 0; i < 5; ++i) {
        const float x = u(rng), y = 0.9f + u(rng) * 0.08f;
        for (int k = 0; k < 12; ++k) {
            const float a = -kPi / 2 + (k - 5.5f) * 0.15f;
            line(cv, {x, y}, {x + std::cos(a) * 0.04f, y + std::sin(a) * 0.05f}, 0.005f,
                 rgb(coralColours[(v + 1) % 4][k % 4]));
        }
    }
    // Fish: a few large ones and a school.
    const int fishColours[][2] = {
        {0xffa000, 0xffffff}, {0x1e88e5, 0xffeb3b}, {0xfdd835, 0x212121}, {0xe91e63, 0x7c4dff}};
    for (int i = 0; i < 7; ++i) {
        const int k = (i + v) % 4;
        fish(cv, 0.1f + u(rng) * 0.8f, 0.15f + u(rng) * 0.55f, 0.025f + 0.03f * u(rng),
             u(rng) < 0.5f, rgb(fishColours[k][0]), rgb(fishColours[k][1]));
    }
    // Centre of the school; its forty small fish are scattered around this one point and all face
    // right.
    const float sx = 0.2f + 0.5f * u(rng), sy = 0.2f + 0.2f * u(rng);
    for (int i = 0; i < 40; ++i) {
        fish(cv, sx + (u(rng) - 0.5f) * 0.3f, sy + (u(rng) - 0.5f) * 0.12f, 0.01f, false,
             rgb(0xb0bec5), rgb(0x546e7a));
    }
    for (int i = 0; i < 60; ++i) {
        const float x = u(rng), y = u(rng) * 0.8f, r = 0.003f + 0.008f * u(rng);
        cv.fill(
            x - r, y - r, x + r, y + r,
            [=](float px, float py) {
                const float d = std::hypot(px - x, py - y);
                // Just the outer 30 percent of the radius is painted, which makes a bubble rather
                // than a disc.
                return d < r && d > r * 0.7f;
            },
            solid(rgb(0xe0f7fa)), 0.7f);
    }
}

// ---------------------------------------------------------------------------------------------
// Desert: dunes and mesas at noon, at sunset, under the stars and at an oasis.

void cactus(Canvas& cv, float x, float base, float s, Colour c) {
    // Draws one upright limb from the foot (x0, y0) to the top (x1, y1), with w as half its width.
    // The box is built from x0 - w to x1 + w, so the top must not lie left of the foot.
    auto stem = [&](float x0, float y0, float x1, float y1, float w) {
        cv.fill(
            x0 - w, y1 - w, x1 + w, y0,
            [=](float px, float py) {
                // 1 at the foot and 0 at the top. The tiny addition avoids a division by zero for
                // a limb without height.
                const float t = std::clamp((py - y1) / (y0 - y1 + 1e-6f), 0.0f, 1.0f);
                const float cx = x0 + (x1 - x0) * (1 - t);
                // Below the top any sample within w of the axis counts; above it a half circle
                // around the end rounds the limb off.
                return std::fabs(px - cx) < w && (py > y1 || std::hypot(px - x1, py - y1) < w);
            },
            [=](float px, float) {
                return scale(c, 0.75f + 0.35f * std::fabs(std::sin((px - x0) / w * 4)));
            });
    };
    stem(x, base, x, base - s, s * 0.12f);
    stem(x - s * 0.3f, base - s * 0.4f, x - s * 0.3f, base - s * 0.7f, s * 0.08f);
    // Joins the arm to the trunk, overlapping the lower end of the arm.
    rect(cv, x - s * 0.3f, base - s * 0.46f, x, base - s * 0.38f, c);
    stem(x + s * 0.28f, base - s * 0.55f, x + s * 0.28f, base - s * 0.85f, s * 0.08f);
    rect(cv, x, base - s * 0.6f, x + s * 0.28f, base - s * 0.52f, c);
}

void desert(Canvas& cv, int v) {
    std::mt19937 rng(1000 + v);
    std::uniform_real_distribution<float> u(0, 1);
    const SkyColours skies[] = {{rgb(0x2a7fd4), rgb(0xf2e6c8)},
                                {rgb(0x5a1f4f), rgb(0xffa35c)},
                                {rgb(0x030617), rgb(0x1b2550)},
                                {rgb(0x3a9ad9), rgb(0xfff0d0)}};
    const bool night = v == 2;
    cv.shade(verticalGradient(skies[v].top, skies[v].bottom, 0, 0.5f));
    if (night) {
        stars(cv, rng, 320, 0.5f);
        cv.glow(0, 0, 1, 0.5f, [](float x, float y) {
            // A bell curve around the slanting line y = 0.25 - (x - 0.5) * 0.4, filled with noise:
            // a band of faint light across the starry sky.
            const float band = std::exp(-std::pow((y - 0.25f + (x - 0.5f) * 0.4f) * 9, 2.0f));
            return scale(rgb(0x8a7fc0), band * 0.25f * fbm(x * 14, y * 14, 3));
        });
        circle(cv, 0.8f, 0.1f, 0.035f, rgb(0xfffde7));
    } else {
        sun(cv, v == 1 ? 0.35f : 0.7f, v == 1 ? 0.42f : 0.1f, 0.055f,
            v == 1 ? rgb(0xffb060) : rgb(0xfffbe0));
    }
    // Mesas with layered rock.
    const Colour rock = night ? rgb(0x2a2040) : (v == 1 ? rgb(0x9a4a3a) : rgb(0xc46d43));
    for (int k = 0; k < 3; ++k) {
        const float x0 = 0.05f + k * 0.33f + u(rng) * 0.05f, w = 0.18f + 0.08f * u(rng),
                    h = 0.08f + 0.07f * u(rng);
        polygonPaint(
            cv,
            {{x0, 0.48f}, {x0 + 0.03f, 0.48f - h}, {x0 + w - 0.03f, 0.48f - h}, {x0 + w, 0.48f}},
            [=](float x, float y) {
                const float layer = 0.5f + 0.5f * std::sin(y * 260 + fbm(x * 10, y * 4, 7) * 4);
                return scale(rock, 0.75f + 0.25f * layer + 0.15f * fbm(x * 40, y * 40, k));
            });
    }
    if (v == 3) {
        // Pyramids on the horizon.
        for (int k = 0; k < 2; ++k) {
            const float px = 0.6f + k * 0.18f, ph = 0.14f - k * 0.04f;
            polygonPaint(
                cv, {{px - ph, 0.5f}, {px, 0.5f - ph}, {px + ph, 0.5f}}, [=](float x, float y) {
                    const float course = std::fabs(std::sin(y * 400)) < 0.2f ? 0.85f : 1.0f;
                    // The left face is lighter than the right one, with the edge running straight
                    // down from the tip.
                    return scale(x < px ? rgb(0xe6c28a) : rgb(0xb88d55), course);
                });
        }
    }
    // Dunes, far to near, lit on one flank, rippled by the wind.
    const Colour sand[] = {rgb(0xe8b86d), rgb(0xd9804a), rgb(0x3a3560), rgb(0xf0c98a)};
    for (int d = 0; d < 4; ++d) {
        const float base = 0.5f + d * 0.11f;
        const float phase = u(rng) * 6, freq = 3 + d * 1.3f;
        // The returned lambda holds copies of base, phase and freq, so the paint function below
        // can copy it in turn and use it to find the slope.
        auto top = [=](float x) {
            return base - 0.05f * std::sin(x * freq + phase) - 0.02f * std::sin(x * freq * 2.3f);
        };
        ground(cv, top, [=](float x, float y) {
            // Compares the outline a little to the right and left. A positive difference means the
            // dune falls toward the right, and that flank is the lit one.
            const float slope = top(x + 0.01f) - top(x - 0.01f);
            const float lit = 0.78f + 0.3f * smoothstep(-0.004f, 0.004f, slope);
            const float ripple =
                0.5f + 0.5f * std::sin(y * 500 + x * 80 + fbm(x * 12, y * 12, d) * 10);
            // The last factor darkens nearer dunes slightly, by 4 percent per step, so the four
            // layers stand apart.
            return scale(sand[v], lit *
                                      (0.8f + 0.2f * ripple + 0.12f * fbm(x * 60, y * 60, 5 + d)) *
                                      (1.0f - d * 0.04f));
        });
        // The pool and palms belong inside the loop: drawn right after the second dune, they are
        // partly covered by the two nearer ones if those rise in front of them. The cactuses on
        // the third dune follow the same rule.
        if (d == 1 && v == 3) {
            // The oasis pool and palms.
            ellipse(cv, 0.3f, base + 0.06f, 0.16f, 0.03f, rgb(0x2a9fb0));
            ellipse(cv, 0.3f, base + 0.06f, 0.16f, 0.03f, rgb(0xffffff), 0.1f);
            palm(cv, 0.2f, base + 0.06f, 0.18f, 0.2f, rgb(0x2e7d32));
            palm(cv, 0.42f, base + 0.05f, 0.15f, -0.3f, rgb(0x388e3c));
        }
        if (d == 2) {
            for (int k = 0; k < 3; ++k) {
                cactus(cv, 0.1f + k * 0.37f + u(rng) * 0.1f, base + 0.04f, 0.12f + 0.05f * u(rng),
                       night ? rgb(0x1d3a2a) : rgb(0x4c8a3c));
            }
        }
    }
    if (v == 1) {
        // A caravan on the ridge.
        for (int k = 0; k < 4; ++k) {
            const float cx = 0.55f + k * 0.07f, cy = 0.55f;
            ellipse(cv, cx, cy, 0.025f, 0.012f, rgb(0x2d1a2a));
            circle(cv, cx - 0.005f, cy - 0.012f, 0.01f, rgb(0x2d1a2a));
            line(cv, {cx + 0.02f, cy - 0.005f}, {cx + 0.035f, cy - 0.03f}, 0.006f, rgb(0x2d1a2a));
            for (int leg = 0; leg < 4; ++leg)
                line(cv, {cx - 0.018f + leg * 0.012f, cy},
                     {cx - 0.018f + leg * 0.012f, cy + 0.025f}, 0.003f, rgb(0x2d1a2a));
        }
    }
    // Dry shrubs dotted over the nearer dunes.
    for (int k = 0; k < 26; ++k) {
        const float x = u(rng), y = 0.62f + u(rng) * 0.36f;
        const Colour brush = night ? rgb(0x2a3a3a) : rgb(0x7a6a3a);
        for (int twig = 0; twig < 7; ++twig) {
            const float a = -kPi / 2 + (twig - 3) * 0.3f;
            line(cv, {x, y}, {x + std::cos(a) * 0.02f, y + std::sin(a) * 0.025f}, 0.003f, brush);
        }
    }
    // Stones and tracks in the front sand.
    for (int k = 0; k < 40; ++k) {
        ellipse(cv, u(rng), 0.86f + u(rng) * 0.14f, 0.004f + 0.008f * u(rng),
                0.003f + 0.004f * u(rng), night ? rgb(0x24203a) : rgb(0x8a6a4a));
    }
    for (int k = 0; k < 14; ++k) {
        const float t = k / 13.0f;
        // Footprints along a curve; every other one is shifted by 0.015, like the left and right
        // foot.
        ellipse(cv, 0.7f + 0.1f * std::sin(t * 4) + (k % 2) * 0.015f, 0.84f + t * 0.16f, 0.006f,
                0.004f, scale(sand[v], 0.6f));
    }
}

// ---------------------------------------------------------------------------------------------
// Mosaic: stained glass, a motif laid in hundreds of leaded panes.

Colour mosaicMotif(int v, float x, float y) {
    const float dx = x - 0.5f, dy = y - 0.5f;
    const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    switch (v) {
        case 0: {  // a rose window: petals in rings
            // Eight petals, twisted as the radius grows by the added r * 6.
            const float petals = std::cos(a * 8 + r * 6);
            if (r < 0.08f)
                return rgb(0xffd54f);
            if (r < 0.3f)
                return petals > 0 ? rgb(0xc62828) : rgb(0x8e24aa);
            if (r < 0.42f)
                return std::cos(a * 16) > 0 ? rgb(0x1565c0) : rgb(0x00897b);
            // The angle is split into twelve sectors of 30 degrees with alternating colours.
            return (static_cast<int>((a + kPi) / (kPi / 6)) % 2) ? rgb(0x283593) : rgb(0xf9a825);
        }
        case 1: {  // the sun over hills
            const float hills = 0.68f + 0.06f * std::sin(x * 9);
            if (y > hills)
                return y > 0.85f ? rgb(0x2e7d32) : rgb(0x7cb342);
            const float sr = std::hypot(x - 0.5f, y - 0.42f);
            if (sr < 0.14f)
                return sr < 0.07f ? rgb(0xfff176) : rgb(0xffb300);
            // Twelve rays around the sun; a sector counts as a ray where the cosine exceeds 0.3.
            const float ray = std::cos(std::atan2(y - 0.42f, x - 0.5f) * 12);
            return ray > 0.3f ? rgb(0xff7043) : (y < 0.25f ? rgb(0x1e88e5) : rgb(0x64b5f6));
        }
        case 2: {  // a ship on waves
            const float wave = 0.7f + 0.03f * std::sin(x * 25);
            if (y > wave)
                return std::sin(y * 60 + x * 10) > 0 ? rgb(0x0d47a1) : rgb(0x1976d2);
            // The hull narrows downward, from a half width of 0.25 at y = 0.6 to 0.15 at 0.7.
            // Water has been tested before, so waves cut into its lower edge.
            if (y > 0.6f && y < wave && std::fabs(dx) < 0.25f - (y - 0.6f))
                return rgb(0x6d4c41);
            if (x > 0.42f && x < 0.5f && y > 0.2f && y < 0.6f &&
                (x - 0.42f) * 5 > (0.6f - y) - 0.3f)
                return rgb(0xfafafa);
            if (x > 0.51f && x < 0.68f && y > 0.25f && y < 0.58f &&
                (0.68f - x) > (y - 0.25f) * 0.5f)
                return rgb(0xe53935);
            return y < 0.3f ? rgb(0xffe082) : rgb(0x4fc3f7);
        }
        default: {  // a tree of life
            if (y > 0.82f)
                return rgb(0x5d4037);
            // The trunk is 0.05 wide to either side and widens toward the roots below y = 0.6.
            if (std::fabs(dx) < 0.05f + std::max(0.0f, y - 0.6f) * 0.3f && y > 0.45f)
                return rgb(0x795548);
            const float crown = std::hypot(dx, (y - 0.35f) * 1.2f);
            if (crown < 0.3f)
                return std::sin(x * 40) * std::sin(y * 40) > 0.3f ? rgb(0xef5350) : rgb(0x43a047);
            return r > 0.46f ? rgb(0x4a148c) : rgb(0xffca28);
        }
    }
}

void mosaic(Canvas& cv, int v) {
    // 18, 20, 22 and 24 cells across for the four variants, so later ones have smaller panes and
    // show more of the motif.
    const float cells = 18 + 2 * v;
    cv.shade([=](float x, float y) {
        const CellHit c = cellAt(x, y, cells, 110 + v);
        // Zero on the line between two panes. Since it is measured in cells, the lead gets thinner
        // as the panes get smaller.
        const float edge = c.second - c.nearest;
        if (edge < 0.09f)
            return scale(rgb(0x2a2a2a), 0.6f + 2.0f * edge);  // lead came
        // The motif is asked at the pane's own point, not at the sample, so a pane has a single
        // base colour and the design is broken up along the lead lines.
        Colour glass = mosaicMotif(v, c.centre.x, c.centre.y);
        // A brightness per pane between 0.75 and 1.2, taken from its number, so that neighbours of
        // the same colour can be told apart.
        glass = scale(glass, 0.75f + 0.45f * hash2(c.id, 5, 9));
        // Glass is never even: ripples and bubbles inside each pane, light through its middle.
        const float streak = fbm(x * 90, y * 30, static_cast<uint32_t>(c.id), 3);
        return scale(glass,
                     (0.8f + 0.35f * streak) * (0.85f + 0.3f * smoothstep(0.09f, 0.5f, edge)));
    });
    // A frame of stone around the window.
    cv.fill(
        0, 0, 1, 1,
        [](float x, float y) { return x < 0.03f || x > 0.97f || y < 0.03f || y > 0.97f; },
        [](float x, float y) { return mix(rgb(0x8d8576), rgb(0x5a5348), fbm(x * 50, y * 50, 2)); });
}

// ---------------------------------------------------------------------------------------------
// Leaves: a ground strewn with leaves, acorns and berries, in four seasons of colour.

void leafShape(Canvas& cv, float x, float y, float s, float angle, Colour c, int kind,
               uint32_t seed) {
    shapeAt(
        cv, x, y, s, angle,
        [=](float lu, float lv) {
            if (kind == 0)  // oval leaf with a point
                return std::fabs(lv) < 0.45f * std::pow(std::max(0.0f, 1 - lu * lu), 0.7f);
            // lobed leaf (maple-like): radius that swings with the angle
            const float a = std::atan2(lv, lu), r = std::hypot(lu, lv);
            // The cosine of 2.5 times the angle has five peaks around the circle once its sign is
            // dropped, at 0, 72 and 144 degrees to both sides. The radius swings between 0.55 and
            // 0.9. At plus and minus pi the cosine is zero from both sides, so no seam appears.
            return r < 0.55f + 0.35f * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f);
        },
        [=](float lu, float lv) {
            // A midrib along the axis and a pair of straight side veins that meet it at lu = 0.2.
            const float vein = std::fabs(lv) < 0.03f ||
                               std::fabs(std::fabs(lv) - std::fabs(lu - 0.2f) * 0.5f) < 0.02f;
            const float shade = 0.8f + 0.3f * fbm(lu * 3 + seed, lv * 3, seed, 3) + 0.15f * lu;
            return scale(vein ? mix(c, rgb(0xfff3e0), 0.35f) : c, shade);
        });
}

void leaves(Canvas& cv, int v) {
    std::mt19937 rng(1200 + v);
    std::uniform_real_distribution<float> u(0, 1);
    // Wet stones and earth underneath.
    cv.shade([=](float x, float y) {
        const CellHit c = cellAt(x, y, 9, 130 + v);
        const float edge = smoothstep(0.0f, 0.2f, c.second - c.nearest);
        // The shade comes from the stone's number, so one stone has one colour; the earth colour
        // shows in the joints.
        const Colour stone = mix(rgb(0x5d5a55), rgb(0x8a857c), hash2(c.id, 3, 3));
        return scale(mix(rgb(0x3e2f25), stone, edge), 0.8f + 0.3f * fbm(x * 40, y * 40, 6));
    });
    const int palettes[][5] = {{0xd84315, 0xf9a825, 0xc62828, 0xef6c00, 0x8d6e63},
                               {0x2e7d32, 0x7cb342, 0x558b2f, 0xaed581, 0x33691e},
                               {0xffb300, 0xfdd835, 0xf57f17, 0xffe082, 0xa1887f},
                               {0x6a1b9a, 0xd81b60, 0xf4511e, 0xfbc02d, 0x43a047}};
    for (int i = 0; i < 420; ++i) {
        // Positions run from -0.05 to 1.05, so leaves also hang over the picture's edges and leave
        // no bare margin.
        const float x = u(rng) * 1.1f - 0.05f, y = u(rng) * 1.1f - 0.05f;
        const float s = 0.025f + 0.035f * u(rng);
        // Later leaves lie on earlier ones. The loop number seeds the blotches, so leaves of the
        // same colour still differ.
        leafShape(cv, x, y, s, u(rng) * 2 * kPi, rgb(palettes[v][rng() % 5]),
                  static_cast<int>(rng() % 2), static_cast<uint32_t>(i));
        // Eleven times in all: multiples of 80 give six acorns and the others five clusters of
        // berries. Being drawn inside the loop, they can be half buried by later leaves.
        if (i % 40 == 0) {
            // An acorn, or a cluster of berries.
            if (i % 80 == 0) {
                ellipse(cv, x, y + 0.01f, 0.011f, 0.015f, rgb(0xa0703a));
                ellipse(cv, x, y - 0.004f, 0.013f, 0.007f, rgb(0x5d4037));
            } else {
                for (int b = 0; b < 5; ++b) {
                    const float bx = x + (u(rng) - 0.5f) * 0.03f, by = y + (u(rng) - 0.5f) * 0.03f;
                    circle(cv, bx, by, 0.007f, rgb(0xb71c1c));
                    circle(cv, bx - 0.002f, by - 0.002f, 0.002f, rgb(0xffcdd2));
                }
            }
        }
    }
    // A few drops of rain catch the light.
    for (int i = 0; i < 40; ++i) halo(cv, u(rng), u(rng), 0.006f, rgb(0xffffff), 0.8f);
}

// ---------------------------------------------------------------------------------------------
// Sweets: a table of candies, lollipops, doughnuts and jelly beans.

void sweets(Canvas& cv, int v) {
    std::mt19937 rng(1300 + v);
    std::uniform_real_distribution<float> u(0, 1);
    const int cloths[][2] = {
        {0xffffff, 0xf8bbd0}, {0xfff8e1, 0xb3e5fc}, {0xf1f8e9, 0xffe0b2}, {0xede7f6, 0xc8e6c9}};
    cv.shade([=](float x, float y) {
        const int cx = static_cast<int>(x * 12), cy = static_cast<int>(y * 12);
        const Colour a = rgb(cloths[v][0]), b = rgb(cloths[v][1]);
        const Colour base = (cx + cy) % 2 ? a : mix(a, b, 0.5f + 0.5f * ((cx % 2) ^ (cy % 2)));
        return scale(base, 0.92f + 0.1f * fbm(x * 20, y * 20, 4));
    });
    const int colours[] = {0xe53935, 0xfdd835, 0x43a047, 0x1e88e5,
                           0x8e24aa, 0xfb8c00, 0xec407a, 0x00acc1};
    // Takes the next number of the scene's generator with each call, so the order of calls affects
    // all the sweets that follow.
    auto colour = [&]() { return rgb(colours[rng() % 8]); };
    for (int i = 0; i < 330; ++i) {
        const float x = u(rng), y = u(rng), s = 0.025f + 0.035f * u(rng), a = u(rng) * 2 * kPi;
        // Both colours are drawn for all kinds, also for those that use just one.
        const Colour c = colour(), d = colour();
        // The kinds take turns, 66 sweets of each. The variant shifts which kind lies lowest and
        // which is on top.
        switch ((i + v) % 5) {
            case 0:  // wrapped candy
                shapeAt(
                    cv, x, y, s, a,
                    [](float lu, float lv) {
                        // An oval body and two wrapper ends: between 0.6 and 1.0 from the middle,
                        // the ends open up as |lu| - 0.55, from 0.05 to 0.45.
                        return (lu * lu + lv * lv * 2.5f < 0.45f) ||
                               (std::fabs(lu) > 0.6f && std::fabs(lu) < 1.0f &&
                                std::fabs(lv) < (std::fabs(lu) - 0.55f));
                    },
                    [=](float lu, float lv) {
                        return std::sin((lu + lv) * 14) > 0 ? c : mix(d, rgb(0xffffff), 0.4f);
                    });
                break;
            case 1:  // lollipop
                // The stick goes first so that the disc covers its inner end.
                line(cv, {x, y}, {x + std::cos(a) * s * 2.2f, y + std::sin(a) * s * 2.2f},
                     s * 0.15f, rgb(0xfafafa));
                shapeAt(
                    cv, x, y, s, a, [](float lu, float lv) { return lu * lu + lv * lv < 0.7f; },
                    [=](float lu, float lv) {
                        // A swirl: the angle counts twice and the radius adds to it, which gives
                        // two coloured arms. Doubling the angle also makes the jump of atan2 a
                        // whole number of turns, so no seam shows.
                        return std::sin(std::atan2(lv, lu) * 2 + std::hypot(lu, lv) * 18) > 0
                                   ? c
                                   : rgb(0xffffff);
                    });
                break;
            case 2:  // doughnut with icing and sprinkles
                shapeAt(
                    cv, x, y, s, a,
                    [](float lu, float lv) {
                        const float r = std::hypot(lu, lv);
                        return r < 0.95f && r > 0.3f;
                    },
                    [=](float lu, float lv) {
                        const float r = std::hypot(lu, lv);
                        // The icing ends at a radius of 0.8 with seven waves of 0.07, so a rim of
                        // plain dough remains outside it.
                        const float icing = r < 0.8f + 0.07f * std::sin(std::atan2(lv, lu) * 7);
                        if (!icing)
                            return rgb(0xc68642);
                        const float sprinkle =
                            hash2(static_cast<int>(lu * 9 + 20), static_cast<int>(lv * 9 + 20),
                                  static_cast<uint32_t>(i));
                        return sprinkle > 0.85f ? rgb(colours[static_cast<int>(sprinkle * 80) % 8])
                                                : mix(c, rgb(0xffffff), 0.45f);
                    });
                break;
            case 3:  // jelly beans
                for (int k = 0; k < 3; ++k) {
                    // Three beans in a small group, each turned one radian further, with the
                    // middle one in the second colour.
                    shapeAt(
                        cv, x + k * s * 0.6f, y + (k % 2) * s * 0.4f, s * 0.5f, a + k,
                        [](float lu, float lv) { return lu * lu * 0.5f + lv * lv * 1.6f < 0.5f; },
                        [=](float lu, float lv) {
                            return mix(k == 1 ? d : c, rgb(0xffffff),
                                       std::max(0.0f, -lv - lu * 0.2f) * 0.6f);
                        });
                }
                break;
            default:  // gumdrop with sugar
                // The angle is fixed at 0, so the flat side cut at lv = 0.5 faces down.
                shapeAt(
                    cv, x, y, s, 0,
                    [](float lu, float lv) {
                        return lv < 0.5f && lu * lu + (lv - 0.5f) * (lv - 0.5f) * 0.6f < 0.7f;
                    },
                    [=](float lu, float lv) {
                        // Shifting by 2 makes both numbers positive before truncation. About one
                        // grain-sized cell in five turns white.
                        return hash2(static_cast<int>((lu + 2) * 40),
                                     static_cast<int>((lv + 2) * 40), 7) > 0.8f
                                   ? rgb(0xffffff)
                                   : scale(c, 0.85f + 0.2f * -lv);
                    });
                break;
        }
    }
}

// One picture to draw. The package name must equal a folder in kPackages, because writeCatalogue
// joins the two lists by comparing these strings.
struct Scene {
    const char* package;  // folder below the pictures folder
    int number;
    int width;
    int height;
    // The common signature for all scenes; those without variants are adapted by single.
    void (*draw)(Canvas&, int variant);
    int variant;
};

// The packages in catalogue order: title, folder and difficulty.
struct PackageEntry {
    const char* title;
    const char* folder;
    // Position in the catalogue's list of levels, 0 to 2. Another value would leave the package
    // out, since writeCatalogue goes through just these three.
    int level;
};
// Within a level the packages appear in this order. Titles and folders are written to the JSON
// without escaping, so they must not contain quotes or backslashes.
const PackageEntry kPackages[] = {
    {"Meadow", "meadow", 0}, {"Harbour", "harbour", 0}, {"Village", "village", 0},
    {"Beach", "beach", 0},   {"Forest", "forest", 1},   {"Mountains", "mountains", 1},
    {"City", "city", 1},     {"Reef", "reef", 1},       {"Desert", "desert", 1},
    {"Nebula", "nebula", 2}, {"Mosaic", "mosaic", 2},   {"Leaves", "leaves", 2},
    {"Sweets", "sweets", 2},
};

// Adapts a scene that has no variants to the signature Scene expects. The function is a template
// parameter, so each use becomes a plain function whose address fits the pointer; a capturing
// lambda would not.
template <void (*Draw)(Canvas&)>
void single(Canvas& cv, int) {
    Draw(cv);
}

// The position in this list decides the grain: main numbers the pictures in order. Inserting an
// entry changes the grain of all pictures after it, while the drawn scenes stay the same.
const Scene kScenes[] = {
    {"meadow", 1, 640, 640, single<meadow1>, 0},   {"meadow", 2, 640, 640, single<meadow2>, 0},
    {"meadow", 3, 640, 640, single<meadow3>, 0},   {"meadow", 4, 640, 640, single<meadow4>, 0},
    {"harbour", 1, 640, 640, single<harbour1>, 0}, {"harbour", 2, 640, 640, single<harbour2>, 0},
    {"harbour", 3, 600, 800, single<harbour3>, 0}, {"harbour", 4, 640, 640, single<harbour4>, 0},
    {"forest", 1, 640, 640, single<forest1>, 0},   {"forest", 2, 640, 640, single<forest2>, 0},
    {"forest", 3, 640, 640, single<forest3>, 0},   {"forest", 4, 640, 640, single<forest4>, 0},
    {"nebula", 1, 640, 640, single<nebula1>, 0},   {"nebula", 2, 640, 640, single<nebula2>, 0},
    {"nebula", 3, 640, 640, single<nebula3>, 0},   {"nebula", 4, 640, 640, single<nebula4>, 0},
};

// The four variants of every newer family.
struct Family {
    const char* package;
    void (*draw)(Canvas&, int);
};
// These functions are asked for 640 x 640 and most of them assume that the bottom edge is at y =
// 1.
const Family kFamilies[] = {
    {"village", village}, {"beach", beach},   {"mountains", mountains},
    {"city", city},       {"reef", reef},     {"desert", desert},
    {"mosaic", mosaic},   {"leaves", leaves}, {"sweets", sweets},
};
// Families index tables of four entries with the variant, so raising this number would read past
// their ends unless the tables grow too.
constexpr int kVariants = 4;

// The fixed scenes first, then four per family: 16 + 9 * 4 = 52 pictures, four for each of the
// thirteen packages.
std::vector<Scene> allScenes() {
    std::vector<Scene> scenes(std::begin(kScenes), std::end(kScenes));
    for (const Family& family : kFamilies) {
        for (int v = 0; v < kVariants; ++v) {
            // The file number counts from 1 while the variant handed to the draw function counts
            // from 0.
            scenes.push_back({family.package, v + 1, 640, 640, family.draw, v});
        }
    }
    return scenes;
}

// Writes the catalogue of the generated packages in the layout of jsoncpp's styled writer.
bool writeCatalogue(const std::string& path, const std::vector<Scene>& scenes) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    std::fprintf(file, "{\n\t\"levels\" : \n\t[\n");
    // One array per difficulty, written even if it holds no package, because a reader finds the
    // level by its position.
    for (int level = 0; level < 3; ++level) {
        std::fprintf(file, "\t\t[\n");
        // Decides whether a comma goes before the next package. JSON allows none after the last
        // element, and whether another package of this level follows is not known while writing.
        bool firstPackage = true;
        for (const PackageEntry& package : kPackages) {
            if (package.level != level)
                continue;
            std::vector<std::string> images;
            for (const Scene& scene : scenes) {
                if (std::string(scene.package) == package.folder) {
                    // The prefix is fixed and does not follow the output folder given on the
                    // command line; the catalogue names pictures by this relative path.
                    images.push_back(std::string("pictures/") + package.folder + "/" +
                                     std::to_string(scene.number) + ".jpg");
                }
            }
            std::fprintf(file, "%s\t\t\t{\n\t\t\t\t\"images\" : \n\t\t\t\t[\n",
                         firstPackage ? "" : ",\n");
            for (size_t i = 0; i < images.size(); ++i) {
                std::fprintf(file, "\t\t\t\t\t\"%s\"%s\n", images[i].c_str(),
                             i + 1 < images.size() ? "," : "");
            }
            std::fprintf(file, "\t\t\t\t],\n\t\t\t\t\"name\" : \"%s\",\n", package.title);
            // The first picture serves as the preview. This requires that each package has at
            // least one scene, as calling front on an empty vector is undefined.
            std::fprintf(file, "\t\t\t\t\"preview\" : \"%s\"\n\t\t\t}", images.front().c_str());
            firstPackage = false;
        }
        std::fprintf(file, "%s\t\t]%s\n", firstPackage ? "" : "\n", level < 2 ? "," : "");
    }
    std::fprintf(file, "\t]\n}\n");
    // Buffered text may reach the disk only now, so a full disk can show up here; the result of
    // closing decides whether the catalogue counts as written.
    return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "pictures";
    const std::string catalogue = argc > 2 ? argv[2] : "";
    const std::string only = argc > 3 ? argv[3] : "";
    // The result is not checked, since the folder usually exists already. If it could not be made,
    // saving the pictures fails and is counted there. Parent folders are not created.
    mkdir(root.c_str(), 0755);
    // The full list is built even for a single picture, because the grain numbering and the
    // catalogue both depend on it.
    const std::vector<Scene> scenes = allScenes();
    int failures = 0;
    uint32_t seed = 1;
    int drawn = 0;
    for (const Scene& scene : scenes) {
        // Every picture keeps its own seed, whichever are drawn.
        const uint32_t pictureSeed = seed++;
        // Matches names such as "meadow/3". The seed has been advanced before this test, so
        // skipped pictures still use up their number.
        if (!only.empty() &&
            only != std::string(scene.package) + "/" + std::to_string(scene.number))
            continue;
        ++drawn;
        const std::string folder = root + "/" + scene.package;
        mkdir(folder.c_str(), 0755);
        // A new canvas for each picture; its memory is freed at the end of the pass, so just one
        // is held at a time.
        Canvas canvas(scene.width, scene.height);
        scene.draw(canvas, scene.variant);
        const std::string path = folder + "/" + std::to_string(scene.number) + ".jpg";
        // A failed picture is counted and the loop goes on, so one bad file does not stop the
        // others.
        if (canvas.save(path, pictureSeed)) {
            std::printf("make_pictures: wrote %s (%d x %d)\n", path.c_str(), scene.width,
                        scene.height);
        } else {
            ++failures;
        }
    }
    // Reached when the third argument matches no scene, for example because of a typing error;
    // without this the run would end as a success with nothing written.
    if (drawn == 0) {
        std::fprintf(stderr, "make_pictures: no picture %s\n", only.c_str());
        ++failures;
    }
    if (!catalogue.empty()) {
        // Lists all scenes, also when a single picture was requested, so the catalogue does not
        // shrink during a quick check.
        if (writeCatalogue(catalogue, scenes))
            std::printf("make_pictures: wrote %s\n", catalogue.c_str());
        else
            ++failures;
    }
    // Any failed picture, unmatched name or failed catalogue makes the exit status 1, so a build
    // script can notice it.
    return failures == 0 ? 0 : 1;
}

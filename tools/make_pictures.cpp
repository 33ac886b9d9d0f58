// Generates the puzzle pictures: four packages (meadow, harbour, forest, nebula) of four
// procedurally drawn scenes each. Every scene mixes gradients, noise and simple shapes so that
// each region of the picture looks different and a player can tell where a piece belongs.
//
// Usage: make_pictures [output-folder]   (writes <folder>/<package>/<k>.jpg)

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
constexpr int kSupersample = 3;  // samples per pixel along each axis, for smooth shape edges
constexpr int kJpegQuality = 82;

// ---------------------------------------------------------------------------------------------
// Colours and noise

struct Colour {
    float r = 0, g = 0, b = 0;
};

Colour rgb(int hex) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f};
}
Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Colour scale(Colour c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}
Colour add(Colour a, Colour b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

Colour hsv(float h, float s, float v) {
    h = h - std::floor(h);
    const float i = std::floor(h * 6.0f);
    const float f = h * 6.0f - i;
    const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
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

float hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / 16777215.0f;
}

// Smooth value noise in [0, 1].
float noise(float x, float y, uint32_t seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    const float a = hash2(xi, yi, seed), b = hash2(xi + 1, yi, seed);
    const float c = hash2(xi, yi + 1, seed), d = hash2(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fbm(float x, float y, uint32_t seed, int octaves = 5) {
    float sum = 0, amp = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += noise(x, y, seed + i * 101) * amp;
        total += amp;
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
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          sw_(width * kSupersample),
          sh_(height * kSupersample),
          pixels_(static_cast<size_t>(sw_) * sh_) {}

    float aspect() const { return static_cast<float>(height_) / width_; }

    // Paints every sample inside the box for which `inside` holds, with `paint`'s colour and
    // alpha (`paint` returns the colour; `alpha` scales the coverage).
    template <class Inside, class Paint>
    void fill(float x0, float y0, float x1, float y1, Inside inside, Paint paint,
              float alpha = 1.0f) {
        const float unit = 1.0f / sw_;
        const int ix0 = std::max(0, static_cast<int>(std::floor(x0 / unit)));
        const int iy0 = std::max(0, static_cast<int>(std::floor(y0 / unit)));
        const int ix1 = std::min(sw_ - 1, static_cast<int>(std::ceil(x1 / unit)));
        const int iy1 = std::min(sh_ - 1, static_cast<int>(std::ceil(y1 / unit)));
        for (int iy = iy0; iy <= iy1; ++iy) {
            const float y = (iy + 0.5f) * unit;
            for (int ix = ix0; ix <= ix1; ++ix) {
                const float x = (ix + 0.5f) * unit;
                if (!inside(x, y))
                    continue;
                Colour& dst = pixels_[static_cast<size_t>(iy) * sw_ + ix];
                dst = mix(dst, paint(x, y), alpha);
            }
        }
    }

    // Paints the whole canvas with a colour function.
    template <class Paint>
    void shade(Paint paint) {
        fill(
            0, 0, 1, aspect(), [](float, float) { return true; }, paint);
    }

    // Adds light (glow, stars) instead of covering.
    template <class Light>
    void glow(float x0, float y0, float x1, float y1, Light light) {
        const float unit = 1.0f / sw_;
        const int ix0 = std::max(0, static_cast<int>(x0 / unit));
        const int iy0 = std::max(0, static_cast<int>(y0 / unit));
        const int ix1 = std::min(sw_ - 1, static_cast<int>(x1 / unit) + 1);
        const int iy1 = std::min(sh_ - 1, static_cast<int>(y1 / unit) + 1);
        for (int iy = iy0; iy <= iy1; ++iy) {
            for (int ix = ix0; ix <= ix1; ++ix) {
                Colour& dst = pixels_[static_cast<size_t>(iy) * sw_ + ix];
                dst = add(dst, light((ix + 0.5f) * unit, (iy + 0.5f) * unit));
            }
        }
    }

    bool save(const std::string& path) const {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 24, SDL_PIXELFORMAT_RGB24);
        if (s == nullptr)
            return false;
        const float norm = 1.0f / (kSupersample * kSupersample);
        for (int y = 0; y < height_; ++y) {
            auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < width_; ++x) {
                Colour sum;
                for (int sy = 0; sy < kSupersample; ++sy) {
                    for (int sx = 0; sx < kSupersample; ++sx) {
                        const Colour& c = pixels_[static_cast<size_t>(y * kSupersample + sy) * sw_ +
                                                  x * kSupersample + sx];
                        sum = add(sum, c);
                    }
                }
                const float ch[3] = {sum.r * norm, sum.g * norm, sum.b * norm};
                for (int k = 0; k < 3; ++k) {
                    row[x * 3 + k] =
                        static_cast<Uint8>(std::lround(std::clamp(ch[k], 0.0f, 1.0f) * 255));
                }
            }
        }
        const int rc = IMG_SaveJPG(s, path.c_str(), kJpegQuality);
        SDL_FreeSurface(s);
        if (rc != 0) {
            std::fprintf(stderr, "make_pictures: cannot write %s: %s\n", path.c_str(),
                         IMG_GetError());
        }
        return rc == 0;
    }

private:
    int width_, height_, sw_, sh_;
    std::vector<Colour> pixels_;
};

// ---------------------------------------------------------------------------------------------
// Shapes

struct Pt {
    float x, y;
};

auto solid(Colour c) {
    return [c](float, float) { return c; };
}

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
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0f;
        },
        solid(c), alpha);
}

void rect(Canvas& cv, float x0, float y0, float x1, float y1, Colour c, float alpha = 1.0f) {
    cv.fill(
        x0, y0, x1, y1, [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; },
        solid(c), alpha);
}

bool insidePolygon(const std::vector<Pt>& p, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        if ((p[i].y > y) != (p[j].y > y) &&
            x < p[i].x + (y - p[i].y) * (p[j].x - p[i].x) / (p[j].y - p[i].y)) {
            in = !in;
        }
    }
    return in;
}

template <class Paint>
void polygonPaint(Canvas& cv, const std::vector<Pt>& p, Paint paint, float alpha = 1.0f) {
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
    const float hw = width / 2;
    cv.fill(
        std::min(a.x, b.x) - hw, std::min(a.y, b.y) - hw, std::max(a.x, b.x) + hw,
        std::max(a.y, b.y) + hw,
        [=](float x, float y) {
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float len2 = dx * dx + dy * dy;
            float t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            const float ex = x - (a.x + t * dx), ey = y - (a.y + t * dy);
            return ex * ex + ey * ey <= hw * hw;
        },
        solid(c), alpha);
}

// Land below a skyline y = top(x), painted by `paint`.
template <class Top, class Paint>
void ground(Canvas& cv, Top top, Paint paint) {
    cv.fill(
        0, 0, 1, cv.aspect(), [&](float x, float y) { return y >= top(x); }, paint);
}

// Soft radial light around a point.
void halo(Canvas& cv, float cx, float cy, float r, Colour c, float strength) {
    cv.glow(cx - r, cy - r, cx + r, cy + r, [=](float x, float y) {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
        const float k = d >= 1 ? 0 : (1 - d) * (1 - d) * strength;
        return scale(c, k);
    });
}

void sun(Canvas& cv, float cx, float cy, float r, Colour c) {
    halo(cv, cx, cy, r * 4, c, 0.45f);
    circle(cv, cx, cy, r, c);
}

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
    for (int i = 0; i < 3; ++i) {
        const float yb = base - 0.2f * s - i * 0.32f * s;
        const float hw = (0.42f - i * 0.1f) * s;
        polygon(cv, {{x - hw, yb}, {x + hw, yb}, {x, yb - 0.55f * s}},
                scale(leaves, 0.9f + 0.1f * i));
        if (snowy) {
            polygon(cv,
                    {{x - hw * 0.35f, yb - 0.36f * s},
                     {x + hw * 0.35f, yb - 0.36f * s},
                     {x, yb - 0.55f * s}},
                    snow);
        }
    }
}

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

void gull(Canvas& cv, float x, float y, float s) {
    const Colour c = rgb(0x303030);
    line(cv, {x - s, y - 0.3f * s}, {x, y}, 0.18f * s, c);
    line(cv, {x, y}, {x + s, y - 0.3f * s}, 0.18f * s, c);
}

void stars(Canvas& cv, std::mt19937& rng, int count, float yMax) {
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < count; ++i) {
        const float x = u(rng), y = u(rng) * yMax;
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
            const float nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
            const float light = std::clamp(-(nx * lx + ny * ly) + nz * 0.6f, 0.08f, 1.2f);
            const float t = 0.5f + 0.5f * std::sin(ny * bands + fbm(nx * 3, ny * 3, seed) * 4);
            return scale(mix(a, b, t), light);
        });
}

void ring(Canvas& cv, float cx, float cy, float rx, float ry, Colour c, bool frontHalf) {
    cv.fill(
        cx - rx * 1.3f, cy - ry * 1.3f, cx + rx * 1.3f, cy + ry * 1.3f,
        [=](float x, float y) {
            if (frontHalf && y < cy)
                return false;
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            const float d = dx * dx + dy * dy;
            return d >= 1.0f && d <= 1.6f;
        },
        [=](float x, float y) {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            return scale(c, 0.75f + 0.25f * std::sin((dx * dx + dy * dy) * 40));
        },
        0.85f);
}

auto verticalGradient(Colour top, Colour bottom, float y0, float y1) {
    return [=](float, float y) { return mix(top, bottom, (y - y0) / (y1 - y0)); };
}

// Nebula gas: coloured fbm layered over the background.
void nebulaGas(Canvas& cv, Colour c1, Colour c2, uint32_t seed, float density, float zoom) {
    cv.glow(0, 0, 1, cv.aspect(), [=](float x, float y) {
        const float n = fbm(x * zoom, y * zoom, seed, 6);
        const float m = fbm(x * zoom * 1.7f + 5, y * zoom * 1.7f, seed + 7, 4);
        const float k = std::max(0.0f, n - (1 - density)) / density;
        return scale(mix(c1, c2, m), k * k * 1.6f);
    });
}

// ---------------------------------------------------------------------------------------------
// Meadow

void meadow1(Canvas& cv) {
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
    ground(
        cv, [](float x) { return 0.8f + 0.04f * std::sin(x * 9); },
        [](float x, float y) { return mix(rgb(0x7cc242), rgb(0x2f7d2a), fbm(x * 14, y * 14, 5)); });
    std::uniform_real_distribution<float> u(0, 1);
    const int petals[] = {0xff4d6d, 0xffd93d, 0xffffff, 0xb388ff, 0xff8c42};
    for (int i = 0; i < 260; ++i) {
        const float x = u(rng), y = 0.82f + u(rng) * 0.2f;
        const float s = 0.006f + 0.006f * (y - 0.8f) * 5;
        circle(cv, x, y, s, rgb(petals[rng() % 5]));
        circle(cv, x, y, s * 0.35f, rgb(0x6b4a12));
    }
}

void meadow2(Canvas& cv) {
    cv.shade([](float, float y) {
        if (y < 0.3f)
            return mix(rgb(0x2b1055), rgb(0xd7437a), y / 0.3f);
        return mix(rgb(0xd7437a), rgb(0xffb347), (y - 0.3f) / 0.25f);
    });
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
            const float lane = (x - 0.5f) / (0.05f + depth);
            const float stripe = 0.5f + 0.5f * std::cos(lane * 9.0f);
            const Colour flower = mix(rgb(0x7b4fb5), rgb(0xb388e8), fbm(x * 30, y * 30, 9));
            return mix(rgb(0x3f6b2a), flower, stripe * (0.4f + 0.6f * depth));
        });
    // Windmill on the hill.
    polygon(cv, {{0.8f, 0.54f}, {0.86f, 0.54f}, {0.845f, 0.4f}, {0.815f, 0.4f}}, rgb(0x2d1b3d));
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
            const Colour base = rgb(fields[static_cast<unsigned>(fx * 7 + fy * 3) % 6]);
            return scale(base, 0.85f + 0.3f * fbm(x * 20, y * 20, 2));
        });
    // Blossom tree in front.
    line(cv, {0.25f, 1.0f}, {0.27f, 0.72f}, 0.04f, rgb(0x5d4037));
    line(cv, {0.27f, 0.78f}, {0.18f, 0.68f}, 0.02f, rgb(0x5d4037));
    line(cv, {0.27f, 0.76f}, {0.36f, 0.66f}, 0.02f, rgb(0x5d4037));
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
        const float depth = i / 40.0f;
        const float y = 0.55f + depth * 0.38f;
        const float x = u(rng);
        const float s = 0.02f + depth * 0.05f;
        line(cv, {x, y}, {x, y + s * 4}, s * 0.2f, rgb(0x2e7d32));
        for (int p = 0; p < 12; ++p) {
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
    cv.shade([](float, float y) {
        return y < 0.25f ? mix(rgb(0x1a237e), rgb(0x8e24aa), y / 0.25f)
                         : mix(rgb(0x8e24aa), rgb(0xff8a65), (y - 0.25f) / 0.2f);
    });
    stars(cv, rng, 60, 0.2f);
    circle(cv, 0.2f, 0.12f, 0.04f, rgb(0xfff8e1));
    circle(cv, 0.215f, 0.11f, 0.036f, rgb(0x2a2490));  // crescent shadow
    // Row of harbour houses on the quay.
    const int walls[] = {0xe57373, 0xffb74d, 0x4fc3f7, 0xaed581, 0xba68c8, 0xfff176, 0x4db6ac};
    const int roofs[] = {0x5d4037, 0x37474f, 0x6d4c41, 0x455a64};
    float x = 0.0f;
    int i = 0;
    while (x < 1.0f) {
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
    ground(
        cv, [](float) { return 0.42f; }, seaPaint(rgb(0x004d40), rgb(0x26a69a), 0.42f, 7));
    // Container ship.
    polygon(cv, {{0.02f, 0.44f}, {0.7f, 0.44f}, {0.64f, 0.54f}, {0.06f, 0.54f}}, rgb(0x263238));
    rect(cv, 0.06f, 0.5f, 0.64f, 0.515f, rgb(0xc62828));
    const int boxes[] = {0xe53935, 0x1e88e5, 0x43a047, 0xfdd835, 0x8e24aa, 0xfb8c00};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 8; ++col) {
            const float x0 = 0.12f + col * 0.06f;
            const float y0 = 0.44f - (row + 1) * 0.03f;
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
                const float shade = 0.6f + 0.4f * (px - x + w) / (2 * w);
                return scale(mix(rgb(0x4e342e), rgb(0x795548), fbm(px * 60, py * 6, i)), shade);
            });
    }
    // Canopy.
    cv.fill(
        0, 0, 1, 0.3f, [](float x, float y) { return y < 0.15f + 0.12f * fbm(x * 8, 0, 3); },
        [](float x, float y) { return mix(rgb(0x1b5e20), rgb(0x66bb6a), fbm(x * 15, y * 15, 5)); });
    ground(
        cv, [](float x) { return 0.8f + 0.03f * std::sin(x * 7); },
        [](float x, float y) {
            return mix(rgb(0x33691e), rgb(0x827717), fbm(x * 18, y * 18, 12));
        });
    // Ferns.
    for (int i = 0; i < 10; ++i) {
        const float x = u(rng), y = 0.85f + u(rng) * 0.1f;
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
        const float k = d < 0 ? std::exp(d * 18) : std::exp(-d * d * 900);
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
        const float dx = (x - 0.5f) / 1.0f, dy = (y - 0.5f) / 0.62f;
        const float r = std::sqrt(dx * dx + dy * dy) + 1e-4f;
        const float a = std::atan2(dy, dx);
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
        halo(cv, x, y - h * 0.5f, 0.04f, rgb(crystals[i % 3]), 0.3f);
    }
}

struct Scene {
    const char* package;
    int number;
    int width;
    int height;
    void (*draw)(Canvas&);
};

const Scene kScenes[] = {
    {"meadow", 1, 640, 640, meadow1},   {"meadow", 2, 640, 640, meadow2},
    {"meadow", 3, 640, 640, meadow3},   {"meadow", 4, 640, 640, meadow4},
    {"harbour", 1, 640, 640, harbour1}, {"harbour", 2, 640, 640, harbour2},
    {"harbour", 3, 600, 800, harbour3}, {"harbour", 4, 640, 640, harbour4},
    {"forest", 1, 640, 640, forest1},   {"forest", 2, 640, 640, forest2},
    {"forest", 3, 640, 640, forest3},   {"forest", 4, 640, 640, forest4},
    {"nebula", 1, 640, 640, nebula1},   {"nebula", 2, 640, 640, nebula2},
    {"nebula", 3, 640, 640, nebula3},   {"nebula", 4, 640, 640, nebula4},
};

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "pictures";
    mkdir(root.c_str(), 0755);
    int failures = 0;
    for (const Scene& scene : kScenes) {
        const std::string folder = root + "/" + scene.package;
        mkdir(folder.c_str(), 0755);
        Canvas canvas(scene.width, scene.height);
        scene.draw(canvas);
        const std::string path = folder + "/" + std::to_string(scene.number) + ".jpg";
        if (canvas.save(path)) {
            std::printf("make_pictures: wrote %s (%d x %d)\n", path.c_str(), scene.width,
                        scene.height);
        } else {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

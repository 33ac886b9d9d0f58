// Generates the interface art: for the main menu the title's jigsaw pieces, the difficulty
// buttons (insane also locked), the records button and the speaker's backing; for the puzzle
// screen and the game-over panel the buttons, the clock and thumbnail backings, the board frame,
// the result card, the picture frame, the star rows, the success ribbon and the two speaker
// pictures of the music switch; for the browsing screens the picture card, the result star, the
// page dots and the frame of the browsing area. Every shape is drawn from a signed distance, so
// edges get one pixel of anti-aliasing at any size.
//
// The application icon of the desktop is drawn here too, at 64, 128 and 256 pixels.
//
// Usage: make_ui_art [content-folder [icon-folder]]   (writes <folder>/ui, res and img/*.png,
// and <icon-folder>/jigsaw-<size>.png)

#include <SDL.h>
#include <SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

struct Colour {
    float r = 0, g = 0, b = 0, a = 1;
};

Colour rgb(int hex, float alpha = 1.0f) {
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, alpha};
}

Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, float k) {
    return {a.x * k, a.y * k};
}
float dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float length(P a) {
    return std::sqrt(dot(a, a));
}

// ---- signed distances (negative inside), in pixels, y down -----------------------------------

using Shape = std::function<float(P)>;

Shape circle(P c, float r) {
    return [=](P p) { return length(p - c) - r; };
}

// A box centred at `c` with half sizes (hw, hh) and corner radius `r`.
Shape roundBox(P c, float hw, float hh, float r) {
    return [=](P p) {
        float qx = std::fabs(p.x - c.x) - (hw - r);
        float qy = std::fabs(p.y - c.y) - (hh - r);
        float outside = length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
        return outside + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// A stroke of width `w` along the segment a-b, with round caps.
Shape segment(P a, P b, float w) {
    return [=](P p) {
        P pa = p - a, ba = b - a;
        float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
        return length(pa - ba * h) - w / 2;
    };
}

// A closed polygon (any winding); inside by the even-odd rule.
Shape polygon(std::vector<P> pts) {
    return [pts](P p) {
        float best = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            P a = pts[j], b = pts[i];
            P pa = p - a, ba = b - a;
            float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
            best = std::min(best, length(pa - ba * h));
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        return inside ? -best : best;
    };
}

// A ring of radius `r` and width `w` from angle `from` to `to` (radians, clockwise from +x with
// y down), with round ends.
Shape arc(P c, float r, float w, float from, float to) {
    return [=](P p) {
        P d = p - c;
        float angle = std::atan2(d.y, d.x);
        while (angle < from) angle += 2 * kPi;
        if (angle <= to)
            return std::fabs(length(d) - r) - w / 2;
        P a{c.x + r * std::cos(from), c.y + r * std::sin(from)};
        P b{c.x + r * std::cos(to), c.y + r * std::sin(to)};
        return std::min(length(p - a), length(p - b)) - w / 2;
    };
}

Shape unite(Shape a, Shape b) {
    return [=](P p) { return std::min(a(p), b(p)); };
}
Shape subtract(Shape a, Shape b) {
    return [=](P p) { return std::max(a(p), -b(p)); };
}
Shape grow(Shape a, float by) {
    return [=](P p) { return a(p) - by; };
}

std::vector<P> starPoints(P c, float outer, float inner, float turn = 0) {
    std::vector<P> pts;
    for (int i = 0; i < 10; ++i) {
        float angle = -kPi / 2 + turn + static_cast<float>(i) * kPi / 5;
        float r = (i % 2 == 0) ? outer : inner;
        pts.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
    }
    return pts;
}

// ---- the canvas ----------------------------------------------------------------------------

// Straight RGBA floats; painting composites "over".
class Canvas {
public:
    Canvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h) {
        for (Colour& c : px) c.a = 0;
    }

    // Paints `shape` with a colour that may vary over the picture.
    void fill(const Shape& shape, const std::function<Colour(P)>& paint) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                P p{x + 0.5f, y + 0.5f};
                float d = shape(p);
                float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0)
                    over(x, y, paint(p), cover);
            }
        }
    }
    void fill(const Shape& shape, Colour colour) {
        fill(shape, [colour](P) { return colour; });
    }
    // A soft shadow of `shape`, fading over `blur` pixels outside it.
    void shadow(const Shape& shape, P offset, float blur, float alpha) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                float d = shape(P{x + 0.5f, y + 0.5f} - offset);
                float t = std::clamp(1.0f - (d + blur * 0.3f) / blur, 0.0f, 1.0f);
                if (t > 0)
                    over(x, y, Colour{0, 0, 0, alpha}, t * t);
            }
        }
    }

    bool save(const std::string& path) const {
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s)
            return false;
        for (int y = 0; y < height; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            for (int x = 0; x < width; ++x) {
                const Colour& c = px[static_cast<size_t>(y) * width + x];
                auto byte = [](float v) {
                    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
                };
                row[x * 4 + 0] = byte(c.r);
                row[x * 4 + 1] = byte(c.g);
                row[x * 4 + 2] = byte(c.b);
                row[x * 4 + 3] = byte(c.a);
            }
        }
        const int rc = IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        if (rc != 0) {
            std::fprintf(stderr, "make_ui_art: cannot write %s: %s\n", path.c_str(),
                         IMG_GetError());
            return false;
        }
        std::printf("make_ui_art: wrote %s (%d x %d)\n", path.c_str(), width, height);
        return true;
    }

    const int width;
    const int height;

private:
    void over(int x, int y, Colour c, float cover) {
        Colour& d = px[static_cast<size_t>(y) * width + x];
        float a = c.a * cover;
        float outA = a + d.a * (1 - a);
        if (outA <= 0)
            return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
        d.a = outA;
    }

    std::vector<Colour> px;
};

// A vertical gradient from `top` to `bottom` over [y0, y1].
std::function<Colour(P)> vertical(Colour top, Colour bottom, float y0, float y1) {
    return [=](P p) { return mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

// ---- the pictures ----------------------------------------------------------------------------

// A round button: a shadow, a rim, a domed face of `base` colour, and the icon in white on top.
Canvas roundButton(int size, int base, const std::vector<Shape>& icon) {
    Canvas c(size, size);
    const float m = size / 2.0f;
    const float r = m - 6;
    c.shadow(circle({m, m}, r), {0, 3}, 6, 0.45f);
    c.fill(circle({m, m}, r), rgb(0xffffff));
    Colour light = mix(rgb(base), rgb(0xffffff), 0.25f);
    Colour dark = mix(rgb(base), rgb(0x000000), 0.25f);
    c.fill(circle({m, m}, r - 5), vertical(light, dark, m - r, m + r));
    // A soft highlight on the upper half of the dome.
    c.fill(roundBox({m, m - r * 0.45f}, r * 0.62f, r * 0.3f, r * 0.3f), rgb(0xffffff, 0.16f));
    for (const Shape& s : icon) c.shadow(s, {0, 2}, 3, 0.3f);
    for (const Shape& s : icon) c.fill(s, rgb(0xffffff));
    return c;
}

Canvas closeButton() {
    const float s = 96, m = s / 2, k = 15;
    return roundButton(
        96, 0xe5533d,
        {segment({m - k, m - k}, {m + k, m + k}, 10), segment({m - k, m + k}, {m + k, m - k}, 10)});
}

Canvas replayButton() {
    const float m = 60;
    // Three quarters of a ring with an arrow head at its open end.
    Shape ring = arc({m, m}, 24, 10, -kPi * 0.35f, kPi * 1.25f);
    float a = -kPi * 0.35f;
    P end{m + 24 * std::cos(a), m + 24 * std::sin(a)};
    Shape head =
        polygon({{end.x - 14, end.y - 10}, {end.x + 12, end.y - 4}, {end.x - 4, end.y + 16}});
    return roundButton(120, 0xf39c12, {ring, head});
}

Canvas backButton() {
    const float m = 60;
    // Four tiles: back to the pictures of the package.
    std::vector<Shape> tiles;
    for (int i = 0; i < 4; ++i) {
        float x = m + ((i % 2) ? 12.0f : -12.0f);
        float y = m + ((i / 2) ? 12.0f : -12.0f);
        tiles.push_back(roundBox({x, y}, 9.5f, 9.5f, 3));
    }
    return roundButton(120, 0x3498db, tiles);
}

Canvas nextButton() {
    const float m = 60;
    Shape play = polygon({{m - 12, m - 20}, {m + 20, m}, {m - 12, m + 20}});
    return roundButton(120, 0x27ae60, {grow(play, 3)});
}

Canvas clockBacking() {
    Canvas c(300, 96);
    Shape pill = roundBox({150, 48}, 144, 42, 42);
    c.fill(pill, rgb(0x0e141b, 0.72f));
    c.fill(subtract(pill, grow(pill, -3)), rgb(0xffffff, 0.18f));
    return c;
}

Canvas thumbBacking() {
    Canvas c(148, 148);
    Shape box = roundBox({74, 74}, 68, 68, 12);
    c.shadow(box, {0, 3}, 6, 0.5f);
    c.fill(box, rgb(0xf4efe4));
    return c;
}

// A frame around the board area (drawn behind it): a dark recess with a thin light edge.
Canvas boardFrame() {
    Canvas c(720, 1020);
    Shape outer = roundBox({360, 510}, 358, 508, 14);
    c.fill(outer, rgb(0x101820));
    c.fill(subtract(outer, grow(outer, -2)), rgb(0x6d8599, 0.8f));
    return c;
}

// The result card: a warm paper card with a darker edge and a shadow.
Canvas resultCard() {
    Canvas c(640, 900);
    Shape card = roundBox({320, 450}, 300, 430, 36);
    c.shadow(card, {0, 8}, 18, 0.55f);
    c.fill(card, rgb(0xc9a46a));
    c.fill(grow(card, -6), vertical(rgb(0xfffaf0), rgb(0xf1e6cf), 26, 874));
    // A thin inner line, like a printed border.
    Shape inner = grow(card, -22);
    c.fill(subtract(inner, grow(inner, -2)), rgb(0xd8c29a));
    return c;
}

// The frame of the solved picture: a golden moulding 18 pixels wide; the picture covers its
// inside (the frame less 35 units in each direction).
Canvas pictureFrame(int size) {
    Canvas c(size, size);
    const float m = size / 2.0f;
    Shape outer = roundBox({m, m}, m - 1, m - 1, 8);
    c.shadow(outer, {0, 4}, 8, 0.4f);
    c.fill(outer, vertical(rgb(0xf7d774), rgb(0xb07d1c), 0, static_cast<float>(size)));
    Shape bevel = grow(outer, -6);
    c.fill(subtract(bevel, grow(bevel, -3)), rgb(0x7a5412, 0.55f));
    c.fill(grow(outer, -17), rgb(0x3a2a10));
    return c;
}

// A row of three stars, `lit` of them golden (from the left), the middle one larger and higher.
Canvas starRow(int lit) {
    Canvas c(440, 160);
    const P centres[3] = {{90, 96}, {220, 74}, {350, 96}};
    const float sizes[3] = {56, 70, 56};
    for (int i = 0; i < 3; ++i) {
        Shape rounded =
            grow(polygon(starPoints(centres[i], sizes[i] - 6, sizes[i] * 0.45f - 3)), 6);
        c.shadow(rounded, {0, 4}, 7, 0.35f);
        if (i < lit) {
            c.fill(rounded, rgb(0xc7831a));
            c.fill(grow(rounded, -5), vertical(rgb(0xfff19a), rgb(0xf5a623),
                                               centres[i].y - sizes[i], centres[i].y + sizes[i]));
        } else {
            c.fill(rounded, rgb(0xa99f92));
            c.fill(grow(rounded, -5), rgb(0xd9d2c7));
        }
    }
    return c;
}

// The success ribbon: a red band with folded, notched ends; the text is a label on top of it.
Canvas successRibbon() {
    Canvas c(520, 120);
    Shape leftEnd = polygon({{8, 38}, {110, 38}, {110, 108}, {8, 108}, {40, 73}});
    Shape rightEnd = polygon({{512, 38}, {410, 38}, {410, 108}, {512, 108}, {480, 73}});
    c.shadow(unite(leftEnd, rightEnd), {0, 3}, 5, 0.35f);
    c.fill(unite(leftEnd, rightEnd), rgb(0x9e2a1e));
    Shape folds = unite(polygon({{90, 96}, {110, 108}, {110, 96}}),
                        polygon({{430, 96}, {410, 108}, {410, 96}}));
    c.fill(folds, rgb(0x5e130c));
    Shape band = roundBox({260, 56}, 172, 40, 6);
    c.shadow(band, {0, 4}, 6, 0.4f);
    c.fill(band, vertical(rgb(0xef5a45), rgb(0xc0392b), 16, 96));
    Shape stitch = grow(band, -6);
    c.fill(subtract(stitch, grow(stitch, -2)), rgb(0xffffff, 0.35f));
    return c;
}

// The speaker of the music switch, with sound waves (on) or a ban sign (off).
Canvas speaker(bool on) {
    Canvas c(100, 100);
    Shape body =
        unite(roundBox({30, 50}, 12, 13, 3), polygon({{24, 40}, {52, 18}, {52, 82}, {24, 60}}));
    c.shadow(body, {0, 2}, 4, 0.35f);
    c.fill(body, rgb(0xffffff));
    if (on) {
        c.fill(arc({50, 50}, 16, 6, -kPi / 4, kPi / 4), rgb(0xffffff));
        c.fill(arc({50, 50}, 30, 6, -kPi / 4, kPi / 4), rgb(0xffffff));
    } else {
        Shape ring = subtract(circle({50, 50}, 44), circle({50, 50}, 36));
        Shape bar = segment({22, 78}, {78, 22}, 8);
        c.fill(unite(ring, bar), rgb(0xe74c3c));
    }
    return c;
}

// ---- the browsing screens ----------------------------------------------------------------------

// The card behind a picture of the package screen: 300 x 300, a white card of 275 x 275 whose
// centre sits 5 left of and 10 above the picture's centre, so the picture (255 x 255 there) gets
// an even 10-unit border; the shadow falls to the lower right.
Canvas pictureCard() {
    Canvas c(300, 300);
    Shape card = roundBox({145, 140}, 137.5f, 137.5f, 10);
    c.shadow(card, {3, 5}, 9, 0.5f);
    c.fill(card, vertical(rgb(0xffffff), rgb(0xf1ede4), 2, 278));
    return c;
}

// One star of a picture's result: golden with a darker rim, like the stars of the result card,
// inside a dark outline so that it reads on any picture, yellow ones too.
Canvas resultStar() {
    Canvas c(40, 40);
    Shape star = grow(polygon(starPoints({20, 21}, 14, 6.5f)), 2.5f);
    Shape outline = grow(star, 1.8f);
    c.shadow(outline, {0, 1.5f}, 3, 0.45f);
    c.fill(outline, rgb(0x2a1a06));
    c.fill(star, rgb(0xc7831a));
    c.fill(grow(star, -2.5f), vertical(rgb(0xfff19a), rgb(0xf5a623), 4, 38));
    return c;
}

// A page dot, 20 x 20: a dim ring for the other pages, a bright filled dot for the current one.
Canvas pageDot(bool selected) {
    Canvas c(20, 20);
    if (selected) {
        c.fill(circle({10, 10}, 8.5f), rgb(0xffffff));
    } else {
        c.fill(circle({10, 10}, 8.5f), rgb(0xffffff, 0.18f));
        c.fill(subtract(circle({10, 10}, 8.5f), circle({10, 10}, 6.5f)), rgb(0xffffff, 0.55f));
    }
    return c;
}

// The frame of the browsing area (drawn behind it): the board's dark recess with its light edge,
// 680 x 880.
// The frame of the browsing screens' paged area. The game stretches it from its nine pieces (16
// pixel corners, edges and middle alike along their length) to 680 x 880: the file is only the
// corners around three middle rows and columns.
Canvas browseFrame() {
    Canvas c(35, 35);
    Shape outer = roundBox({17.5f, 17.5f}, 15.5f, 15.5f, 14);
    c.fill(outer, rgb(0x101820));
    c.fill(subtract(outer, grow(outer, -2)), rgb(0x6d8599, 0.8f));
    return c;
}

// ---- main menu ---------------------------------------------------------------------------------

// One jigsaw piece of the menu's logo: a square of side `s` centred at `c`, with a round tab or
// blank on each side (+1 tab, -1 blank, 0 flat), in the order top, right, bottom, left.
Shape logoPiece(P c, float s, const int sides[4]) {
    const float half = s / 2, r = s * 0.2f;
    Shape piece = roundBox(c, half, half, s * 0.06f);
    const P outward[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 4; ++i) {
        if (sides[i] == 0)
            continue;
        // A tab's centre sits just outside the side, a blank's just inside it, so that the tab
        // of one piece fills the blank of its neighbour.
        const float out = half + static_cast<float>(sides[i]) * r * 0.6f;
        P at{c.x + outward[i].x * out, c.y + outward[i].y * out};
        piece = sides[i] > 0 ? unite(piece, circle(at, r)) : subtract(piece, circle(at, r));
    }
    return piece;
}

// `shape` turned by `angle` (radians, clockwise with y down) about `c`.
Shape turned(Shape shape, P c, float angle) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    return [=](P p) {
        P d = p - c;
        return shape(P{c.x + d.x * cs + d.y * sn, c.y - d.x * sn + d.y * cs});
    };
}

// The title picture: three jigsaw pieces of warm colours fitted together and the fourth lifted
// out of its corner, turned a little, as if a hand were about to drop it in.
Canvas menuLogo() {
    Canvas c(400, 320);
    const float s = 100;
    const P origin{170, 160};
    struct LogoPiece {
        P offset;
        int sides[4];
        int colour;
        float turn;
    };
    const LogoPiece pieces[4] = {
        {{-s / 2, -s / 2}, {0, 1, -1, 0}, 0x27ae60, 0},
        {{s / 2, -s / 2}, {0, 0, 1, -1}, 0xf39c12, 0},
        {{-s / 2, s / 2}, {1, -1, 0, 0}, 0x3498db, 0},
        {{s / 2 + 72, s / 2 + 22}, {-1, 0, 0, 1}, 0xe5533d, 0.28f},
    };
    for (const LogoPiece& piece : pieces) {
        P centre{origin.x + piece.offset.x, origin.y + piece.offset.y};
        Shape shape = turned(logoPiece(centre, s, piece.sides), centre, piece.turn);
        const bool lifted = piece.turn != 0;
        c.shadow(shape, {0, lifted ? 12.0f : 4.0f}, lifted ? 16.0f : 6.0f, 0.5f);
        Colour light = mix(rgb(piece.colour), rgb(0xffffff), 0.3f);
        Colour dark = mix(rgb(piece.colour), rgb(0x000000), 0.2f);
        c.fill(grow(shape, -1), vertical(light, dark, centre.y - s / 2, centre.y + s / 2));
        // A thin light edge, like the rim of a cut piece.
        c.fill(subtract(shape, grow(shape, -3)), rgb(0xffffff, 0.55f));
    }
    return c;
}

// A small grid of `cells` x `cells` squares in white, the size of a difficulty, centred at `c`.
std::vector<Shape> gridIcon(P c, float side, int cells) {
    std::vector<Shape> icon;
    const float gap = side * (cells > 4 ? 0.06f : 0.1f);
    const float cell = (side - gap * static_cast<float>(cells - 1)) / static_cast<float>(cells);
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            P at{c.x - side / 2 + cell / 2 + static_cast<float>(column) * (cell + gap),
                 c.y - side / 2 + cell / 2 + static_cast<float>(row) * (cell + gap)};
            icon.push_back(roundBox(at, cell / 2, cell / 2, std::min(3.0f, cell / 4)));
        }
    }
    return icon;
}

// A padlock in white, centred at `c`, `size` high.
std::vector<Shape> padlockIcon(P c, float size) {
    const float w = size * 0.78f, body = size * 0.56f;
    Shape lockBody = roundBox({c.x, c.y + size / 2 - body / 2}, w / 2, body / 2, size * 0.1f);
    Shape keyhole = unite(circle({c.x, c.y + size / 2 - body * 0.6f}, size * 0.08f),
                          segment({c.x, c.y + size / 2 - body * 0.6f},
                                  {c.x, c.y + size / 2 - body * 0.3f}, size * 0.07f));
    Shape shackle =
        arc({c.x, c.y + size / 2 - body - size * 0.02f}, w * 0.32f, size * 0.12f, kPi, 2 * kPi);
    Shape legs = unite(segment({c.x - w * 0.32f, c.y + size / 2 - body - size * 0.02f},
                               {c.x - w * 0.32f, c.y + size / 2 - body + 2}, size * 0.12f),
                       segment({c.x + w * 0.32f, c.y + size / 2 - body - size * 0.02f},
                               {c.x + w * 0.32f, c.y + size / 2 - body + 2}, size * 0.12f));
    return {unite(subtract(lockBody, keyhole), unite(shackle, legs))};
}

// A wide difficulty button, 428 x 120: a shadow, a white rim, a domed face of `base` colour and
// an icon in white at its left end; the label is a text on top of it in the scene file.
Canvas difficultyButton(int base, const std::vector<Shape>& icon, float faceAlpha = 1.0f) {
    Canvas c(428, 120);
    const P m{214, 58};
    Shape pill = roundBox(m, 206, 50, 50);
    c.shadow(pill, {0, 4}, 7, 0.45f);
    c.fill(pill, rgb(0xffffff, faceAlpha));
    Colour light = mix(rgb(base), rgb(0xffffff), 0.22f);
    Colour dark = mix(rgb(base), rgb(0x000000), 0.28f);
    c.fill(grow(pill, -5), vertical(light, dark, m.y - 50, m.y + 50));
    c.fill(roundBox({m.x, m.y - 22}, 180, 16, 16), rgb(0xffffff, 0.14f));
    // The icon sits in a darker round well at the left end.
    c.fill(circle({64, m.y}, 36), rgb(0x000000, 0.18f));
    for (const Shape& s : icon) c.shadow(s, {0, 2}, 3, 0.3f);
    for (const Shape& s : icon) c.fill(s, rgb(0xffffff));
    return c;
}

Canvas easyButton() {
    return difficultyButton(0x27ae60, gridIcon({64, 58}, 38, 2));
}
Canvas mediumButton() {
    return difficultyButton(0xf39c12, gridIcon({64, 58}, 40, 4));
}
Canvas insaneButton() {
    return difficultyButton(0xe5533d, gridIcon({64, 58}, 42, 7));
}
// The insane button while it is locked: a flat grey face with a padlock, the rim dimmed.
Canvas insaneLockedButton() {
    return difficultyButton(0x56606b, padlockIcon({64, 58}, 44), 0.35f);
}

// A trophy cup in white for the records button, centred at `c`.
std::vector<Shape> trophyIcon(P c) {
    Shape cup = polygon({{c.x - 22, c.y - 22},
                         {c.x + 22, c.y - 22},
                         {c.x + 16, c.y + 2},
                         {c.x + 6, c.y + 8},
                         {c.x - 6, c.y + 8},
                         {c.x - 16, c.y + 2}});
    Shape handles = unite(arc({c.x - 22, c.y - 10}, 10, 5, kPi * 0.5f, kPi * 1.5f),
                          arc({c.x + 22, c.y - 10}, 10, 5, -kPi * 0.5f, kPi * 0.5f));
    Shape stem = roundBox({c.x, c.y + 14}, 4, 8, 1);
    Shape base = roundBox({c.x, c.y + 24}, 15, 4, 2);
    return {unite(unite(grow(cup, 1), handles), unite(stem, base))};
}

Canvas recordButton() {
    return roundButton(120, 0x8e44ad, trophyIcon({60, 60}));
}
// The backing of the speaker button: the round dome of the other buttons with no icon; the
// speaker picture of the music switch is drawn over it.
Canvas speakerBacking() {
    return roundButton(120, 0x3498db, {});
}

bool makeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "make_ui_art: cannot create %s\n", path.c_str());
    return false;
}

// ---- the application icon ----------------------------------------------------------------------

// `shape`, drawn in a 256-pixel square, at `scale` times that size.
Shape scaled(Shape shape, float scale) {
    return [=](P p) { return shape(p * (1.0f / scale)) * scale; };
}

// The icon the desktop shows for the game: a golden jigsaw piece, two tabs and two blanks, on a
// rounded teal tile. Drawn in 256 units and scaled, so every size is drawn, not resampled.
Canvas appIcon(int size) {
    Canvas c(size, size);
    const float k = static_cast<float>(size) / 256.0f;
    const Shape tile = scaled(roundBox({128, 128}, 118, 118, 46), k);
    c.shadow(tile, P{0, 3} * k, 8 * k, 0.35f);
    c.fill(tile, vertical(rgb(0x35c3b0), rgb(0x1d5c9e), 10 * k, 246 * k));
    c.fill(subtract(tile, grow(tile, -3 * k)), rgb(0xffffff, 0.25f));

    // The body is centred a little left and down, so the piece with its tabs sits in the middle.
    const P m{111, 145};
    Shape piece = roundBox(m, 56, 56, 8);
    piece = unite(piece, circle({m.x, m.y - 66}, 24));     // tab on top
    piece = unite(piece, circle({m.x + 66, m.y}, 24));     // tab on the right
    piece = subtract(piece, circle({m.x, m.y + 56}, 22));  // blank at the bottom
    piece = subtract(piece, circle({m.x - 56, m.y}, 22));  // blank on the left
    const Shape outline = scaled(piece, k);
    c.shadow(outline, P{0, 5} * k, 10 * k, 0.45f);
    c.fill(outline, rgb(0xa8650f));
    const Shape face = grow(outline, -5 * k);
    c.fill(face, vertical(rgb(0xffe58a), rgb(0xf2a22a), 40 * k, 200 * k));
    // A soft highlight on the upper part of the face.
    const Shape glow = scaled(roundBox({m.x + 4, m.y - 30}, 34, 16, 16), k);
    c.fill([=](P p) { return std::max(glow(p), face(p)); }, rgb(0xffffff, 0.22f));
    return c;
}

// Writes the icon at the sizes the desktop's icon theme asks for: <folder>/jigsaw-<size>.png.
bool writeAppIcons(const std::string& folder) {
    if (!makeFolder(folder))
        return false;
    bool ok = true;
    for (int size : {64, 128, 256})
        ok &= appIcon(size).save(folder + "/jigsaw-" + std::to_string(size) + ".png");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : "content";
    const std::string ui = root + "/ui/";
    const std::string res = root + "/res/";
    const std::string img = root + "/img/";
    if (!makeFolder(ui) || !makeFolder(res) || !makeFolder(img))
        return 1;
    bool ok = true;
    ok &= closeButton().save(ui + "close.png");
    ok &= replayButton().save(ui + "replay.png");
    ok &= backButton().save(ui + "back.png");
    ok &= nextButton().save(ui + "next.png");
    ok &= clockBacking().save(ui + "clock.png");
    ok &= thumbBacking().save(ui + "thumb.png");
    ok &= boardFrame().save(ui + "board.png");
    ok &= resultCard().save(ui + "card.png");
    ok &= pictureFrame(460).save(ui + "frame.png");
    for (int k = 1; k <= 3; ++k) ok &= starRow(k).save(ui + "stars" + std::to_string(k) + ".png");
    ok &= successRibbon().save(ui + "success.png");
    ok &= speaker(true).save(res + "Speaker-icon.png");
    ok &= speaker(false).save(res + "Ban.png");
    ok &= pictureCard().save(img + "white.png");
    ok &= resultStar().save(img + "star.png");
    ok &= pageDot(false).save(img + "Dot.png");
    ok &= pageDot(true).save(img + "Dot_selected.png");
    ok &= browseFrame().save(ui + "browse.png");
    ok &= menuLogo().save(ui + "logo.png");
    ok &= easyButton().save(ui + "easy.png");
    ok &= mediumButton().save(ui + "medium.png");
    ok &= insaneButton().save(ui + "insane.png");
    ok &= insaneLockedButton().save(ui + "insane_locked.png");
    ok &= recordButton().save(ui + "record.png");
    ok &= speakerBacking().save(ui + "speaker.png");
    if (argc > 2)
        ok &= writeAppIcons(argv[2]);
    return ok ? 0 : 1;
}

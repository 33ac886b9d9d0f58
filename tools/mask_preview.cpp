// Shows what a mask does to a picture: cuts the picture into n x n pieces the way the game
// composes piece images (picture region on a diamond mesh, four side masks multiplied in) and
// writes them spread apart on a grey board, so the tab shapes and their fit can be judged by eye.
// A gap of 0 reassembles the picture, which shows any seam between pieces.
//
// Usage: mask_preview picture mask.png output.png [n] [gap-pixels] [seed]

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<float> rgba;  // straight alpha, 0..1

    const float* at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }

    // Bilinear sample at texture coordinates (u, v), v = 0 at the top row, clamped to the edge.
    void sample(double u, double v, float out[4]) const {
        const double fx = u * width - 0.5;
        const double fy = v * height - 0.5;
        const int x0 = static_cast<int>(std::floor(fx));
        const int y0 = static_cast<int>(std::floor(fy));
        const double ax = fx - x0;
        const double ay = fy - y0;
        const float* p00 = at(x0, y0);
        const float* p10 = at(x0 + 1, y0);
        const float* p01 = at(x0, y0 + 1);
        const float* p11 = at(x0 + 1, y0 + 1);
        for (int c = 0; c < 4; ++c) {
            out[c] = static_cast<float>((p00[c] * (1 - ax) + p10[c] * ax) * (1 - ay) +
                                        (p01[c] * (1 - ax) + p11[c] * ax) * ay);
        }
    }
};

bool load(const char* path, Image& image) {
    SDL_Surface* loaded = IMG_Load(path);
    if (loaded == nullptr) {
        std::fprintf(stderr, "mask_preview: cannot read %s: %s\n", path, IMG_GetError());
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return false;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w * 4; ++x) {
            image.rgba[static_cast<size_t>(y) * rgba->w * 4 + x] = row[x] / 255.0f;
        }
    }
    SDL_FreeSurface(rgba);
    return true;
}

// Side kinds as the board assigns them: 2 flat, 1/4 drawn by coin, 0/3 their partners.
struct Sides {
    int top = 2;
    int bottom = 2;
    int left = 2;
    int right = 2;
};

// Mask factor of one side at a point relative to the diamond's centre, in the mask node's own
// frame (x right, y up, diamond w wide and h high). Returns 1 outside the diamond.
double sideFactor(const Image& mask, int kind, double x, double y, double w, double h) {
    if (kind == 2 || std::fabs(x) / (w / 2) + std::fabs(y) / (h / 2) > 1.0 + 1e-9) {
        return 1.0;
    }
    double u = (1.0 + 2.0 * x / w - 2.0 * y / h) / 2.0;
    double v = (1.0 - 2.0 * x / w - 2.0 * y / h) / 2.0;
    if (kind == 3 || kind == 4) {
        std::swap(u, v);
    }
    float texel[4];
    mask.sample(u, v, texel);
    const bool keepOpaque = !(kind == 1 || kind == 3);
    return keepOpaque ? texel[3] : 1.0 - texel[3];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: mask_preview picture mask.png output.png [n] [gap] [seed]\n");
        return 1;
    }
    const int n = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const int gap = argc > 5 ? std::max(0, std::atoi(argv[5])) : 24;
    const unsigned seed = argc > 6 ? static_cast<unsigned>(std::atoi(argv[6])) : 1u;
    Image picture;
    Image mask;
    if (!load(argv[1], picture) || !load(argv[2], mask)) {
        return 1;
    }

    const double W = picture.width;
    const double H = picture.height;
    const double cw = W / n;
    const double ch = H / n;

    // Random bottom/right kinds with their partners, as the board cuts a picture.
    std::mt19937 rng(seed);
    std::vector<Sides> sides(static_cast<size_t>(n) * n);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            Sides& s = sides[row * n + col];
            if (row < n - 1) {
                s.bottom = (rng() & 1u) ? 4 : 1;
                sides[(row + 1) * n + col].top = s.bottom == 1 ? 0 : 3;
            }
            if (col < n - 1) {
                s.right = (rng() & 1u) ? 4 : 1;
                sides[row * n + col + 1].left = s.right == 1 ? 0 : 3;
            }
        }
    }

    const int margin = static_cast<int>(std::ceil(std::max(cw, ch) / 2)) + 8;
    const int outW = static_cast<int>(W) + gap * (n - 1) + 2 * margin;
    const int outH = static_cast<int>(H) + gap * (n - 1) + 2 * margin;
    std::vector<double> out(static_cast<size_t>(outW) * outH * 3, 0.35);

    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const Sides& s = sides[row * n + col];
            const double ccx = (col + 0.5) * cw;
            const double ccy = (row + 0.5) * ch;
            // Where the cell centre lands on the output (y down).
            const double ox = margin + ccx + col * gap;
            const double oy = margin + ccy + row * gap;
            for (int py = static_cast<int>(oy - ch); py <= static_cast<int>(oy + ch); ++py) {
                for (int px = static_cast<int>(ox - cw); px <= static_cast<int>(ox + cw); ++px) {
                    if (px < 0 || py < 0 || px >= outW || py >= outH) {
                        continue;
                    }
                    // Piece-local coordinates, y up, relative to the cell centre.
                    const double x = px + 0.5 - ox;
                    const double y = oy - (py + 0.5);
                    // Mesh: the diamond, cut back to the cell on border sides.
                    if (std::fabs(x) / cw + std::fabs(y) / ch > 1.0 - 1e-9)
                        continue;
                    if (s.top == 2 && y > ch / 2)
                        continue;
                    if (s.bottom == 2 && y < -ch / 2)
                        continue;
                    if (s.left == 2 && x < -cw / 2)
                        continue;
                    if (s.right == 2 && x > cw / 2)
                        continue;
                    double alpha = 1.0;
                    alpha *= sideFactor(mask, s.left, x + cw / 2, y, cw, ch);
                    alpha *= sideFactor(mask, s.right, x - cw / 2, y, cw, ch);
                    // Top and bottom nodes: scaled by (ch/cw, cw/ch), then turned 90 degrees
                    // clockwise; undo that to reach the node's own frame.
                    const double ty = y - ch / 2;
                    alpha *= sideFactor(mask, s.top, -ty * cw / ch, x * ch / cw, cw, ch);
                    const double by = y + ch / 2;
                    alpha *= sideFactor(mask, s.bottom, -by * cw / ch, x * ch / cw, cw, ch);
                    if (alpha <= 0.0)
                        continue;
                    float texel[4];
                    picture.sample((ccx + x) / W, (ccy - y) / H, texel);
                    double* dst = &out[(static_cast<size_t>(py) * outW + px) * 3];
                    for (int c = 0; c < 3; ++c) {
                        dst[c] = dst[c] * (1.0 - alpha) + texel[c] * alpha;
                    }
                }
            }
        }
    }

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 24, SDL_PIXELFORMAT_RGB24);
    if (surface == nullptr) {
        return 1;
    }
    for (int y = 0; y < outH; ++y) {
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < outW * 3; ++x) {
            row[x] = static_cast<Uint8>(std::lround(
                std::clamp(out[static_cast<size_t>(y) * outW * 3 + x], 0.0, 1.0) * 255));
        }
    }
    const int rc = IMG_SavePNG(surface, argv[3]);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        std::fprintf(stderr, "mask_preview: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

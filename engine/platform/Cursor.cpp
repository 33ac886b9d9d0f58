// The window's mouse pointer: the hand shapes are drawn here, once, from a few rounded strokes
// (fingers, thumb, palm), white with a black edge so they show on any picture.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Window.h"

namespace engine {
namespace {

constexpr int kSide = 32;
constexpr float kEdge = 1.25f;  // width of the black edge, in pixels

// A stroke of round ends from (x0, y0) to (x1, y1) (pixels, y down) and its radius; a stroke
// that `covers` paints over the edges of the strokes before it.
struct Stroke {
    float x0, y0, x1, y1, radius;
    bool covers = false;
};

// Distance from the pixel centre (px, py) to the stroke's outline; negative inside.
float distanceTo(const Stroke& s, float px, float py) {
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy)) - s.radius;
}

// Paints the strokes one after another, each white with a black edge where nothing is white yet.
// The fingers keep the lines between them; the palm, painted last, covers their lower ends.
SDL_Cursor* makeCursor(const std::vector<Stroke>& strokes, int hotX, int hotY) {
    enum : uint8_t { kClear, kBlack, kWhite };
    std::vector<uint8_t> canvas(kSide * kSide, kClear);
    for (const Stroke& stroke : strokes) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const float d = distanceTo(stroke, x + 0.5f, y + 0.5f);
                uint8_t& pixel = canvas[y * kSide + x];
                if (d <= 0.0f && (stroke.covers || pixel != kBlack)) {
                    pixel = kWhite;
                } else if (d <= kEdge && pixel != kWhite) {
                    pixel = kBlack;
                }
            }
        }
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return nullptr;
    SDL_LockSurface(surface);
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < kSide; ++x) {
            const uint8_t pixel = canvas[y * kSide + x];
            const uint8_t level = pixel == kWhite ? 255 : 0;
            const uint8_t rgba[4] = {level, level, level,
                                     static_cast<uint8_t>(pixel == kClear ? 0 : 255)};
            std::copy(rgba, rgba + 4, row + x * 4);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

// Four fingers spread upwards, the thumb out to the left, the palm below.
SDL_Cursor* makeOpenHand() {
    return makeCursor({{11.0f, 5.0f, 11.0f, 16.0f, 1.9f},
                       {15.5f, 3.0f, 15.5f, 16.0f, 1.9f},
                       {20.0f, 4.5f, 20.0f, 16.0f, 1.9f},
                       {24.3f, 8.5f, 24.3f, 17.0f, 1.8f},
                       {5.5f, 14.0f, 10.0f, 21.0f, 2.0f},
                       {12.0f, 18.0f, 21.5f, 23.0f, 4.6f, true}},
                      15, 14);
}

// The same hand closed: knuckles in a row over the palm, the thumb folded under them.
SDL_Cursor* makeClosedHand() {
    return makeCursor({{11.0f, 11.5f, 11.0f, 16.0f, 1.9f},
                       {15.5f, 10.5f, 15.5f, 16.0f, 1.9f},
                       {20.0f, 11.0f, 20.0f, 16.0f, 1.9f},
                       {24.3f, 12.5f, 24.3f, 17.0f, 1.8f},
                       {7.5f, 17.0f, 11.0f, 20.0f, 2.0f},
                       {12.0f, 18.0f, 21.5f, 22.5f, 4.6f, true}},
                      15, 16);
}

}  // namespace

void Window::setCursorShape(CursorShape shape) {
    if (!window || getConfig().offscreen)
        return;
    // Made on first use and kept for the life of the process, like the window's own pointer.
    static SDL_Cursor* cursors[3] = {};
    static bool tried[3] = {};
    static CursorShape shown = CursorShape::Arrow;
    if (shape == shown)
        return;
    const int index = static_cast<int>(shape);
    if (!tried[index]) {
        tried[index] = true;
        switch (shape) {
            case CursorShape::Arrow:
                cursors[index] = SDL_GetDefaultCursor();
                break;
            case CursorShape::OpenHand:
                cursors[index] = makeOpenHand();
                break;
            case CursorShape::ClosedHand:
                cursors[index] = makeClosedHand();
                break;
        }
        if (!cursors[index])
            ENGINE_LOG_WARN("window", "cannot make a pointer shape (%s); keeping the arrow",
                            SDL_GetError());
    }
    SDL_Cursor* cursor = cursors[index] ? cursors[index] : SDL_GetDefaultCursor();
    if (cursor)
        SDL_SetCursor(cursor);
    shown = shape;
}

std::optional<Vec2> Window::getPointerLocation() const {
    if (!window || getConfig().offscreen || SDL_GetMouseFocus() != window)
        return std::nullopt;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return convertWindowToDesign(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace engine

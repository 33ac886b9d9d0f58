/*
 * Draws into textures through framebuffers and reads the pixels back, for memory or a PNG file. A
 * render texture gets its texture and framebuffer either from initWithSize or, for an atlas slot,
 * from initInSlot, and both end in showPicture, which builds the sprite that displays the result.
 * Drawing goes through the renderer's target between a begin call and end, which must come in
 * pairs. Rows run bottom up throughout, until savePixelsAsPng turns them over.
 */
#include "engine/scene/RenderTexture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cassert>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/GL.h"
#include "engine/render/Renderer.h"
#include "engine/scene/NodeServices.h"

namespace engine {

RenderTexture* RenderTexture::create(int width, int height) {
    RenderTexture* node = makeAutoreleased<RenderTexture>();
    if (!node->initWithSize(width, height))
        return nullptr;
    return node;
}

// The caller's framebuffer binding is saved first and restored on success and failure alike, so
// this can be called while another target is bound. The caller owns the result and releases it
// with deleteFramebuffer.
unsigned createFramebufferFor(Texture* texture, bool clear) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    ENGINE_GL_CHECK(glGenFramebuffers(1, &framebuffer));
    bindFramebuffer(framebuffer);
    ENGINE_GL_CHECK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                           texture->getName(), 0));
    // Read while the new framebuffer is still bound, because GL reports on the bound one.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE && clear) {
        // Start transparent black, whatever the driver left in the memory.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    bindFramebuffer(static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ENGINE_LOG_ERROR("render", "render texture of %d x %d is incomplete (0x%x)",
                         texture->getPixelWidth(), texture->getPixelHeight(), status);
        glDeleteFramebuffers(1, &framebuffer);
        return 0;
    }
    return framebuffer;
}

void deleteFramebuffer(unsigned framebuffer) {
    GLuint name = framebuffer;
    if (name)
        glDeleteFramebuffers(1, &name);
}

std::vector<uint8_t> readFramebufferPixels(unsigned framebuffer, int x, int y, int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    bindFramebuffer(framebuffer);
    // Rows must come without padding, as the buffer has room for exactly w * h * 4 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    bindFramebuffer(static_cast<GLuint>(previous));
    return pixels;
}

std::vector<uint8_t> readTexturePixels(Texture* texture) {
    // Passing false for `clear` matters: clearing would wipe the very pixels to be read.
    const unsigned framebuffer = createFramebufferFor(texture, false);
    if (!framebuffer)
        return {};
    std::vector<uint8_t> pixels = readFramebufferPixels(framebuffer, 0, 0, texture->getPixelWidth(),
                                                        texture->getPixelHeight());
    deleteFramebuffer(framebuffer);
    return pixels;
}

bool RenderTexture::initWithSize(int width, int height) {
    texture = Texture::createEmpty(width, height);
    if (!texture)
        return false;
    framebuffer = createFramebufferFor(texture.get());
    if (!framebuffer)
        return false;
    pixelWidth = width;
    pixelHeight = height;
    showPicture();
    return true;
}

void RenderTexture::initInSlot(RefCounted* owner, Texture* pageTexture, unsigned pageFramebuffer,
                               int x, int y, int width, int height) {
    // The page and origin must be set before showPicture, which uses them to cut the slot out of
    // the shared texture.
    page = owner;
    texture = pageTexture;
    framebuffer = pageFramebuffer;
    originX = x;
    originY = y;
    pixelWidth = width;
    pixelHeight = height;
    showPicture();
}

void RenderTexture::showPicture() {
    // The sprite is held apart from the child list, so removeAllChildren does not take the picture
    // away.
    sprite = Sprite::createWithTexture(texture.get());
    if (page) {
        sprite->setTextureRect(Rect(static_cast<float>(originX), static_cast<float>(originY),
                                    static_cast<float>(pixelWidth),
                                    static_cast<float>(pixelHeight)));
    }
    // The picture's first row is its bottom one, so the sprite is flipped to show it upright.
    sprite->setFlippedY(true);
    // The sprite's bottom-left corner sits on this node's origin, so the picture fills the content
    // size exactly, while the node itself is anchored at its centre.
    sprite->setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

// A slot leaves its framebuffer to the page. The resets are explicit because members are destroyed
// in reverse order of declaration, which would release `page` before the sprite and the texture.
RenderTexture::~RenderTexture() {
    if (framebuffer && !page)
        glDeleteFramebuffers(1, &framebuffer);
    // The picture goes before the page, so that the page finds its texture unused when this
    // was its last slot.
    sprite.reset();
    texture.reset();
}

void RenderTexture::startTarget(bool clear, FloatColor clearColor) {
    assert(!drawing && "begin() twice without end()");
    Renderer::Target target;
    target.framebuffer = framebuffer;
    target.originX = originX;
    target.originY = originY;
    target.pixelWidth = pixelWidth;
    target.pixelHeight = pixelHeight;
    // Maps one unit to one pixel with (0, 0) at the picture's bottom left. A slot uses the same
    // coordinates as a picture of its own, since its place in the page travels separately in
    // originX and originY.
    target.projection = Mat4::ortho(0, static_cast<float>(target.pixelWidth), 0,
                                    static_cast<float>(target.pixelHeight));
    target.clear = clear;
    target.clearColor = clearColor;
    nodeServices().renderer->pushTarget(target);
    drawing = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    startTarget(true, FloatColor{r, g, b, a});
}

void RenderTexture::begin() {
    startTarget(false, FloatColor{});
}

void RenderTexture::end() {
    assert(drawing && "end() without begin()");
    drawing = false;
    nodeServices().renderer->popTarget();
}

// Call it after end, since commands submitted since begin reach the picture only then. For a slot,
// the origin limits the read to its own rectangle of the page.
std::vector<uint8_t> RenderTexture::readPixels() const {
    return readFramebufferPixels(framebuffer, originX, originY, pixelWidth, pixelHeight);
}

bool RenderTexture::saveToFile(const std::string& path) const {
    return savePixelsAsPng(readPixels(), pixelWidth, pixelHeight, path);
}

void RenderTexture::visit(Renderer* renderer, const Mat4& parentTransform) {
    if (!isVisible())
        return;
    // The picture is drawn as this node's own content, below its other children.
    const Mat4 transform = parentTransform * getNodeToParentTransform();
    // Submitted before Node::visit, so even children with negative z come after the picture. The
    // sprite takes this node's full transform, while Node::visit takes the parent's and applies
    // the node's own itself.
    sprite->visit(renderer, transform);
    Node::visit(renderer, parentTransform);
}

// The buffer must hold at least width * height * 4 bytes.
bool savePixelsAsPng(const std::vector<uint8_t>& bottomUpRgba, int width, int height,
                     const std::string& path) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        ENGINE_LOG_ERROR("render", "cannot make a %d x %d picture (%s)", width, height,
                         SDL_GetError());
        return false;
    }
    SDL_LockSurface(surface);
    for (int y = 0; y < height; ++y) {
        // Turns the rows over: with height 3, y = 0 reads source row 2 and y = 2 reads row 0.
        const uint8_t* source =
            bottomUpRgba.data() + static_cast<size_t>(height - 1 - y) * width * 4;
        // Rows are copied one at a time because the surface's pitch may be larger than width * 4.
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, source,
                    static_cast<size_t>(width) * 4);
    }
    SDL_UnlockSurface(surface);
    // IMG_SavePNG returns 0 on success. The surface is freed below whether or not the write
    // worked.
    bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok)
        ENGINE_LOG_ERROR("render", "cannot write %s (%s)", path.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace engine

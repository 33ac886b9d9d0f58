// Picture loading: a picture whose header claims more pixels than allowed is refused before it is
// decoded, with one log line; ordinary pictures load with premultiplied colour; pictures loaded
// ahead on several threads.

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/io/Files.h"
#include "engine/platform/Controller.h"
#include "engine/render/PictureFile.h"
#include "engine/render/PicturePreload.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "tests/support/EngineTest.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

void putBigEndian32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

// The start of a PNG: signature and header chunk (the checksum is not checked before decoding,
// and the refusal must come before decoding), then nothing of the pixels.
std::string pngHeader(uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    putBigEndian32(png, 13);
    png += "IHDR";
    putBigEndian32(png, width);
    putBigEndian32(png, height);
    png += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    putBigEndian32(png, 0);
    return png;
}

// The start of a JPEG: an application segment, then a frame of `width` x `height`.
std::string jpegHeader(uint16_t width, uint16_t height) {
    std::string jpeg("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08", 13);
    jpeg += static_cast<char>(height >> 8);
    jpeg += static_cast<char>(height & 0xff);
    jpeg += static_cast<char>(width >> 8);
    jpeg += static_cast<char>(width & 0xff);
    jpeg += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xd9", 12);
    return jpeg;
}

// A 3 x 2 RGBA picture of colour 200, 100, 50 at alpha 128 (free it with SDL_FreeSurface).
SDL_Surface* smallPicture() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return nullptr;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int i = 0; i < 6; ++i) {
        pixels[i * 4 + 0] = 200;
        pixels[i * 4 + 1] = 100;
        pixels[i * 4 + 2] = 50;
        pixels[i * 4 + 3] = 128;
    }
    return surface;
}

}  // namespace

class TextureCacheTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        setLogHook([this](LogLevel level, const std::string& tag, const std::string& text) {
            if (level >= LogLevel::Warning && tag == "texture")
                warnings.push_back(text);
        });
    }
    void TearDown() override {
        setLogHook({});
        EngineTest::TearDown();
    }
    TextureCache* cache() { return Controller::getInstance()->getTextureCache(); }

    testing_support::TempDir folder;
    std::vector<std::string> warnings;
};

TEST_F(TextureCacheTest, PicturesClaimingTooManyPixelsOrBytesAreRefusedBeforeDecoding) {
    const int maxSide = Texture::getMaxSize();
    ASSERT_GT(maxSide, 0);
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"bomb.png", pngHeader(16000, 16000), "16000 x 16000"},
        {"wide.png", pngHeader(static_cast<uint32_t>(maxSide) + 1, 1), "more than the"},
        {"bomb.jpg", jpegHeader(60000, 60000), "60000 x 60000"},
        {"huge-side.png", pngHeader(0x80000000u, 1), "not a PNG or JPEG"},
        // A few hundred bytes whose chunk claims 2 GB: the decoder would check-sum for seconds.
        {"endless-chunk.png", pngHeader(4, 4) + std::string("\x7f\xff\xff\xf0tEXtabc", 11),
         "damaged PNG"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        warnings.clear();
        const std::string path = folder.write(test.name, test.bytes);
        EXPECT_EQ(cache()->getOrLoad(path), nullptr);
        EXPECT_EQ(cache()->findTexture(path), nullptr);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(test.logged), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(test.name), std::string::npos) << warnings[0];
    }
}

// Control for the refusals: real pictures of each kind load, in the size their header gives,
// with colour premultiplied by alpha.
TEST_F(TextureCacheTest, PngAndJpegPicturesLoadOnce) {
    SDL_Surface* surface = smallPicture();
    ASSERT_NE(surface, nullptr);
    const std::string png = folder.path() + "small.png";
    const std::string jpg = folder.path() + "small.jpg";
    ASSERT_EQ(IMG_SavePNG(surface, png.c_str()), 0);
    ASSERT_EQ(IMG_SaveJPG(surface, jpg.c_str(), 90), 0);
    SDL_FreeSurface(surface);

    for (const std::string& path : {png, jpg}) {
        SCOPED_TRACE(path);
        Texture* texture = cache()->getOrLoad(path);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelWidth(), 3);
        EXPECT_EQ(texture->getPixelHeight(), 2);
        EXPECT_EQ(cache()->getOrLoad(path), texture);
    }
    EXPECT_TRUE(warnings.empty());

    // The decoded pixels themselves, without GL: premultiplied PNG, opaque JPEG.
    const std::string pngBytes = folder.read("small.png");
    SurfacePtr decoded = decodePicture(reinterpret_cast<const uint8_t*>(pngBytes.data()),
                                       pngBytes.size(), "small.png", 16);
    ASSERT_NE(decoded, nullptr);
    const auto* first = static_cast<const uint8_t*>(decoded->pixels);
    EXPECT_EQ(decoded->pitch, 3 * 4);
    EXPECT_EQ(first[0], 100);  // 200 * 128 / 255
    EXPECT_EQ(first[1], 50);
    EXPECT_EQ(first[2], 25);
    EXPECT_EQ(first[3], 128);
    const std::string jpgBytes = folder.read("small.jpg");
    decoded = decodePicture(reinterpret_cast<const uint8_t*>(jpgBytes.data()), jpgBytes.size(),
                            "small.jpg", 16);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(decoded->pixels)[3], 255);
}

// A picture asked for as a square is its centred square, however it was asked for before: read
// whole first, it is read again as the square (the whole texture stays with whoever holds it).
// A texture stored by addTexture has no file and stays as it is.
TEST_F(TextureCacheTest, SquareOfAPictureIsItsMiddleEvenWhenItWasReadWholeBefore) {
    // 6 x 2, each column its own red level: the centred square is columns 2 and 3.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 6, 2, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    for (int y = 0; y < 2; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < 6; ++x) {
            const uint8_t colour[4] = {static_cast<uint8_t>(40 * x), 0, 0, 255};
            std::copy(colour, colour + 4, row + x * 4);
        }
    }
    const std::string path = folder.path() + "wide.png";
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);

    Texture* whole = cache()->getOrLoad(path);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->getPixelWidth(), 6);
    RefPtr<Texture> held(whole);
    Texture* square = cache()->getOrLoadSquare(path);
    ASSERT_NE(square, nullptr);
    EXPECT_NE(square, whole);
    EXPECT_EQ(square->getPixelWidth(), 2);
    EXPECT_EQ(square->getPixelHeight(), 2);
    const std::vector<uint8_t> pixels = readTexturePixels(square);
    ASSERT_EQ(pixels.size(), 16u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(pixels[k * 4], 40 * (2 + k % 2)) << k;
    EXPECT_EQ(held->getPixelWidth(), 6) << "the whole texture is left to its holder";
    // The name stays square: asked for plainly, or again, it is the same texture.
    EXPECT_EQ(cache()->getOrLoad(path), square);
    EXPECT_EQ(cache()->getOrLoadSquare(path), square);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("6 x 2 pixels, not square"), std::string::npos) << warnings[0];

    // Loaded ahead as a square (the cells' pictures), it is the same middle.
    const std::string copy = folder.path() + "wide-too.png";
    ASSERT_TRUE(std::filesystem::copy_file(path, copy));
    cache()->setShownSquare({copy});
    cache()->preload({copy});
    Texture* preloaded = cache()->findTexture(copy);
    ASSERT_NE(preloaded, nullptr);
    EXPECT_EQ(preloaded->getPixelWidth(), 2);
    EXPECT_EQ(readTexturePixels(preloaded), pixels);
    EXPECT_EQ(warnings.size(), 2u);

    Texture* made = testing_support::makeSolidTexture(4, 2, {1, 2, 3, 255});
    cache()->addTexture("made", made);
    EXPECT_EQ(cache()->getOrLoadSquare("made"), made);
    EXPECT_EQ(warnings.size(), 2u);
}

// Pictures loaded ahead, decoded side by side: each is cached as getOrLoad would make it (size,
// opacity), a picture whose data is damaged is logged once however often it is asked for, a
// missing one is left to getOrLoad to report, and the error stream the decoders borrow while
// they run is the process's own again afterwards.
TEST_F(TextureCacheTest, PreloadedPicturesAreCachedAndTheirFailuresLoggedOnce) {
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 4 + i, 3, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        SDL_FillRect(surface, nullptr,
                     SDL_MapRGBA(surface->format, 40, 80, 120, i == 0 ? 200 : 255));
        names.push_back(folder.path() + "picture" + std::to_string(i) + ".png");
        ASSERT_EQ(IMG_SavePNG(surface, names.back().c_str()), 0);
        SDL_FreeSurface(surface);
    }
    // The last one's pixel data damaged: its header still reads.
    std::string damaged = folder.read("picture7.png");
    const size_t data = damaged.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    for (size_t k = data + 4; k < data + 12 && k < damaged.size(); ++k) damaged[k] ^= 0x5a;
    folder.write("picture7.png", damaged);
    const std::string missing = folder.path() + "missing.png";
    names.push_back(missing);

    struct stat before {};
    ASSERT_EQ(fstat(STDERR_FILENO, &before), 0);
    cache()->preload(names);
    struct stat after {};
    ASSERT_EQ(fstat(STDERR_FILENO, &after), 0);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);

    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(names[static_cast<size_t>(i)]);
        Texture* texture = cache()->findTexture(names[static_cast<size_t>(i)]);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelWidth(), 4 + i);
        EXPECT_EQ(texture->isOpaque(), i != 0);
    }
    EXPECT_EQ(cache()->findTexture(names[7]), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("picture7.png"), std::string::npos) << warnings[0];

    warnings.clear();
    for (const std::string& name : names) cache()->getOrLoad(name);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("missing.png"), std::string::npos) << warnings[0];
}

// A picture refused while others are still being decoded beside it is said on the terminal, not
// taken into the decoders' own output (which the debug log gets).
TEST_F(TextureCacheTest, PictureRefusedWhileOthersDecodeIsSaidOnTheTerminal) {
    std::vector<std::string> names;
    // Large pictures of noise, slow to decode, and one small damaged one, quick to fail.
    uint32_t seed = 12345;
    for (int i = 0; i < 6; ++i) {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 512, 512, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface, nullptr);
        auto* bytes = static_cast<uint8_t*>(surface->pixels);
        for (int k = 0; k < 512 * 512 * 4; ++k) {
            seed = seed * 1664525u + 1013904223u;
            bytes[k] = static_cast<uint8_t>(k % 4 == 3 ? 255 : seed >> 24);
        }
        names.push_back(folder.path() + "noise" + std::to_string(i) + ".png");
        ASSERT_EQ(IMG_SavePNG(surface, names.back().c_str()), 0);
        SDL_FreeSurface(surface);
    }
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(small, nullptr);
    const std::string damagedPath = folder.path() + "damaged.png";
    ASSERT_EQ(IMG_SavePNG(small, damagedPath.c_str()), 0);
    SDL_FreeSurface(small);
    std::string damaged = folder.read("damaged.png");
    const size_t data = damaged.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    for (size_t k = data + 4; k < data + 12 && k < damaged.size(); ++k) damaged[k] ^= 0x5a;
    folder.write("damaged.png", damaged);
    names.insert(names.begin() + 1, damagedPath);

    // The terminal is a file for the moment.
    const std::string terminal = folder.path() + "terminal.txt";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(terminal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(file, 0);
    ASSERT_GE(dup2(file, STDERR_FILENO), 0);
    cache()->preload(names);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(file);

    ASSERT_EQ(warnings.size(), 1u);  // the control: the refusal was logged
    EXPECT_NE(folder.read("terminal.txt").find("W/texture: \"" + damagedPath + "\" cannot be"),
              std::string::npos)
        << folder.read("terminal.txt");
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(cache()->findTexture(names[i]) == nullptr, i == 1) << names[i];
}

// Pictures decoded ahead on a thread of their own: a good one is made into its texture without
// the file being read again; one the thread could not decode loads the ordinary way, with its one
// line; what a decoder printed there comes back as a debug line and never reaches the terminal.
TEST_F(TextureCacheTest, PicturesDecodedAheadAreUsedAndTheRestLoadAsUsual) {
    const std::string good = folder.path() + "good.png";
    SDL_Surface* surface = smallPicture();
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(IMG_SavePNG(surface, good.c_str()), 0);
    SDL_FreeSurface(surface);
    // The same picture with a text chunk whose check sum is wrong: libpng warns, and decodes.
    std::string warned = folder.read("good.png");
    warned.insert(33, std::string("\0\0\0\x0aNoteComment\0hi\1\2\3\4", 22).replace(4, 4, "tEXt"));
    const std::string warning = folder.write("warned.png", warned);
    const std::string bad = folder.write("bad.png", "not a picture");

    std::vector<std::string> decoderLines;
    const int handle = addLogHook([&](LogLevel, const std::string&, const std::string& text) {
        if (text.find("decoder said") != std::string::npos)
            decoderLines.push_back(text);
    });
    testing::internal::CaptureStderr();
    {
        PicturePreload preload({good, warning, bad, folder.path() + "missing.png"});
        preload.handTo(*cache());
    }
    const std::string terminal = testing::internal::GetCapturedStderr();
    removeLogHook(handle);
    EXPECT_EQ(terminal.find("libpng"), std::string::npos) << terminal;
    ASSERT_EQ(decoderLines.size(), 1u);
    EXPECT_NE(decoderLines[0].find("CRC error"), std::string::npos) << decoderLines[0];
    EXPECT_TRUE(warnings.empty());

    // The file is gone: only the picture decoded ahead can make the texture.
    folder.write("good.png", "");
    Texture* texture = cache()->getOrLoad(good);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelWidth(), 3);
    EXPECT_NE(cache()->getOrLoad(warning), nullptr);
    EXPECT_EQ(cache()->getOrLoad(bad), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("bad.png\" is not a PNG or JPEG"), std::string::npos) << warnings[0];
}

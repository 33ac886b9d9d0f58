// The picture importer: crops and scales any picture to the game's square, skips what it cannot
// use with one line each, writes a preview and the catalogue entry, and keeps every generated
// name inside the target folder.

#include "importer/PictureImporter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/Thumbnails.h"
#include "engine/io/Files.h"
#include "importer/Thumbnail.h"
#include "tests/support/TempDir.h"

using testing_support::TempDir;

namespace {

using Paint = std::function<SDL_Color(int x, int y)>;

// Writes a w x h picture painted by `paint` as PNG or JPEG.
void writePicture(const std::string& path, int w, int h, const Paint& paint, bool jpeg = false) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = paint(x, y);
            row[x * 3] = c.r;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.b;
        }
    }
    ASSERT_EQ(jpeg ? IMG_SaveJPG(s, path.c_str(), 95) : IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

// Red, green and blue thirds along x (or along y): the centred square is the green one.
Paint thirds(int length, bool alongX) {
    return [=](int x, int y) {
        const int third = (alongX ? x : y) * 3 / length;
        return third == 0 ? SDL_Color{255, 0, 0, 255}
                          : (third == 1 ? SDL_Color{0, 255, 0, 255} : SDL_Color{0, 0, 255, 255});
    };
}

struct Picture {
    int w = 0, h = 0;
    SDL_Color corner{}, centre{};
};
Picture readPicture(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return picture;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    auto at = [s](int x, int y) {
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
        return SDL_Color{p[0], p[1], p[2], 255};
    };
    picture = {s->w, s->h, at(2, 2), at(s->w / 2, s->h / 2)};
    SDL_FreeSurface(s);
    return picture;
}

// The names in a folder (hidden ones too), sorted.
std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool isGreen(SDL_Color c) {
    return c.g > 200 && c.r < 60 && c.b < 60;
}

class PictureImporterTest : public ::testing::Test {
protected:
    importer::ImportReport import(const std::string& name = "", int level = 0,
                                  const std::string& folder = "") {
        importer::ImportRequest request;
        request.sourceFolder = folder.empty() ? source.path() : folder;
        request.name = name;
        request.level = level;
        request.target = {target.path(), "player/", "player/package.json"};
        return importer::importPictures(request);
    }
    Json::Value catalogue() const {
        Json::Value root;
        Json::Reader().parse(target.read("player/package.json"), root);
        return root;
    }
    // Lines of the report that contain `text`.
    static int linesWith(const importer::ImportReport& report, const std::string& text) {
        int count = 0;
        for (const std::string& line : report.lines) count += line.find(text) != std::string::npos;
        return count;
    }

    TempDir source;
    TempDir target;
};

}  // namespace

// A wide and a tall picture become 640 x 640 centred squares; a tiny picture and a file that is
// no picture are skipped with one line each; the package lists the two in name order.
TEST_F(PictureImporterTest, CropsWideAndTallPicturesAndSkipsWhatItCannotUse) {
    writePicture(source.path() + "a-wide.png", 900, 300, thirds(900, true));
    writePicture(source.path() + "b-tall.jpg", 200, 600, thirds(600, false), true);
    writePicture(source.path() + "c-tiny.png", 20, 12, thirds(20, true));
    source.write("d-notes.jpg", "this is no picture");
    source.write(".hidden.png", "skipped without a word");

    const importer::ImportReport report = import("Holiday 2024", 1);
    ASSERT_TRUE(report.made);
    EXPECT_EQ(report.packageName, "Holiday 2024");
    EXPECT_EQ(report.folder, "holiday-2024");
    EXPECT_EQ(linesWith(report, "skipped c-tiny.png: too small (20 x 12"), 1);
    EXPECT_EQ(linesWith(report, "skipped d-notes.jpg: not a JPEG or PNG picture"), 1);
    EXPECT_EQ(linesWith(report, "skipped"), 2) << "one line per skipped file, none for hidden ones";
    EXPECT_EQ(linesWith(report, "made package \"Holiday 2024\" (medium) with 2 pictures"), 1);

    for (const char* name : {"player/holiday-2024/01.jpg", "player/holiday-2024/02.jpg"}) {
        SCOPED_TRACE(name);
        const Picture picture = readPicture(target.path() + name);
        EXPECT_EQ(picture.w, importer::kPictureSize);
        EXPECT_EQ(picture.h, importer::kPictureSize);
        EXPECT_TRUE(isGreen(picture.corner) && isGreen(picture.centre))
            << "only the centred square is kept";
    }
    EXPECT_EQ(readPicture(target.path() + "player/holiday-2024/preview.jpg").w,
              importer::kPreviewSize);

    const Json::Value root = catalogue();
    ASSERT_EQ(root["levels"].size(), 3u);
    EXPECT_EQ(root["levels"][0].size(), 0u);
    const Json::Value& package = root["levels"][1][0];
    EXPECT_EQ(package["name"].asString(), "Holiday 2024");
    EXPECT_EQ(package["preview"].asString(), "player/holiday-2024/preview.jpg");
    ASSERT_EQ(package["images"].size(), 2u);
    EXPECT_EQ(package["images"][0].asString(), "player/holiday-2024/01.jpg");
    EXPECT_EQ(package["images"][1].asString(), "player/holiday-2024/02.jpg");

    // Another folder imported under the same name gets a folder of its own and joins the same
    // catalogue.
    TempDir other;
    writePicture(other.path() + "x.png", 100, 100, thirds(100, true));
    const importer::ImportReport again = import("Holiday 2024", 1, other.path());
    ASSERT_TRUE(again.made);
    EXPECT_EQ(again.folder, "holiday-2024-2");
    EXPECT_EQ(catalogue()["levels"][1].size(), 2u);
}

TEST_F(PictureImporterTest, AFolderWithoutPicturesMakesNoPackage) {
    importer::ImportReport empty = import();
    EXPECT_FALSE(empty.made);
    EXPECT_EQ(linesWith(empty, "no package made: no JPEG or PNG picture"), 1);
    source.write("readme.txt", "words");
    importer::ImportReport words = import();
    EXPECT_FALSE(words.made);
    EXPECT_EQ(linesWith(words, "skipped readme.txt"), 1);
    EXPECT_FALSE(target.exists("player/package.json"));
    EXPECT_FALSE(target.exists("player/pictures")) << "nothing is written";

    importer::ImportRequest missing;
    missing.sourceFolder = source.path() + "nowhere";
    missing.target = {target.path(), "player/", "player/package.json"};
    EXPECT_EQ(linesWith(importer::importPictures(missing), "is not a folder"), 1);
}

// A catalogue that cannot be read is never overwritten, and nothing is made beside it.
TEST_F(PictureImporterTest, ADamagedCatalogueIsLeftAlone) {
    writePicture(source.path() + "a.png", 100, 100, thirds(100, true));
    target.write("player/package.json", "{\"levels\": [[");
    const importer::ImportReport report = import("Trip");
    EXPECT_FALSE(report.made);
    EXPECT_EQ(linesWith(report, "repair or remove it"), 1);
    EXPECT_EQ(target.read("player/package.json"), "{\"levels\": [[");
    EXPECT_FALSE(target.exists("player/trip"));
}

// Names from the player's files never reach outside the target: titles keep what the font can
// show, folder names only letters, digits and dashes.
TEST_F(PictureImporterTest, NamesFromThePlayersFilesStayInsideTheTarget) {
    struct Case {
        std::string text, title, folder;
    };
    for (const Case& c :
         {Case{"../../etc", "../../etc", "etc"},
          Case{"/absolute/path", "/absolute/path", "absolute-path"},
          Case{"", "My pictures", "my-pictures"},
          Case{"\xc3\x89t\xc3\xa9 \xe2\x98\x80 2024", "Ete 2024", "ete-2024"},
          Case{"..", "..", "pictures"}, Case{std::string("a\0b\x01\xff", 5), "ab", "ab"},
          Case{"A very long name that goes on and on", "A very long name that goes on and on",
               "a-very-long-name-that-goes-on-an"},
          Case{"Sunday walks along the river with grandmother and the dog",
               "Sunday walks along the river with grandmother", "sunday-walks-along-the-river-wit"},
          Case{std::string(60, 'x'), std::string(48, 'x'), std::string(32, 'x')}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(importer::packageTitle(c.text), c.title);
        EXPECT_EQ(importer::folderName(importer::packageTitle(c.text)), c.folder);
    }
    writePicture(source.path() + "a.png", 100, 100, thirds(100, true));
    const importer::ImportReport report = import("../../outside");
    ASSERT_TRUE(report.made);
    EXPECT_EQ(report.folder, "outside");
    EXPECT_TRUE(target.exists("player/outside/01.jpg"));
}

// A camera's JPEG stored on its side is turned upright by its EXIF orientation before the crop:
// stored red on the left and blue on the right, shown turned a quarter clockwise (orientation
// 6), the red half is on top.
TEST_F(PictureImporterTest, TurnsPhotosUprightByTheirOrientation) {
    const std::string plain = source.path() + "plain.jpg";
    writePicture(
        plain, 200, 100,
        [](int x, int) {
            return x < 100 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
        },
        true);
    std::string jpeg = source.read("plain.jpg");
    ASSERT_GT(jpeg.size(), 2u);
    // APP1 "Exif": a big-endian TIFF header and one directory entry, orientation = 6.
    const std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                             std::string("\x01\x12\0\x03\0\0\0\x01\0\x06\0\0", 12) +
                             std::string(4, '\0');
    const std::string exif = std::string("Exif\0\0", 6) + tiff;
    const size_t length = exif.size() + 2;
    const std::string segment = std::string("\xff\xe1", 2) + static_cast<char>(length >> 8) +
                                static_cast<char>(length & 0xff) + exif;
    source.write("turned.jpg", jpeg.substr(0, 2) + segment + jpeg.substr(2));

    const importer::ImportReport report = import("Turned");
    ASSERT_TRUE(report.made);
    ASSERT_EQ(report.pictures.size(), 2u);
    auto colourAt = [this](const std::string& name, int x, int y) {
        SDL_Surface* loaded = IMG_Load((target.path() + name).c_str());
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 3;
        const SDL_Color c{p[0], p[1], p[2], 255};
        SDL_FreeSurface(s);
        SDL_FreeSurface(loaded);
        return c;
    };
    auto isRed = [](SDL_Color c) { return c.r > 200 && c.b < 60; };
    auto isBlue = [](SDL_Color c) { return c.b > 200 && c.r < 60; };
    // plain.jpg (01): red left, blue right; turned.jpg (02): red top, blue bottom.
    EXPECT_TRUE(isRed(colourAt(report.pictures[0], 100, 320)));
    EXPECT_TRUE(isBlue(colourAt(report.pictures[0], 540, 320)));
    EXPECT_TRUE(isRed(colourAt(report.pictures[1], 320, 100)));
    EXPECT_TRUE(isBlue(colourAt(report.pictures[1], 320, 540)));
}

namespace {

// The bytes of a picture file of busy colours (so that a JPEG of it is tens of kilobytes).
std::string pictureBytes(TempDir& dir, const std::string& name, bool jpeg) {
    const Paint busy = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 31 + y * 17), static_cast<Uint8>(x * x + y),
                         static_cast<Uint8>(x ^ y), 255};
    };
    writePicture(dir.path() + name, 300, 200, busy, jpeg);
    return dir.read(name);
}

// What the process writes to its standard error while `work` runs.
std::string standardErrorOf(const std::function<void()>& work, TempDir& dir) {
    fflush(stderr);
    const int saved = dup(2);
    const std::string path = dir.path() + "stderr.txt";
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 2);
    close(file);
    work();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return dir.read("stderr.txt");
}

}  // namespace

// Pictures whose decoder could not read them to the end are refused, each with one line of ours
// and nothing from the decoder: JPEGs cut at several points, one that only lacks its end marker,
// PNGs cut short or with a damaged chunk. The whole picture beside them is imported.
TEST_F(PictureImporterTest, PicturesCutShortAreRefusedWithOneLineEach) {
    TempDir scratch;
    const std::string jpeg = pictureBytes(scratch, "whole.jpg", true);
    const std::string png = pictureBytes(scratch, "whole.png", false);
    ASSERT_GT(jpeg.size(), 20000u);
    std::string damagedPng = png;
    damagedPng[png.size() / 2] = static_cast<char>(damagedPng[png.size() / 2] ^ 0x55);
    struct Cut {
        const char* file;
        std::string bytes;
        const char* why;
    };
    const Cut cuts[] = {
        {"cut-3000.jpg", jpeg.substr(0, 3000), "it ends before its end marker"},
        {"cut-half.jpg", jpeg.substr(0, jpeg.size() / 2), "it ends before its end marker"},
        {"cut-end.jpg", jpeg.substr(0, jpeg.size() - 2), "it ends before its end marker"},
        {"cut-header.jpg", jpeg.substr(0, 120), "it ends in the middle of a header"},
        {"cut-half.png", png.substr(0, png.size() / 2), "it ends in the middle of a chunk"},
        {"cut-end.png", png.substr(0, png.size() - 12), "it ends before its end chunk"},
        {"damaged.png", damagedPng, "a chunk of it is damaged"},
    };
    for (const Cut& cut : cuts) source.write(cut.file, cut.bytes);
    source.write("whole.jpg", jpeg);

    importer::ImportReport report;
    const std::string decoderSaid = standardErrorOf([&] { report = import("Cuts"); }, scratch);
    EXPECT_EQ(decoderSaid, "");
    ASSERT_TRUE(report.made);
    EXPECT_EQ(report.pictures.size(), 1u);
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.file);
        EXPECT_EQ(linesWith(report, std::string("skipped ") + cut.file +
                                        ": not a whole picture: " + cut.why),
                  1);
    }
    EXPECT_EQ(linesWith(report, "skipped"), static_cast<int>(std::size(cuts)));
    EXPECT_EQ(importer::findTruncation(std::vector<uint8_t>(jpeg.begin(), jpeg.end())), "");
    EXPECT_EQ(importer::findTruncation(std::vector<uint8_t>(png.begin(), png.end())), "");
}

// Importing a folder again updates its package: the same folder and name, the pictures the folder
// holds now, one entry in the catalogue, nothing left beside it; a long name is kept whole.
TEST_F(PictureImporterTest, ImportingAFolderAgainUpdatesItsPackage) {
    const std::string name = "Summer at the lake with all the cousins!";
    ASSERT_EQ(name.size(), 40u);
    writePicture(source.path() + "a.png", 100, 100, thirds(100, true));
    writePicture(source.path() + "b.png", 100, 100, thirds(100, true));
    const importer::ImportReport first = import(name);
    ASSERT_TRUE(first.made);
    EXPECT_EQ(first.packageName, name);
    EXPECT_EQ(first.pictures.size(), 2u);

    ASSERT_EQ(::unlink((source.path() + "b.png").c_str()), 0);
    writePicture(source.path() + "c.png", 100, 100, thirds(100, true));
    writePicture(source.path() + "d.png", 100, 100, thirds(100, true));
    const importer::ImportReport second = import();
    ASSERT_TRUE(second.made);
    EXPECT_EQ(linesWith(second, "updated package \"" + name + "\" (easy) with 3 pictures"), 1);
    EXPECT_EQ(second.folder, first.folder);
    EXPECT_EQ(second.packageName, name);

    const Json::Value levels = catalogue()["levels"];
    ASSERT_EQ(levels[0].size(), 1u);
    EXPECT_EQ(levels[0][0]["name"].asString(), name);
    EXPECT_EQ(levels[0][0]["images"].size(), 3u);
    EXPECT_TRUE(target.exists("player/" + first.folder + "/03.jpg"));
    EXPECT_EQ(readPicture(target.path() + "player/" + first.folder + "/03.jpg").w,
              importer::kPictureSize);
    // No second package folder and nothing an import leaves while it works.
    for (const std::string& entry : listFolder(target.path() + "player")) {
        EXPECT_EQ(entry.rfind(".import-", 0), std::string::npos) << entry;
        EXPECT_EQ(entry.rfind(first.folder + "-", 0), std::string::npos) << entry;
    }
    EXPECT_TRUE(target.exists("player/" + first.folder + "/01.jpg"));

    // Again at another level: the package moves there.
    ASSERT_TRUE(import("", 2).made);
    EXPECT_EQ(catalogue()["levels"][0].size(), 0u);
    EXPECT_EQ(catalogue()["levels"][2].size(), 1u);
}

// A copy is of the picture's centred square, is never enlarged, and a file that is no picture
// gives none.
TEST_F(PictureImporterTest, SmallCopiesAreOfTheCentredSquareAndRefuseWhatIsNoPicture) {
    struct Case {
        int w, h;
        int expectedSide;
    };
    for (const Case& c :
         {Case{960, 320, 320}, Case{300, 900, 300}, Case{200, 100, 100}, Case{500, 500, 320}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // Thirds along the longer side: in a picture three times as long as it is wide, the
        // centred square is the green third.
        writePicture(source.path() + "p.png", c.w, c.h, thirds(std::max(c.w, c.h), c.w >= c.h));
        std::string why;
        ASSERT_TRUE(importer::writeThumbnail(source.path() + "p.png",
                                             target.path() + "deep/folder/p.jpg", why))
            << why;
        const Picture picture = readPicture(target.path() + "deep/folder/p.jpg");
        EXPECT_EQ(picture.w, c.expectedSide);
        EXPECT_EQ(picture.h, c.expectedSide);
        if (std::max(c.w, c.h) == 3 * std::min(c.w, c.h)) {
            EXPECT_TRUE(isGreen(picture.corner) && isGreen(picture.centre))
                << "only the centred square is kept";
        }
    }
    source.write("no.png", "this is no picture");
    std::string why;
    EXPECT_FALSE(importer::writeThumbnail(source.path() + "no.png", target.path() + "no.jpg", why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(target.exists("no.jpg"));
}

// A cell shows the small copy when it is there and not older than its picture; otherwise, and for
// names that have no copy, the picture itself.
TEST_F(PictureImporterTest, CellsShowTheSmallCopyOnlyWhenItIsThereAndCurrent) {
    engine::Files* files = engine::Files::getInstance();
    const std::string oldRoot = files->getContentRoot();
    files->setContentRoot(target.path());
    const std::string picture = "player/cells/01.jpg";
    const std::string small = thumbnailName(picture);
    EXPECT_EQ(small, "player/~thumbnails/cells/01.jpg");
    ASSERT_TRUE(engine::Files::createDirectories(target.path() + "player/cells"));
    writePicture(target.path() + picture, 400, 400, thirds(400, true), true);
    EXPECT_EQ(cellPicture(picture), picture) << "no copy yet";
    std::string why;
    ASSERT_TRUE(importer::writeThumbnail(target.path() + picture, target.path() + small, why))
        << why;
    EXPECT_EQ(cellPicture(picture), small);

    // The picture changed well after its copy was made: the copy is stale.
    const std::string picturePath = target.path() + picture;
    struct timespec later[2];
    clock_gettime(CLOCK_REALTIME, &later[0]);
    later[0].tv_sec += 60;
    later[1] = later[0];
    ASSERT_EQ(utimensat(AT_FDCWD, picturePath.c_str(), later, 0), 0);
    EXPECT_EQ(cellPicture(picture), picture);

    ASSERT_EQ(std::remove((target.path() + small).c_str()), 0);
    EXPECT_EQ(cellPicture(picture), picture);
    EXPECT_EQ(cellPicture("/abs/olute.jpg"), "/abs/olute.jpg");
    EXPECT_EQ(thumbnailName("loose.jpg"), "");
    EXPECT_EQ(thumbnailName("/abs/olute.jpg"), "");
    files->setContentRoot(oldRoot);
}

// Every imported picture gets its small copy for the browsing screens' cells: at most
// kThumbnailSize a side, the same picture scaled down (the thirds keep their colours).
TEST_F(PictureImporterTest, ImportWritesASmallCopyOfEveryPicture) {
    writePicture(source.path() + "a.png", 900, 300, thirds(900, true));
    const importer::ImportReport report = import("Small");
    ASSERT_TRUE(report.made);
    ASSERT_EQ(report.pictures.size(), 1u);
    const std::string small = thumbnailName(report.pictures[0]);
    EXPECT_EQ(small, "player/~thumbnails/small/01.jpg");
    const Picture picture = readPicture(target.path() + small);
    EXPECT_EQ(picture.w, kThumbnailSize);
    EXPECT_EQ(picture.h, kThumbnailSize);
    EXPECT_TRUE(isGreen(picture.corner) && isGreen(picture.centre));
    EXPECT_EQ(linesWith(report, "no small copy"), 0);
}

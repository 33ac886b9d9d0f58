#include "importer/PictureImporter.h"

#include <SDL.h>
#include <SDL_image.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <sstream>

#include "data/JsonText.h"
#include "data/PlayerPackages.h"
#include "data/RecordsLock.h"
#include "data/Thumbnails.h"
#include "engine/base/DecoderOutput.h"
#include "engine/io/Files.h"
#include "importer/Thumbnail.h"

namespace importer {
namespace {

constexpr long kLargestFileBytes = 64L * 1024 * 1024;
// The longest title kept: longer ones are cut at the last word that fits. The package list and
// the package screen shrink a long title to the width they have.
constexpr size_t kLongestTitle = 48;
constexpr size_t kLongestFolderName = 32;
constexpr int kDifficulties = 3;
// Hidden folders an import writes its pictures into before they take the package's name.
constexpr const char* kStagingPrefix = ".import-";

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

enum class Format { Jpeg, Png };

struct Header {
    Format format;
    long long width = 0;
    long long height = 0;
    int orientation = 1;  // EXIF orientation of a JPEG: 1 upright, 3 upside down, 6 and 8 turned
};

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "not a file";
        return std::nullopt;
    }
    if (info.st_size > kLargestFileBytes) {
        why = "larger than 64 MB";
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> data = engine::Files::getInstance()->readBytes(path);
    if (!data)
        why = "cannot be read";
    return data;
}

uint32_t bigEndian(const uint8_t* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

// The orientation tag (0x0112) of an EXIF block ("Exif\0\0" and a TIFF header), or 1.
int exifOrientation(const uint8_t* p, size_t size) {
    if (size < 14 || std::string(reinterpret_cast<const char*>(p), 4) != "Exif")
        return 1;
    const uint8_t* tiff = p + 6;
    const size_t tiffSize = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    auto read = [&](size_t at, int bytes) -> uint32_t {
        if (at + static_cast<size_t>(bytes) > tiffSize)
            return 0;
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            const uint8_t byte = tiff[at + (little ? bytes - 1 - i : i)];
            value = (value << 8) | byte;
        }
        return value;
    };
    const uint32_t directory = read(4, 4);
    const uint32_t entries = read(directory, 2);
    for (uint32_t i = 0; i < entries && i < 512; ++i) {
        const size_t entry = directory + 2 + i * 12;
        if (read(entry, 2) == 0x0112) {
            const uint32_t value = read(entry + 8, 2);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// The format and size of a picture from its first bytes, without decoding it.
std::optional<Header> readHeader(const std::vector<uint8_t>& data) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() >= 24 && std::equal(kPngSignature, kPngSignature + 8, data.begin()) &&
        std::string(data.begin() + 12, data.begin() + 16) == "IHDR") {
        return Header{Format::Png, bigEndian(&data[16], 4), bigEndian(&data[20], 4), 1};
    }
    if (data.size() < 4 || data[0] != 0xff || data[1] != 0xd8)
        return std::nullopt;
    // JPEG: walk the marker segments up to the frame header, noting the EXIF orientation.
    Header header{Format::Jpeg};
    size_t at = 2;
    while (at + 4 <= data.size()) {
        if (data[at] != 0xff)
            return std::nullopt;
        const uint8_t marker = data[at + 1];
        if (marker == 0xff) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        const size_t length = bigEndian(&data[at + 2], 2);
        if (length < 2 || at + 2 + length > data.size())
            return std::nullopt;
        const uint8_t* segment = &data[at + 4];
        if (marker == 0xe1)
            header.orientation = exifOrientation(segment, length - 2);
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 7)
                return std::nullopt;
            header.height = bigEndian(segment + 1, 2);
            header.width = bigEndian(segment + 3, 2);
            return header;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// The CRC-32 of PNG chunks (ISO 3309, reflected, polynomial 0xedb88320).
uint32_t pngCrc(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> made{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

std::string pngTruncation(const std::vector<uint8_t>& data) {
    size_t at = 8;
    while (at + 12 <= data.size()) {
        const size_t length = bigEndian(&data[at], 4);
        if (length > data.size() - at - 12)
            return "it ends in the middle of a chunk (cut short?)";
        const uint32_t stored = bigEndian(&data[at + 8 + length], 4);
        if (pngCrc(&data[at + 4], length + 4) != stored)
            return "a chunk of it is damaged (its checksum does not match)";
        if (std::string(data.begin() + static_cast<long>(at) + 4,
                        data.begin() + static_cast<long>(at) + 8) == "IEND")
            return "";
        at += 12 + length;
    }
    return "it ends before its end chunk (cut short?)";
}

std::string jpegTruncation(const std::vector<uint8_t>& data) {
    // The marker segments up to the first scan are walked by their lengths (so that the end
    // marker of an EXIF thumbnail does not count); from there on an end marker is the only 0xff
    // 0xd9 pair, as the coded data stuffs every 0xff it holds.
    size_t at = 2;
    while (at + 4 <= data.size()) {
        if (data[at] != 0xff)
            return "its markers are damaged";
        const uint8_t marker = data[at + 1];
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0xd9)
            return "it ends before its picture data";
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        const size_t length = bigEndian(&data[at + 2], 2);
        if (length < 2 || at + 2 + length > data.size())
            return "it ends in the middle of a header (cut short?)";
        at += 2 + length;
        if (marker == 0xda)
            break;
    }
    for (size_t i = at; i + 1 < data.size(); ++i) {
        if (data[i] == 0xff && data[i + 1] == 0xd9)
            return "";
    }
    return "it ends before its end marker (cut short?)";
}

// A copy of `source` (RGB24) turned upright by its EXIF orientation.
SurfacePtr upright(SurfacePtr source, int orientation) {
    if (orientation == 1)
        return source;
    const int w = source->w, h = source->h;
    const bool turned = orientation >= 5;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, turned ? h : w, turned ? w : h, 24,
                                                  SDL_PIXELFORMAT_RGB24));
    if (!out)
        return source;
    for (int y = 0; y < out->h; ++y) {
        for (int x = 0; x < out->w; ++x) {
            // Where output pixel (x, y) comes from in the stored picture: orientations 5 to 8
            // swap the axes, and each one may mirror either axis.
            static const bool kFlipX[9] = {false, false, true, true, false,
                                           false, false, true, true};
            static const bool kFlipY[9] = {false, false, false, true, true,
                                           false, true,  true,  false};
            const int u = turned ? y : x, v = turned ? x : y;
            const int sx = kFlipX[orientation] ? w - 1 - u : u;
            const int sy = kFlipY[orientation] ? h - 1 - v : v;
            const auto* from =
                static_cast<const uint8_t*>(source->pixels) + sy * source->pitch + sx * 3;
            auto* to = static_cast<uint8_t*>(out->pixels) + y * out->pitch + x * 3;
            std::copy(from, from + 3, to);
        }
    }
    return out;
}

// The weights by which `size` output samples cover `count` input samples starting at `first`:
// box averaging when shrinking, linear interpolation when enlarging.
struct Tap {
    int index;
    float weight;
};
std::vector<std::vector<Tap>> resampleTaps(int first, int count, int size) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(size));
    const float step = static_cast<float>(count) / static_cast<float>(size);
    for (int i = 0; i < size; ++i) {
        std::vector<Tap>& row = taps[static_cast<size_t>(i)];
        if (step >= 1.0f) {
            const float start = i * step, end = start + step;
            for (int k = static_cast<int>(std::floor(start)); k < static_cast<int>(std::ceil(end));
                 ++k) {
                const float cover =
                    std::min(end, k + 1.0f) - std::max(start, static_cast<float>(k));
                if (cover > 0)
                    row.push_back({first + std::min(k, count - 1), cover / step});
            }
        } else {
            const float centre = std::clamp((i + 0.5f) * step - 0.5f, 0.0f, count - 1.0f);
            const int k = static_cast<int>(std::floor(centre));
            const float t = centre - k;
            row.push_back({first + k, 1 - t});
            row.push_back({first + std::min(k + 1, count - 1), t});
        }
    }
    return taps;
}

// The centred square of `source` (RGB24) scaled to `size` x `size`.
SurfacePtr squareCrop(const SDL_Surface* source, int size) {
    const int side = std::min(source->w, source->h);
    const int x0 = (source->w - side) / 2, y0 = (source->h - side) / 2;
    const auto columns = resampleTaps(x0, side, size);
    const auto rows = resampleTaps(y0, side, size);
    // Columns first into a float buffer of `side` rows, then rows.
    std::vector<float> across(static_cast<size_t>(side) * size * 3);
    for (int y = 0; y < side; ++y) {
        const auto* line = static_cast<const uint8_t*>(source->pixels) + (y0 + y) * source->pitch;
        for (int x = 0; x < size; ++x) {
            float sum[3] = {0, 0, 0};
            for (const Tap& tap : columns[static_cast<size_t>(x)]) {
                for (int c = 0; c < 3; ++c) sum[c] += line[tap.index * 3 + c] * tap.weight;
            }
            for (int c = 0; c < 3; ++c)
                across[(static_cast<size_t>(y) * size + x) * 3 + c] = sum[c];
        }
    }
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, size, size, 24, SDL_PIXELFORMAT_RGB24));
    if (!out)
        return nullptr;
    for (int y = 0; y < size; ++y) {
        auto* line = static_cast<uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < size; ++x) {
            float sum[3] = {0, 0, 0};
            for (const Tap& tap : rows[static_cast<size_t>(y)]) {
                const size_t at = (static_cast<size_t>(tap.index - y0) * size + x) * 3;
                for (int c = 0; c < 3; ++c) sum[c] += across[at + c] * tap.weight;
            }
            for (int c = 0; c < 3; ++c) {
                line[x * 3 + c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
            }
        }
    }
    return out;
}

// Decodes one picture file as RGB24, upright; nothing (and why) when it cannot be used.
SurfacePtr loadPicture(const std::string& path, std::string& why) {
    std::optional<std::vector<uint8_t>> data = readFile(path, why);
    if (!data)
        return nullptr;
    std::optional<Header> header = readHeader(*data);
    if (!header) {
        // A JPEG or PNG cut inside its headers has no size to read.
        const std::string cut = findTruncation(*data);
        why = cut.empty() ? "not a JPEG or PNG picture" : "not a whole picture: " + cut;
        return nullptr;
    }
    if (header->width < kSmallestSide || header->height < kSmallestSide) {
        why = "too small (" + std::to_string(header->width) + " x " +
              std::to_string(header->height) + "; at least " + std::to_string(kSmallestSide) +
              " pixels a side)";
        return nullptr;
    }
    if (header->width * header->height > kLargestPixelCount) {
        why = "too large (" + std::to_string(header->width) + " x " +
              std::to_string(header->height) + ")";
        return nullptr;
    }
    if (std::string cut = findTruncation(*data); !cut.empty()) {
        why = "not a whole picture: " + cut;
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    SurfacePtr decoded;
    {
        // The decoder's own warnings go to the debug log, not beside the import's lines.
        engine::DecoderOutput quiet("import");
        decoded.reset(
            source ? IMG_LoadTyped_RW(source, 1, header->format == Format::Png ? "PNG" : "JPG")
                   : nullptr);
    }
    if (!decoded) {
        why = std::string("cannot be decoded (") + IMG_GetError() + ")";
        return nullptr;
    }
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb) {
        why = std::string("cannot be converted (") + SDL_GetError() + ")";
        return nullptr;
    }
    return upright(std::move(rgb), header->format == Format::Jpeg ? header->orientation : 1);
}

bool saveJpeg(SDL_Surface* picture, const std::string& path) {
    return IMG_SaveJPG(picture, path.c_str(), kJpegQuality) == 0;
}

// The regular, visible files of a folder in byte order of their names.
std::vector<std::string> listFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;  // hidden files and the folder links are no pictures of the player's
        struct stat info {};
        if (::stat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::string lastPathPart(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void removeFolder(const std::string& folder, const std::vector<std::string>& files) {
    for (const std::string& file : files) ::unlink((folder + file).c_str());
    ::rmdir(folder.c_str());
}

// The catalogue below the target, or an empty one when there is none yet; nothing when the
// file exists but cannot be used (then it is left alone).
std::optional<Json::Value> readCatalogue(const std::string& path, std::string& why) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return Json::Value(Json::objectValue);
    std::optional<std::string> text = engine::Files::getInstance()->readText(path);
    if (!text) {
        why = "cannot be read";
        return std::nullopt;
    }
    std::optional<Json::Value> root = parseJsonText(*text, why);
    if (!root)
        return std::nullopt;
    if (!root->isObject() || (root->isMember("levels") && !(*root)["levels"].isArray())) {
        why = "not a catalogue";
        return std::nullopt;
    }
    return root;
}

// The member of a package entry that names the folder it was imported from.
constexpr const char* kSourceKey = "source";

// `folder` as an absolute path without links, so that one folder is known however it was named;
// as given when it cannot be resolved.
std::string absoluteFolder(const std::string& folder) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : folder;
}

// A package of the catalogue imported from the same folder before.
struct EarlierImport {
    int level = 0;
    Json::ArrayIndex index = 0;
    std::string name;
    std::string folder;  // below the target's prefix
};

std::optional<EarlierImport> findEarlierImport(const Json::Value& catalogue,
                                               const ImportTarget& target,
                                               const std::string& sourceKey) {
    const Json::Value& levels = catalogue["levels"];
    for (Json::ArrayIndex l = 0; levels.isArray() && l < levels.size(); ++l) {
        const Json::Value& level = levels[l];
        for (Json::ArrayIndex i = 0; level.isArray() && i < level.size(); ++i) {
            const Json::Value& package = level[i];
            if (!package.isObject() || !package[kSourceKey].isString() ||
                package[kSourceKey].asString() != sourceKey || !package["images"].isArray() ||
                package["images"].empty() || !package["images"][0].isString())
                continue;
            // Its folder, from its first picture's name; one of ours, or it is left alone.
            const std::string picture = package["images"][0].asString();
            if (picture.compare(0, target.namePrefix.size(), target.namePrefix) != 0)
                continue;
            const std::string rest = picture.substr(target.namePrefix.size());
            const std::string folder = rest.substr(0, rest.find('/'));
            if (folder.empty() || folderName(folder) != folder)
                continue;
            EarlierImport found;
            found.level = static_cast<int>(l);
            found.index = i;
            found.name = package["name"].isString() ? package["name"].asString() : folder;
            found.folder = folder;
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::string findTruncation(const std::vector<uint8_t>& data) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (data.size() >= 8 && std::equal(kPngSignature, kPngSignature + 8, data.begin()))
        return pngTruncation(data);
    if (data.size() >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff)
        return jpegTruncation(data);
    return "";
}

// Latin letters with accents (U+00C0 to U+00FF) as their plain letters; '\0' for the signs.
constexpr const char kLatinLetters[] =
    "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYTsaaaaaaaceeeeiiiidnooooo\0ouuuuyty";

std::string packageTitle(const std::string& text) {
    std::string title;
    bool full = false;     // something was left out for the length
    bool midWord = false;  // and the cut fell inside a word
    auto append = [&](char c) {
        if (c == ' ' && (title.empty() || title.back() == ' '))
            return;
        if (title.size() < kLongestTitle) {
            title += c;
        } else if (!full) {
            full = true;
            midWord = c != ' ' && title.back() != ' ';
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte <= 0x7e) {
            append(static_cast<char>(byte));
        } else if ((byte == 0xc3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xc0) == 0x80) {
            const unsigned code = 0xc0u + (static_cast<unsigned char>(text[++i]) & 0x3fu);
            if (char letter = kLatinLetters[code - 0xc0u])
                append(letter);
        } else if (byte == '\t' || byte == '\n') {
            append(' ');
        }
        // Anything else (control bytes, other scripts, broken UTF-8) has no glyph: left out.
    }
    if (midWord) {
        // Cut at a word's end rather than in the middle of one, when a word ends in it.
        const size_t lastSpace = title.rfind(' ');
        if (lastSpace != std::string::npos && lastSpace > 0)
            title.erase(lastSpace);
    }
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title.empty() ? "My pictures" : title;
}

std::string folderName(const std::string& text) {
    std::string name;
    for (char c : text) {
        if (name.size() >= kLongestFolderName)
            break;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            name += c;
        } else if (c >= 'A' && c <= 'Z') {
            name += static_cast<char>(c - 'A' + 'a');
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name.empty() ? "pictures" : name;
}

ImportReport importPictures(const ImportRequest& request) {
    ImportReport report;
    const ImportTarget& target = request.target;
    if (request.level < 0 || request.level >= kDifficulties) {
        report.lines.push_back("no package made: the difficulty must be 0, 1 or 2");
        return report;
    }
    if (!isFolder(request.sourceFolder)) {
        report.lines.push_back("no package made: \"" + request.sourceFolder +
                               "\" is not a folder that can be read");
        return report;
    }

    // One writer at a time in a records folder: a second import waits for this one, and a
    // running game (which reads the catalogue only at its start) keeps imports out.
    RecordsLock lock;
    if (target.namePrefix == kPlayerPrefix) {
        std::string busy;
        lock = RecordsLock::take(target.root, RecordsLock::Holder::Import, busy);
        if (!lock.held()) {
            report.lines.push_back("no package made: " + busy +
                                   (lock.heldElsewhere() ? "; close it and import again" : ""));
            return report;
        }
    }
    for (const std::string& line : removeInterruptedImports(target)) report.lines.push_back(line);

    // Check the catalogue first: a damaged one is never overwritten.
    const std::string cataloguePath = target.root + target.catalogueName;
    std::string why;
    std::optional<Json::Value> catalogue = readCatalogue(cataloguePath, why);
    if (!catalogue) {
        report.lines.push_back("no package made: the catalogue " + cataloguePath + " " + why +
                               "; repair or remove it");
        return report;
    }

    // A folder imported before is updated: its package keeps its folder (and so its records) and,
    // unless a new name is given, its name.
    const std::string sourceKey = absoluteFolder(request.sourceFolder);
    const std::optional<EarlierImport> earlier = findEarlierImport(*catalogue, target, sourceKey);
    report.packageName =
        packageTitle(request.name.empty() ? lastPathPart(request.sourceFolder) : request.name);
    if (earlier) {
        report.folder = earlier->folder;
        if (request.name.empty())
            report.packageName = earlier->name;
    } else {
        const std::string base = folderName(report.packageName);
        report.folder = base;
        for (int suffix = 2; isFolder(target.root + target.namePrefix + report.folder); ++suffix) {
            report.folder = base + "-" + std::to_string(suffix);
        }
    }
    const std::string relative = target.namePrefix + report.folder + "/";
    const std::string folder = target.root + relative;
    // The pictures are written into a hidden folder of their own, each one synced, and the
    // folder takes its name only when all of them are on disk; the catalogue entry comes last.
    // A power cut or kill at any point leaves either the whole package or no entry for it, and
    // whatever an interrupted import left is removed by the next start or import.
    const std::string staging = target.root + target.namePrefix + kStagingPrefix + report.folder +
                                "-" + std::to_string(::getpid()) + "/";

    std::vector<std::string> written;
    SurfacePtr first;
    const std::vector<std::string> files = listFiles(request.sourceFolder);
    for (const std::string& file : files) {
        if (static_cast<int>(report.pictures.size()) >= kMostPictures) {
            report.lines.push_back("left out the pictures after the first " +
                                   std::to_string(kMostPictures));
            break;
        }
        SurfacePtr picture = loadPicture(request.sourceFolder + "/" + file, why);
        if (!picture) {
            report.lines.push_back("skipped " + file + ": " + why);
            continue;
        }
        SurfacePtr square = squareCrop(picture.get(), kPictureSize);
        if (!square) {
            report.lines.push_back("skipped " + file + ": out of memory");
            continue;
        }
        if (written.empty() && !engine::Files::createDirectories(staging)) {
            report.lines.push_back("no package made: cannot create " + staging);
            return report;
        }
        char number[16];
        std::snprintf(number, sizeof number, "%02d.jpg", static_cast<int>(written.size()) + 1);
        if (!saveJpeg(square.get(), staging + number) ||
            !engine::Files::syncFile(staging + number)) {
            report.lines.push_back("no package made: cannot write " + folder + number + " (" +
                                   std::strerror(errno) + ")");
            removeFolder(staging, written);
            return report;
        }
        written.push_back(number);
        report.pictures.push_back(relative + number);
        // The cells of the browsing screens show a small copy; without one they show the picture.
        const std::string small = thumbnailName(relative + number);
        if (!small.empty() && !writeThumbnail(staging + number, target.root + small, why))
            report.lines.push_back("no small copy of " + file + ": " + why);
        if (!first)
            first = std::move(square);
    }
    if (written.empty()) {
        report.lines.push_back("no package made: no JPEG or PNG picture in \"" +
                               request.sourceFolder + "\"");
        return report;
    }

    std::string preview = report.pictures.front();
    if (SurfacePtr small = squareCrop(first.get(), kPreviewSize);
        small && saveJpeg(small.get(), staging + "preview.jpg") &&
        engine::Files::syncFile(staging + "preview.jpg")) {
        written.push_back("preview.jpg");
        preview = relative + "preview.jpg";
    }
    // An update first moves the pictures it replaces aside, under a hidden name that the clean-up
    // of cut-short imports removes should it stop there.
    const std::string replaced = target.root + target.namePrefix + kStagingPrefix + "replaced-" +
                                 report.folder + "-" + std::to_string(::getpid()) + "/";
    const bool replacing = earlier && isFolder(folder);
    if (!engine::Files::syncFolder(staging) ||
        (replacing && ::rename(folder.c_str(), replaced.c_str()) != 0) ||
        ::rename(staging.c_str(), folder.c_str()) != 0 ||
        !engine::Files::syncFolder(target.root + target.namePrefix)) {
        report.lines.push_back("no package made: cannot put the pictures in place in " + folder +
                               " (" + std::strerror(errno) + ")");
        if (replacing && isFolder(replaced) && !isFolder(folder))
            (void)::rename(replaced.c_str(), folder.c_str());
        removeFolder(isFolder(staging) ? staging : folder, written);
        return report;
    }

    Json::Value package(Json::objectValue);
    package["name"] = report.packageName;
    package["preview"] = preview;
    Json::Value& images = package["images"] = Json::Value(Json::arrayValue);
    for (const std::string& picture : report.pictures) images.append(picture);
    package[kSourceKey] = sourceKey;
    Json::Value& levels = (*catalogue)["levels"];
    if (!levels.isArray())
        levels = Json::Value(Json::arrayValue);
    while (levels.size() < static_cast<Json::ArrayIndex>(kDifficulties))
        levels.append(Json::Value(Json::arrayValue));
    Json::Value& level = levels[static_cast<Json::ArrayIndex>(request.level)];
    if (!level.isArray())
        level = Json::Value(Json::arrayValue);
    if (earlier && earlier->level == request.level) {
        level[earlier->index] = package;  // in its place among the level's packages
    } else {
        if (earlier) {
            Json::Value removed;
            levels[static_cast<Json::ArrayIndex>(earlier->level)].removeIndex(earlier->index,
                                                                              &removed);
        }
        level.append(package);
    }

    std::ostringstream text;
    Json::StyledStreamWriter("\t").write(text, *catalogue);
    const size_t slash = cataloguePath.rfind('/');
    if (!engine::Files::createDirectories(cataloguePath.substr(0, slash)) ||
        !engine::Files::writeFileAtomically(cataloguePath, text.str())) {
        report.lines.push_back("no package made: cannot write the catalogue " + cataloguePath);
        removeFolder(folder, written);
        if (replacing)
            (void)::rename(replaced.c_str(), folder.c_str());
        return report;
    }
    if (replacing)
        removeFolder(replaced, listFiles(replaced));
    report.made = true;
    static const char* const kLevelNames[kDifficulties] = {"easy", "medium", "insane"};
    report.lines.push_back(std::string(earlier ? "updated" : "made") + " package \"" +
                           report.packageName + "\" (" + kLevelNames[request.level] + ") with " +
                           std::to_string(report.pictures.size()) + " picture" +
                           (report.pictures.size() == 1 ? "" : "s") + " in " + folder);
    return report;
}

std::vector<std::string> removeInterruptedImports(const ImportTarget& target) {
    std::vector<std::string> lines;
    const std::string packages = target.root + target.namePrefix;
    DIR* dir = ::opendir(packages.c_str());
    if (!dir)
        return lines;
    std::vector<std::string> folders;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && isFolder(packages + name))
            folders.push_back(name);
    }
    ::closedir(dir);

    // Folders the catalogue names; nothing is taken for an orphan when it cannot be read.
    std::string why;
    std::optional<Json::Value> catalogue = readCatalogue(target.root + target.catalogueName, why);
    std::set<std::string> named;
    if (catalogue) {
        for (const Json::Value& level : (*catalogue)["levels"]) {
            for (const Json::Value& package : level.isArray() ? level : Json::Value()) {
                for (const Json::Value& image :
                     package.isObject() ? package["images"] : Json::Value()) {
                    if (!image.isString())
                        continue;
                    const std::string picture = image.asString();
                    if (picture.compare(0, target.namePrefix.size(), target.namePrefix) != 0)
                        continue;
                    const std::string rest = picture.substr(target.namePrefix.size());
                    named.insert(rest.substr(0, rest.find('/')));
                }
            }
        }
    }
    for (const std::string& name : folders) {
        const bool staging = name.compare(0, std::strlen(kStagingPrefix), kStagingPrefix) == 0;
        // A folder of pictures without a catalogue entry is an import cut short after its
        // pictures were put in place. Only folders holding nothing but what an import writes
        // are taken for one, so that nothing the player put there goes.
        const bool orphan = catalogue && target.namePrefix == kPlayerPrefix && !named.count(name) &&
                            folderName(name) == name;
        if (!staging && !orphan)
            continue;
        const std::vector<std::string> inside = listFiles(packages + name);
        const bool onlyOurs = std::all_of(inside.begin(), inside.end(), [](const std::string& f) {
            return f == "preview.jpg" || (f.size() == 6 && std::isdigit(f[0]) &&
                                          std::isdigit(f[1]) && f.compare(2, 4, ".jpg") == 0);
        });
        if (!onlyOurs)
            continue;
        removeFolder(packages + name + "/", inside);
        if (!isFolder(packages + name))
            lines.push_back("removed " + packages + name +
                            ", left by an import that was cut short");
    }
    if (!lines.empty())
        (void)engine::Files::syncFolder(packages);
    return lines;
}

}  // namespace importer

// Writes the small copies of every picture of a catalogue that the browsing screens show in their
// cells (see data/Thumbnails.h), for the shipped content: each copy that is missing or older than
// its picture is made again. Run by tools/make-content.sh after the pictures are made.
// Usage: make_thumbnails CONTENT_FOLDER (its "package.json" names the pictures).

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "data/JsonText.h"
#include "data/Thumbnails.h"
#include "engine/io/Files.h"
#include "importer/Thumbnail.h"

namespace {

long long modifiedAt(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_mtime) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_thumbnails CONTENT_FOLDER\n");
        return 2;
    }
    char* absolute = ::realpath(argv[1], nullptr);
    const std::string content = absolute ? absolute : argv[1];
    std::free(absolute);
    const std::optional<std::string> text =
        engine::Files::getInstance()->readText(content + "/package.json");
    std::string error;
    const std::optional<Json::Value> catalogue = text ? parseJsonText(*text, error) : std::nullopt;
    if (!catalogue) {
        std::fprintf(stderr, "make_thumbnails: cannot read %s/package.json %s\n", content.c_str(),
                     error.c_str());
        return 1;
    }
    std::set<std::string> pictures;
    for (const Json::Value& level : (*catalogue)["levels"]) {
        for (const Json::Value& package : level) {
            for (const Json::Value& image : package["images"]) pictures.insert(image.asString());
        }
    }
    int made = 0, failed = 0;
    for (const std::string& picture : pictures) {
        const std::string small = thumbnailName(picture);
        if (small.empty())
            continue;
        const std::string from = content + "/" + picture;
        const std::string to = content + "/" + small;
        if (modifiedAt(to) >= modifiedAt(from) && modifiedAt(from) >= 0)
            continue;
        std::string why;
        if (importer::writeThumbnail(from, to, why)) {
            ++made;
        } else {
            std::fprintf(stderr, "make_thumbnails: %s: %s\n", picture.c_str(), why.c_str());
            ++failed;
        }
    }
    std::printf("make_thumbnails: %d made, %zu pictures\n", made, pictures.size());
    return failed ? 1 : 0;
}

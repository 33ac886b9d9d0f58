// Turns a folder of pictures into a picture package (see importer/PictureImporter.h).
//
// Usage: import_pictures DIR [--name NAME] [--level N] [--content CONTENT | --data-dir DATA]
//   --content CONTENT  a shipped package: pictures in CONTENT/pictures/, entry in package.json
//   --data-dir DATA    one of the player's packages in DATA/player/ (default: the game's
//                      save folder, $XDG_DATA_HOME/jigsaw/)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/PlayerPackages.h"
#include "engine/io/Files.h"
#include "importer/PictureImporter.h"

namespace {

constexpr const char* kUsage =
    "usage: import_pictures DIR [--name NAME] [--level N] [--content CONTENT | --data-dir DATA]\n";

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

}  // namespace

int main(int argc, char** argv) {
    importer::ImportRequest request;
    std::string content, dataDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--name" && hasValue) {
            request.name = argv[++i];
        } else if (arg == "--level" && hasValue) {
            const std::string text = argv[++i];
            if (text != "0" && text != "1" && text != "2") {
                std::fprintf(stderr, "import_pictures: --level needs 0, 1 or 2\n%s", kUsage);
                return 2;
            }
            request.level = std::atoi(text.c_str());
        } else if (arg == "--content" && hasValue) {
            content = argv[++i];
        } else if (arg == "--data-dir" && hasValue) {
            dataDir = argv[++i];
        } else if (request.sourceFolder.empty() && !arg.empty() && arg[0] != '-') {
            request.sourceFolder = arg;
        } else {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }
    if (request.sourceFolder.empty() || (!content.empty() && !dataDir.empty())) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    if (!content.empty()) {
        request.target = {withSlash(content), "pictures/", "package.json"};
    } else {
        engine::Files* files = engine::Files::getInstance();
        if (!dataDir.empty())
            files->setSaveFolder(dataDir);
        request.target = {files->saveFolder(), kPlayerPrefix, kPlayerCatalogue};
    }
    const importer::ImportReport report = importer::importPictures(request);
    for (const std::string& line : report.lines) std::printf("import_pictures: %s\n", line.c_str());
    return report.made ? 0 : 1;
}

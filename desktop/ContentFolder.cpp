/*
 * Finds the folder of the game's content and prints two listings: the picture catalogue and the
 * photograph credits. printCatalogue takes its data from PackageDataManager, loading it if nothing
 * has yet, and uses contentFolder only in its heading. printCredits reads the CREDITS file of that
 * folder directly.
 */
#include "desktop/ContentFolder.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "data/GameLevel.h"
#include "data/PackageDataManager.h"

namespace {

// The folder of the running binary, with a trailing slash, or empty when it cannot be told.
std::string binaryFolder() {
    char* base = SDL_GetBasePath();
    if (!base)
        return std::string();
    // SDL hands over ownership of the string, so it is copied before SDL_free.
    std::string folder = base;
    SDL_free(base);
    return folder;
}

const char* levelName(int level) {
    switch (level) {
        case kGameLevelEasy:
            return "easy";
        case kGameLevelMedium:
            return "medium";
        case kGameLevelInsane:
            return "insane";
        default:
            return "other";
    }
}

}  // namespace

// Only the installed folder is tested, by its package.json. The asked folder and the build tree
// are returned as given, so the result may not exist.
std::string findContentFolder(const std::string& asked, const std::string& installedRelative,
                              const std::string& buildTree) {
    if (!asked.empty())
        return asked;
    const std::string folder = binaryFolder();
    if (!folder.empty() && !installedRelative.empty()) {
        const std::string installed = folder + installedRelative;
        if (::access((installed + "/package.json").c_str(), R_OK) == 0) {
            // "/usr/bin/../share/jigsaw" reads better as "/usr/share/jigsaw" in messages.
            char* resolved = ::realpath(installed.c_str(), nullptr);
            // realpath gives null on failure; the unresolved path still names the folder then, and
            // free accepts null.
            const std::string plain = resolved ? resolved : installed;
            std::free(resolved);
            return plain;
        }
    }
    return buildTree;
}

void printCatalogue(std::FILE* out, const std::string& contentFolder) {
    std::fprintf(out, "Pictures of %s, by level and package (use: --play PICTURE --level N)\n",
                 contentFolder.c_str());
    PackageDataManager* catalogue = PackageDataManager::getInstance();
    for (int level = 0; level < kGameLevelCount; ++level) {
        std::fprintf(out, "level %d (%s)\n", level, levelName(level));
        for (int p = 0; p < catalogue->getPackageCount(level); ++p) {
            const Package& package = catalogue->getPackage(level, p);
            std::fprintf(out, "  %s\n", package.name.c_str());
            // This is the order left by sortImage, so it depends on the player's records.
            for (const std::string& picture : package.images)
                std::fprintf(out, "    %s\n", picture.c_str());
        }
    }
}

bool printCredits(std::FILE* out, const std::string& contentFolder) {
    const std::string path = contentFolder + "/CREDITS";
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Sections are a title over a line of dashes; the photographs' one runs to the next title.
    auto isTitle = [&](size_t i) {
        // An empty line also contains nothing but dashes as far as the search can tell, hence the
        // separate test for it.
        return i + 1 < lines.size() && !lines[i].empty() &&
               lines[i + 1].find_first_not_of('-') == std::string::npos && !lines[i + 1].empty();
    };
    // The line count stands for "not found"; a file that cannot be opened yields no lines and ends
    // up there too.
    size_t begin = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (isTitle(i) && lines[i].compare(0, 11, "Photographs") == 0) {
            begin = i;
            break;
        }
    }
    if (begin == lines.size()) {
        std::fprintf(stderr, "jigsaw: no credits for the photographs in %s\n", path.c_str());
        return false;
    }
    std::fprintf(out,
                 "Every picture of the game is made by its own tools (see %s), except these "
                 "photographs:\n\n",
                 path.c_str());
    // The section's own title must be let through, or the loop would stop before printing
    // anything.
    for (size_t i = begin; i < lines.size() && (i == begin || !isTitle(i)); ++i)
        std::fprintf(out, "%s\n", lines[i].c_str());
    return true;
}

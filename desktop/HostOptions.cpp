#include "desktop/HostOptions.h"

#include <cstdlib>

namespace {

bool parseNumber(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || value < min || value > max)
        return false;
    out = value;
    return true;
}

}  // namespace

const char* hostUsage() {
    return "usage: jigsaw [options]\n"
           "Plays in a window; F11 switches full screen, Escape goes back one screen.\n"
           "  --content DIR      load the game's content from DIR (default: the installed\n"
           "                     content, else the source tree's)\n"
           "  --data-dir DIR     keep records in DIR (default $XDG_DATA_HOME/jigsaw)\n"
           "  --offscreen        run without a window (headless GL)\n"
           "  --demo             attract mode: the game plays itself, round after round, until\n"
           "                     --frames or a key (its records go to a throwaway folder\n"
           "                     unless --data-dir is given)\n"
           "  --frames N         quit after N frames\n"
           "  --screenshot FILE  write the last frame as a 720 x 1280 PNG\n"
           "  --list             print the catalogue: levels, packages and picture names\n"
           "  --credits          print who made the pictures and under which licences\n"
           "  --play PICTURE     open the puzzle screen for PICTURE, a picture name as --list\n"
           "                     prints it (e.g. pictures/meadow/1.jpg) at the --level it is in\n"
           "  --level N          difficulty for --play and --add-pictures: 0 easy, 1 medium,\n"
           "                     2 insane\n"
           "  --add-pictures DIR make a package of your own pictures in DIR, then quit\n"
           "  --name NAME        title of the package made by --add-pictures\n"
           "  --open SCREEN      open a screen over the launch scene: menu, records,\n"
           "                     packages:LEVEL, package:LEVEL:INDEX (INDEX counts the level's\n"
           "                     packages from 0)\n"
           "  --seed N           repeat the same random draws (scatter, cuts, grid size)\n"
           "  --no-effects       draw the board without shadows, lift and snap highlight\n"
           "  --help             show this text\n";
}

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    HostOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string text;
        long long number = 0;
        if (arg == "--content") {
            if (!value(options.contentDir))
                return std::nullopt;
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir))
                return std::nullopt;
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshot))
                return std::nullopt;
        } else if (arg == "--frames") {
            if (!value(text))
                return std::nullopt;
            if (!parseNumber(text, 1, 100000000, number)) {
                error = "--frames needs a whole number of at least 1, not \"" + text + "\"";
                return std::nullopt;
            }
            options.frames = static_cast<unsigned>(number);
        } else if (arg == "--play") {
            if (!value(options.playPicture))
                return std::nullopt;
        } else if (arg == "--open") {
            if (!value(options.openScreen))
                return std::nullopt;
        } else if (arg == "--level") {
            if (!value(text))
                return std::nullopt;
            if (!parseNumber(text, 0, 2, number)) {
                error = "--level needs 0, 1 or 2, not \"" + text + "\"";
                return std::nullopt;
            }
            options.playLevel = static_cast<int>(number);
        } else if (arg == "--add-pictures") {
            if (!value(options.addPictures))
                return std::nullopt;
        } else if (arg == "--name") {
            if (!value(options.packageName))
                return std::nullopt;
        } else if (arg == "--seed") {
            if (!value(text))
                return std::nullopt;
            if (!parseNumber(text, 0, 4294967295LL, number)) {
                error = "--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"";
                return std::nullopt;
            }
            options.seed = static_cast<uint32_t>(number);
        } else if (arg == "--no-effects") {
            options.noEffects = true;
        } else if (arg == "--list") {
            options.list = true;
        } else if (arg == "--credits") {
            options.credits = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    return options;
}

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

// A whole number in [min, max] from `text`; otherwise false and `error` is `needs` and the text.
bool readNumber(const std::string& text, long long min, long long max, const char* needs,
                long long& out, std::string& error) {
    if (parseNumber(text, min, max, out))
        return true;
    error = std::string(needs) + ", not \"" + text + "\"";
    return false;
}

// One option of the command line: how it is written, what --help says of it, and what it sets:
// a switch, a text, or a whole number in [min, max].
struct OptionSpec {
    const char* name;
    const char* valueName;  // null for a switch
    const char* help;       // '\n' starts a new line in the help column
    bool HostOptions::*flag = nullptr;
    std::string HostOptions::*text = nullptr;
    // For a number: what it must be (the start of the error for any other value) and where it
    // goes.
    const char* numberNeeds = nullptr;
    long long min = 0;
    long long max = 0;
    void (*setNumber)(HostOptions& options, long long number) = nullptr;
};

// In the order --help lists them.
const OptionSpec kOptions[] = {
    {"--content", "DIR",
     "load the game's content from DIR (default: the installed\n"
     "content, else the source tree's)",
     nullptr, &HostOptions::contentDir},
    {"--data-dir", "DIR", "keep records in DIR (default $XDG_DATA_HOME/jigsaw)", nullptr,
     &HostOptions::dataDir},
    {"--offscreen", nullptr, "run without a window (headless GL)", &HostOptions::offscreen},
    {"--demo", nullptr,
     "attract mode: the game plays itself, round after round, until\n"
     "--frames or a key (its records go to a throwaway folder\n"
     "unless --data-dir is given)",
     &HostOptions::demo},
    {"--frames", "N", "quit after N frames", nullptr, nullptr,
     "--frames needs a whole number of at least 1", 1, 100000000,
     [](HostOptions& o, long long n) { o.frames = static_cast<unsigned>(n); }},
    {"--screenshot", "FILE", "write the last frame as a 720 x 1280 PNG", nullptr,
     &HostOptions::screenshot},
    {"--list", nullptr, "print the catalogue: levels, packages and picture names",
     &HostOptions::list},
    {"--credits", nullptr, "print who made the pictures and under which licences",
     &HostOptions::credits},
    {"--play", "PICTURE",
     "open the puzzle screen for PICTURE, a picture name as --list\n"
     "prints it (e.g. pictures/meadow/1.jpg) at the --level it is in",
     nullptr, &HostOptions::playPicture},
    {"--level", "N",
     "difficulty for --play and --add-pictures: 0 easy, 1 medium,\n"
     "2 insane",
     nullptr, nullptr, "--level needs 0, 1 or 2", 0, 2,
     [](HostOptions& o, long long n) { o.playLevel = static_cast<int>(n); }},
    {"--add-pictures", "DIR", "make a package of your own pictures in DIR, then quit", nullptr,
     &HostOptions::addPictures},
    {"--name", "NAME", "title of the package made by --add-pictures", nullptr,
     &HostOptions::packageName},
    {"--open", "SCREEN",
     "open a screen over the launch scene: menu, records,\n"
     "packages:LEVEL, package:LEVEL:INDEX (INDEX counts the level's\n"
     "packages from 0)",
     nullptr, &HostOptions::openScreen},
    {"--seed", "N", "repeat the same random draws (scatter, cuts, grid size)", nullptr, nullptr,
     "--seed needs a whole number from 0 to 4294967295", 0, 4294967295LL,
     [](HostOptions& o, long long n) { o.seed = static_cast<uint32_t>(n); }},
    {"--no-effects", nullptr, "draw the board without shadows, lift and snap highlight",
     &HostOptions::noEffects},
    {"--help", nullptr, "show this text", &HostOptions::help},
};

// The option written `arg` ("-h" is short for --help); null when there is none.
const OptionSpec* findOption(const std::string& arg) {
    const std::string name = arg == "-h" ? "--help" : arg;
    for (const OptionSpec& option : kOptions)
        if (name == option.name)
            return &option;
    return nullptr;
}

std::string makeUsage() {
    // The option and its value take this many columns, then one space, then the help text.
    constexpr size_t kOptionColumns = 18;
    std::string usage =
        "usage: jigsaw [options]\n"
        "Plays in a window; F11 switches full screen, Escape goes back one screen.\n";
    for (const OptionSpec& option : kOptions) {
        std::string written = option.name;
        if (option.valueName)
            written += std::string(" ") + option.valueName;
        if (written.size() < kOptionColumns)
            written.resize(kOptionColumns, ' ');
        usage += "  " + written + " ";
        for (const char* c = option.help; *c; ++c) {
            usage += *c;
            if (*c == '\n')
                usage += std::string(2 + kOptionColumns + 1, ' ');
        }
        usage += '\n';
    }
    return usage;
}

}  // namespace

const char* hostUsage() {
    static const std::string usage = makeUsage();
    return usage.c_str();
}

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    HostOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionSpec* option = findOption(arg);
        if (!option) {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
        std::string value;
        if (option->valueName) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            value = args[++i];
        }
        if (option->flag)
            options.*(option->flag) = true;
        if (option->text)
            options.*(option->text) = value;
        long long number = 0;
        if (option->setNumber) {
            if (!readNumber(value, option->min, option->max, option->numberNeeds, number, error))
                return std::nullopt;
            option->setNumber(options, number);
        }
    }
    return options;
}

#pragma once
// The desktop host's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
    std::string contentDir;   // --content DIR
    std::string dataDir;      // --data-dir DIR
    bool offscreen = false;   // --offscreen
    bool demo = false;        // --demo
    std::string screenshot;   // --screenshot FILE
    unsigned frames = 0;      // --frames N (0 = until the player quits)
    std::string playPicture;  // --play PICTURE
    int playLevel = 0;        // --level N (for --play and --add-pictures)
    std::string addPictures;  // --add-pictures DIR
    std::string packageName;  // --name NAME (for --add-pictures)
    std::string openScreen;   // --open SCREEN
    bool list = false;        // --list
    bool credits = false;     // --credits
    bool help = false;        // --help
    // Developer options for comparing runs and reporting bugs.
    std::optional<uint32_t> seed;  // --seed N: the same scatter and draws on every run
    bool noEffects = false;        // --no-effects: the board without shadows, lift and highlight
};

// Parses the arguments after the program name; on a bad argument, nothing and `error` says why.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error);

// The text printed for --help.
const char* hostUsage();

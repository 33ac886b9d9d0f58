#pragma once
// Where the desktop host finds the game's content, the catalogue listing of --list and the
// picture credits of --credits.

#include <cstdio>
#include <string>

// The content folder: `asked` (from --content) when given, else the one installed beside the
// binary (`installedRelative`, relative to the binary's folder) when it holds a catalogue, else
// `buildTree` (the source tree's content, for a binary that was never installed).
std::string findContentFolder(const std::string& asked, const std::string& installedRelative,
                              const std::string& buildTree);

// Prints every level, package and picture name of the catalogue to `out`, with the content
// folder they come from; the picture names are what --play takes.
void printCatalogue(std::FILE* out, const std::string& contentFolder);

// Prints to `out` who made the pictures and under which licences, from the content's CREDITS
// file: its photographs section whole, and that every other picture is the game's own. False (and
// one line on stderr) when the file or the section is not there.
bool printCredits(std::FILE* out, const std::string& contentFolder);

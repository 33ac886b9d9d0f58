#pragma once
// Turns a folder of pictures (JPEG or PNG, any size and shape) into a picture package: each
// picture is cropped to a centred square and scaled to the game's picture size, a small preview
// is written beside them, and the package is appended to a catalogue file of the "package.json"
// format. Used by the import_pictures tool (for shipped packages and the player's) and by the
// game's --add-pictures option (for the player's own packages in the save folder).

#include <cstdint>
#include <string>
#include <vector>

namespace importer {

constexpr int kPictureSize = 640;  // side of every picture, in pixels (the shipped pictures' size)
constexpr int kPreviewSize = 220;  // side of the preview written as "preview.jpg"
constexpr int kSmallestSide = 64;  // pictures whose short side is below this are skipped
constexpr int kJpegQuality = 82;
// Pictures larger than this (in pixels, read from the file's header before decoding) are
// skipped, so that a hostile or broken file cannot make the decoder allocate gigabytes.
constexpr long long kLargestPixelCount = 64LL * 1024 * 1024;
// At most this many pictures go into one package; the rest of the folder is left out.
constexpr int kMostPictures = 64;

// Where the package goes. Files are written below `root`; their names in the catalogue are
// `namePrefix` + folder + "/" + k + ".jpg", and `root` + that name is where each one lands.
struct ImportTarget {
    std::string root;        // absolute folder ending with '/'
    std::string namePrefix;  // "pictures/" for shipped content, "player/" for the player's
    std::string
        catalogueName;  // catalogue file below `root`: "package.json" or "player/package.json"
};

struct ImportRequest {
    std::string sourceFolder;  // the folder of pictures to read (not searched recursively)
    std::string name;          // package title; empty: made from the folder's name
    int level = 0;             // difficulty: 0 easy, 1 medium, 2 insane
    ImportTarget target;
};

struct ImportReport {
    bool made = false;                  // a package was written and added to the catalogue
    std::string packageName;            // its title as shown in the game
    std::string folder;                 // its folder name below the prefix (letters, digits, '-')
    std::vector<std::string> pictures;  // content names of the pictures written, in order
    std::vector<std::string> lines;  // what happened: one line per skipped file, then the outcome
};

// Why `data` cannot be a whole picture although its header is good: a JPEG that ends before its
// end marker, or a PNG whose chunks do not all check out (length, checksum, an end chunk); empty
// when it is whole. Checked before decoding, so that a cut file is refused with a line of ours
// instead of becoming a grey picture or a decoder's message.
std::string findTruncation(const std::vector<uint8_t>& data);

// Imports the pictures of `request.sourceFolder` as described above. Never throws; every file
// that cannot be used is skipped with one line, and a folder without a usable picture makes no
// package (and writes nothing). Into the player's folder it takes the records folder's lock
// (waiting for another import, refusing while a game runs) and first clears what interrupted
// imports left; every picture is on disk before the catalogue names it.
ImportReport importPictures(const ImportRequest& request);

// Removes what imports into `target` left when they were cut short (killed, power lost): their
// hidden folders of pictures, and package folders that the catalogue does not name (only when
// the catalogue can be read, and only folders holding nothing but what an import writes). One
// line per folder removed. The caller holds the records folder's lock.
std::vector<std::string> removeInterruptedImports(const ImportTarget& target);

// The title shown for a package: printable ASCII of `text` (the game's font has nothing else),
// accented Latin letters as plain ones, spaces collapsed, at most 48 characters, cut at the end of
// a word when a longer one is cut (the screens shrink a long title to fit); "My pictures" when
// nothing is left.
std::string packageTitle(const std::string& text);
// A folder name made of `text`: lower-case letters, digits and single '-', at most 32
// characters; "pictures" when nothing is left. Never "." or "..", never a '/'.
std::string folderName(const std::string& text);

}  // namespace importer

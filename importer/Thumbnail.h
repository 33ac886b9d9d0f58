#pragma once
// The small copies of pictures that the browsing screens' cells show (see data/Thumbnails.h).

#include <string>

namespace importer {

// Writes the small copy of the picture file at `picturePath` to `thumbnailPath`, making its
// folder: the picture's centred square (the part the cells and the board show), scaled down to
// kThumbnailSize pixels a side (a smaller square is copied at its size), as a JPEG written aside,
// synced and renamed, so that a copy is never seen half written. False, with `why` set, when the
// picture cannot be read or the copy cannot be written.
bool writeThumbnail(const std::string& picturePath, const std::string& thumbnailPath,
                    std::string& why);

}  // namespace importer

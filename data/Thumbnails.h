#pragma once
// Small copies of the pictures for the browsing screens' cells: a picture is shown in a cell a
// third of its size or less, so the cells load and draw a copy of at most kThumbnailSize pixels a
// side, made once per picture (the shipped pictures' when the content is made, the player's when
// they are imported) and kept in a folder of its own beside the pictures. A cell falls back to
// the picture itself when its copy is missing or older than it.

#include <string>

constexpr int kThumbnailSize = 320;

// The content name of the small copy of picture `picture` (a content name such as
// "pictures/meadow/1.jpg" or "player/trip/01.jpg"): the same name with "~thumbnails/" after its
// first folder ("pictures/~thumbnails/meadow/1.jpg"), so that it lies below the same root as the
// picture. Empty for names without a folder and for absolute paths, which have no copy.
std::string thumbnailName(const std::string& picture);

// What a cell shows for `picture`: its small copy when there is one at least as new as the
// picture, otherwise the picture.
std::string cellPicture(const std::string& picture);

#include "data/Thumbnails.h"

#include <sys/stat.h>

#include <optional>

#include "engine/io/Files.h"

namespace {

// The folder every small copy goes in, below the picture's first folder. Package folders are
// made of lower-case letters, digits and '-', so no package is ever called this; and it sorts
// after them, so that a checkout or an install in name order writes the copies after their
// pictures.
constexpr const char* kThumbnailFolder = "~thumbnails/";

std::optional<struct timespec> modifiedAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return info.st_mtim;
}

// A copy counts as older than its picture only when it was written some seconds before it: files
// copied together (a checkout, an install, a backup) get times that differ by less, and a picture
// changed on its own is changed later than that.
constexpr long kCopySlackSeconds = 2;

bool notOlder(const struct timespec& copy, const struct timespec& picture) {
    return copy.tv_sec + kCopySlackSeconds >= picture.tv_sec;
}

}  // namespace

std::string thumbnailName(const std::string& picture) {
    if (picture.empty() || picture[0] == '/')
        return "";
    const size_t slash = picture.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 >= picture.size())
        return "";
    return picture.substr(0, slash + 1) + kThumbnailFolder + picture.substr(slash + 1);
}

std::string cellPicture(const std::string& picture) {
    const std::string small = thumbnailName(picture);
    if (small.empty())
        return picture;
    engine::Files* files = engine::Files::getInstance();
    const std::optional<std::string> smallPath = files->contentPath(small);
    const std::optional<std::string> picturePath = files->contentPath(picture);
    if (!smallPath || !picturePath)
        return picture;
    const std::optional<struct timespec> smallTime = modifiedAt(*smallPath);
    const std::optional<struct timespec> pictureTime = modifiedAt(*picturePath);
    if (!smallTime || !pictureTime || !notOlder(*smallTime, *pictureTime))
        return picture;
    return small;
}

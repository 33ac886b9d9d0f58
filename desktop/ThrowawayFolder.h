#pragma once
// A folder of its own under the temporary folder ($TMPDIR, else /tmp) for the life of the
// object: the demo keeps its results there so that it never touches the player's records. The
// folder and everything in it are removed when the object goes.

#include <string>

class ThrowawayFolder {
public:
    // Makes "<tmp>/<prefix>XXXXXX"; path() is empty when that failed.
    explicit ThrowawayFolder(const char* prefix);
    ~ThrowawayFolder();
    ThrowawayFolder(const ThrowawayFolder&) = delete;
    ThrowawayFolder& operator=(const ThrowawayFolder&) = delete;

    // The folder, ending in "/" (empty when it could not be made).
    const std::string& path() const { return folder; }

private:
    std::string folder;
};

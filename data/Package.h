#pragma once
// One picture package of the catalogue: a title and its pictures in display order.
// A plain value; the screens keep their own copies.

#include <string>
#include <vector>

struct Package {
    std::string name;     // shown in the package list; also names the package's music track
    std::string preview;  // picture named by the catalogue; carried along, shown nowhere
    std::vector<std::string> images;  // content names; display order, changed by sortImage
    bool ownPictures = false;  // made from the player's own pictures (listed after the shipped)
};

/*
 * Ties names under the player's prefix to the save folder.
 */
#include "data/PlayerPackages.h"

#include "engine/io/Files.h"

void mountPlayerFolder() {
    engine::Files* files = engine::Files::getInstance();
    (void)files->saveFolder();  // settles the default folder if none was set
    files->mountFolder(kPlayerPrefix, "");
}

bool isPlayerContentName(const std::string& name) {
    // A name shorter than the prefix compares unequal, so it is refused too.
    return name.compare(0, std::char_traits<char>::length(kPlayerPrefix), kPlayerPrefix) == 0 &&
           engine::Files::isSafeContentName(name);
}

#include "data/PlayerPackages.h"

#include "engine/io/FileUtils.h"

void mountPlayerFolder() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    (void)files->getWritablePath();  // settles the default folder if none was set
    files->mountFolder(kPlayerPrefix, "");
}

bool isPlayerContentName(const std::string& name) {
    return name.compare(0, std::char_traits<char>::length(kPlayerPrefix), kPlayerPrefix) == 0 &&
           engine::FileUtils::isSafeContentName(name);
}

/*
 * Gives each data test a content folder and a save folder of its own by redirecting the shared
 * Files object, and puts the previous folders back afterwards. The singletons are dropped on both
 * sides of a test, so their next use loads from the folders then in force.
 */
#include "tests/data/DataFixture.h"

#include <sys/stat.h>

#include "data/GameData.h"
#include "data/PackageDataManager.h"
#include "engine/base/Log.h"
#include "engine/io/Files.h"

void DataFixture::SetUp() {
    engine::Files* files = engine::Files::getInstance();
    oldContentRoot = files->getContentRoot();
    oldSaveFolder = files->saveFolder();
    files->setContentRoot(content.path());
    files->setSaveFolder(data.path());
    // The hook captures this fixture, so TearDown clears it before the fixture is destroyed.
    engine::setLogHook(
        [this](engine::LogLevel level, const std::string& tag, const std::string& text) {
            if (level >= engine::LogLevel::Warning && tag == "data")
                warnings.push_back(text);
        });
    content.write("package.json", R"({"levels": [
        [{"name": "Easy", "preview": "e/1.png", "images": ["e/2.png", "e/1.png"]}],
        [{"name": "Medium", "preview": "m/1.png", "images": ["m/1.png"]}],
        [{"name": "Insane", "preview": "i/1.png", "images": ["i/1.png"]}]]})");
    content.write("score.json", R"({"star": [[15, 30], [30, 60], [60, 120], [120, 240],
        [180, 360], [300, 600], [420, 840], [600, 1200]],
        "music": ["s/1.wav", "s/2.wav", "s/3.wav"]})");
    restart();
}

void DataFixture::TearDown() {
    // Drops the instances that loaded from this test's folders, so that its records cannot show up
    // in a later test.
    restart();
    engine::setLogHook({});
    engine::Files* files = engine::Files::getInstance();
    files->setContentRoot(oldContentRoot);
    files->setSaveFolder(oldSaveFolder);
}

void DataFixture::restart() {
    PackageDataManager::resetInstance();
    GameData::resetInstance();
}

unsigned long DataFixture::inodeOf(const std::string& name) const {
    struct stat info {};
    if (::stat((data.path() + name).c_str(), &info) != 0)
        return 0;
    return static_cast<unsigned long>(info.st_ino);
}

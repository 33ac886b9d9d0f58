#pragma once
// Shared set-up of the data tests: a fresh content folder and save folder per test, fresh
// catalogue and records store, and the warnings logged under the "data" tag. The content folder
// starts with a small valid catalogue (one package per difficulty) that a test may overwrite.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Drops both singletons so that the next use reads the files again, as after a restart.
    static void restart();
    // The text of "game.json" in the save folder ("" when there is none).
    std::string gameFile() const { return data.read("game.json"); }
    // The inode of a file of the save folder (0 when missing): changes on every atomic save.
    unsigned long inodeOf(const std::string& name) const;

    testing_support::TempDir content;
    testing_support::TempDir data;
    std::vector<std::string> warnings;

private:
    std::string oldContentRoot;
    std::string oldSaveFolder;
};

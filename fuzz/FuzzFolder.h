#pragma once
// The scratch folders of one fuzzing process: a content folder and a save folder, made once
// (in memory when /dev/shm exists, so saves cost no disk flushes) and removed at exit.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzing {

// Makes the folders, points Files at them and silences the log (the loaders are
// meant to complain about fuzzed input). Call once, from LLVMFuzzerInitialize.
void setUpFolders();
const std::string& contentFolder();
const std::string& dataFolder();
// Replaces `folder`/`name` with the fuzzer's input.
void writeInput(const std::string& folder, const char* name, const uint8_t* data, size_t size);
// Removes every file of the save folder (records, kept copies, temporary files).
void clearDataFolder();
// Warnings logged under the "data" tag since the last call.
int takeDataWarnings();
// Stops the run with `what` when a loader breaks one of its promises (libFuzzer keeps the input).
void check(bool holds, const char* what);

// A valid catalogue and star table, for the fuzzers that vary only the other file.
extern const char* const kValidPackageFile;
extern const char* const kValidScoreFile;

}  // namespace fuzzing

#pragma once
// What survives a power cut, judged from the file system calls a process really made: a trace
// of `strace -f -yy` (file descriptors shown with their paths) replayed against the weakest
// model of a disk, where a file's content is kept only once the file is synced after its last
// write, and a name in a folder (made by creating, renaming or making a folder) only once that
// folder is synced afterwards.

#include <string>
#include <vector>

namespace testing_support {

// The strace command line that records what durability checks need into `traceFile`, to be
// put in front of a command.
std::string durabilityTraceCommand(const std::string& traceFile);

struct DurabilityReport {
    // Broken rules, in words, in trace order: a rename whose source was not on disk yet (a
    // file not synced since its last write, a folder whose entries or files were not), and at
    // the end every file or folder made under the watched folder that a power cut could still
    // lose or cut short.
    std::vector<std::string> faults;
    // Renames seen onto names under the watched folder, in order ("from -> to"), so that a test
    // can check that the steps it expects happened at all.
    std::vector<std::string> renames;
};

// Replays the trace in `traceText`, watching only paths below `folder`.
DurabilityReport checkDurability(const std::string& traceText, const std::string& folder);

}  // namespace testing_support

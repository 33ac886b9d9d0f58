/*
 * Counts every problem but keeps the text of at most 1 + kMaxListed of them, which bounds memory
 * and log output for a badly damaged file.
 */
#include "data/LoadProblems.h"

#include "engine/base/Log.h"

void LoadProblems::add(const std::string& what) {
    if (count == 0) {
        first = what;
    } else if (static_cast<int>(more.size()) < kMaxListed) {
        more.push_back(what);
    }
    ++count;
}

void LoadProblems::log(const char* consequence) const {
    if (count == 0)
        return;
    if (count == 1) {
        ENGINE_LOG_WARN("data", "%s: %s; %s", file.c_str(), first.c_str(), consequence);
    } else {
        ENGINE_LOG_WARN("data", "%s: %s (and %d more problems, listed at debug level); %s",
                        file.c_str(), first.c_str(), count - 1, consequence);
    }
    for (const std::string& problem : more) {
        ENGINE_LOG_DEBUG("data", "%s: also %s", file.c_str(), problem.c_str());
    }
    // With 60 problems, first holds one and more holds 50, so 60 - 1 - 50 = 9 are reported as not
    // listed.
    if (count - 1 > static_cast<int>(more.size())) {
        ENGINE_LOG_DEBUG("data", "%s: and %d more not listed", file.c_str(),
                         count - 1 - static_cast<int>(more.size()));
    }
}

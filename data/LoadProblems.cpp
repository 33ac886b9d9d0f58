#include "data/LoadProblems.h"

#include "engine/base/Log.h"

void LoadProblems::add(const std::string& what) {
    if (count == 0)
        first = what;
    ++count;
}

void LoadProblems::log(const char* consequence) const {
    if (count == 0)
        return;
    if (count == 1) {
        ENGINE_LOG_WARN("data", "%s: %s; %s", file.c_str(), first.c_str(), consequence);
    } else {
        ENGINE_LOG_WARN("data", "%s: %s (and %d more problems); %s", file.c_str(), first.c_str(),
                        count - 1, consequence);
    }
}

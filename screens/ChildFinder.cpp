/*
 * Joins the names that find noted, each in quotes, into one warning, and logs nothing when none
 * are missing.
 */
#include "screens/ChildFinder.h"

#include "engine/base/Log.h"

void ChildFinder::report() const {
    if (missing.empty())
        return;
    std::string list;
    for (const std::string& name : missing) list += (list.empty() ? "\"" : ", \"") + name + "\"";
    ENGINE_LOG_WARN(tag, "%s: missing %s; shown without %s", file, list.c_str(),
                    missing.size() == 1 ? "it" : "them");
}

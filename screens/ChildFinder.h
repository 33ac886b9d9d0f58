#pragma once
// Looks up the children of a scene file's tree by name and collects the ones that are missing or
// of another kind than the screen expects, so that a broken scene file is reported in one log
// line and the screen can go on with what it has.

#include <string>
#include <vector>

#include "engine/scene/Node.h"

class ChildFinder {
public:
    // `tag` is the log subsystem of the screen, `file` the scene file being searched.
    ChildFinder(const char* tag, const char* file) : tag(tag), file(file) {}

    // The direct child `name` of `parent` as a T, or null (and noted). `parentPath` is where
    // `parent` is in the file ("" for the root), for the log line. A null parent gives null.
    template <typename T>
    T* find(engine::Node* parent, const std::string& parentPath, const std::string& name) {
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        engine::Node* child = parent ? parent->getChildByName(name) : nullptr;
        T* typed = dynamic_cast<T*>(child);
        if (!typed)
            missing.push_back(child ? path + " (wrong kind)" : path);
        return typed;
    }

    // Writes the one warning line naming every child not found; nothing when all were found.
    void report() const;

private:
    const char* tag;
    const char* file;
    std::vector<std::string> missing;
};

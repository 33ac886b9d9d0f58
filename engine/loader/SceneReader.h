#pragma once
// Builds a node tree from one of the game's scene files (JSON, named "*.csb" by the content;
// the format is described in content/README.md). Problems in the content never stop a screen
// from building: an unknown node type becomes a plain node, a bad value is left at its default,
// a missing picture (or one named by a path outside the content) shows nothing, each with one
// log line naming the file and the node. Only a file that cannot be read or is not a scene gives
// no tree.

#include <string>
#include <vector>

namespace engine {

class Node;

class SceneReader {
public:
    // Deeper nodes than this are not built (and are logged): a file that deep is broken.
    static constexpr int kMaxDepth = 64;

    // The tree of the scene file `fileName` (content name or absolute path), autoreleased; null
    // (and one log line) when the file cannot be read or holds no scene.
    static Node* loadFile(const std::string& fileName);
    // The same from the file's text; `fileName` only names the file in log lines.
    static Node* loadText(const std::string& text, const std::string& fileName);
    // The pictures the scene file `fileName` names (its nodes' pictures, then the pages of the
    // bitmap fonts it names that exist), each once: what building it will load. Names that
    // leave the content folder are left out. Nothing is logged; a file that cannot be read or
    // parsed names none.
    static std::vector<std::string> picturesOf(const std::string& fileName);
};

}  // namespace engine

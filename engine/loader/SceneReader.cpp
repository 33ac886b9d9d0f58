#include "engine/loader/SceneReader.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/Files.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/NodeServices.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "engine/ui/TextWidget.h"

namespace engine {
namespace {

constexpr const char* kTag = "scene";

// Builds one file's tree; every problem is logged with the file and the node's path.
class Builder {
public:
    explicit Builder(const std::string& fileIn) : file(fileIn) {}

    Node* build(const Json::Value& value, const std::string& parentPath, size_t index, int depth);

private:
    void warn(const std::string& path, const std::string& what) const {
        ENGINE_LOG_WARN(kTag, "%s: node \"%s\": %s", file.c_str(), path.c_str(), what.c_str());
    }

    Node* createOfType(const std::string& type, const Json::Value& value, const std::string& path);
    void applyCommon(Node* node, const Json::Value& value, const std::string& path);
    void applyWidget(Widget* widget, const Json::Value& value, const std::string& path);
    void applyLayout(Layout* layout, const Json::Value& value, const std::string& path);
    void addChildren(Node* node, const Json::Value& value, const std::string& path, int depth);

    // Typed reads: true when the member is present and good; a present but bad member is logged.
    bool readString(const Json::Value& v, const char* key, const std::string& path,
                    std::string& out) const;
    bool readBool(const Json::Value& v, const char* key, const std::string& path, bool& out) const;
    bool readNumber(const Json::Value& v, const char* key, const std::string& path,
                    float& out) const;
    // A number that is zero or more; a negative one is logged and gives false.
    bool readNonNegativeNumber(const Json::Value& v, const char* key, const std::string& path,
                               float& out) const;
    bool readInt(const Json::Value& v, const char* key, const std::string& path, int& out) const;
    bool readPair(const Json::Value& v, const char* key, const std::string& path, float& a,
                  float& b) const;
    bool readByte(const Json::Value& v, const char* key, const std::string& path,
                  uint8_t& out) const;
    bool readColor(const Json::Value& v, const char* key, const std::string& path,
                   RgbColor& out) const;
    // A picture name that names an existing content file; a missing file, or a name that is
    // not content (an absolute path, one that leaves the content folder), is logged and gives
    // false.
    bool readPicture(const Json::Value& v, const char* key, const std::string& path,
                     std::string& out) const;
    // Whether `name` (member `key`, a picture or a font: `what`) names a content file; if not,
    // says why.
    bool isContentFile(const std::string& name, const char* what, const std::string& key,
                       const std::string& path) const;

    std::string file;
};

// Members every node type understands, and those of each type on top.
const std::set<std::string>& commonKeys() {
    static const std::set<std::string> keys = {"type",  "name",    "tag",      "position", "anchor",
                                               "size",  "scale",   "rotation", "visible",  "zOrder",
                                               "color", "opacity", "children"};
    return keys;
}

std::set<std::string> keysOfType(const std::string& type) {
    const std::set<std::string> widget = {"touchEnabled", "enabled", "bright"};
    const std::set<std::string> layout = {"backgroundColor", "backgroundOpacity", "clipping"};
    std::set<std::string> keys;
    auto add = [&](const std::set<std::string>& more) { keys.insert(more.begin(), more.end()); };
    if (type == "Button") {
        add(widget);
        add({"normal", "pressed", "disabled", "pressedZoom"});
    } else if (type == "ImageView") {
        add(widget);
        add({"picture", "slice"});
    } else if (type == "Sprite") {
        add({"picture"});
    } else if (type == "TextWidget") {
        add(widget);
        add({"text", "font"});
    } else if (type == "Layout") {
        add(widget);
        add(layout);
    } else if (type == "PageView") {
        add(widget);
        add(layout);
        add({"turnDistance", "currentPage"});
    }
    return keys;
}

std::string childPath(const std::string& parentPath, const Json::Value& value, size_t index) {
    std::string own;
    if (value.isObject() && value["name"].isString() && !value["name"].asString().empty()) {
        own = value["name"].asString();
    } else {
        own = "#" + std::to_string(index);
    }
    return parentPath.empty() ? own : parentPath + "/" + own;
}

}  // namespace

// ---- typed reads --------------------------------------------------------------------------------

bool Builder::readString(const Json::Value& v, const char* key, const std::string& path,
                         std::string& out) const {
    if (!v.isMember(key))
        return false;
    if (!v[key].isString()) {
        warn(path, std::string("\"") + key + "\" must be a string");
        return false;
    }
    out = v[key].asString();
    return true;
}

bool Builder::readBool(const Json::Value& v, const char* key, const std::string& path,
                       bool& out) const {
    if (!v.isMember(key))
        return false;
    if (!v[key].isBool()) {
        warn(path, std::string("\"") + key + "\" must be true or false");
        return false;
    }
    out = v[key].asBool();
    return true;
}

bool Builder::readNumber(const Json::Value& v, const char* key, const std::string& path,
                         float& out) const {
    if (!v.isMember(key))
        return false;
    const Json::Value& m = v[key];
    if (!m.isNumeric() || m.isBool() || !std::isfinite(m.asDouble()) ||
        std::fabs(m.asDouble()) > 1e7) {
        warn(path, std::string("\"") + key + "\" must be a number");
        return false;
    }
    out = static_cast<float>(m.asDouble());
    return true;
}

bool Builder::readNonNegativeNumber(const Json::Value& v, const char* key, const std::string& path,
                                    float& out) const {
    float number = 0;
    if (!readNumber(v, key, path, number))
        return false;
    if (number < 0) {
        warn(path, std::string("\"") + key + "\" must not be negative");
        return false;
    }
    out = number;
    return true;
}

bool Builder::readInt(const Json::Value& v, const char* key, const std::string& path,
                      int& out) const {
    if (!v.isMember(key))
        return false;
    const Json::Value& m = v[key];
    if (!m.isInt() || m.isBool()) {
        warn(path, std::string("\"") + key + "\" must be a whole number");
        return false;
    }
    out = m.asInt();
    return true;
}

bool Builder::readPair(const Json::Value& v, const char* key, const std::string& path, float& a,
                       float& b) const {
    if (!v.isMember(key))
        return false;
    const Json::Value& m = v[key];
    bool ok = m.isArray() && m.size() == 2;
    for (Json::ArrayIndex i = 0; ok && i < 2; ++i) {
        ok = m[i].isNumeric() && !m[i].isBool() && std::isfinite(m[i].asDouble()) &&
             std::fabs(m[i].asDouble()) <= 1e7;
    }
    if (!ok) {
        warn(path, std::string("\"") + key + "\" must be a list of two numbers");
        return false;
    }
    a = static_cast<float>(m[0].asDouble());
    b = static_cast<float>(m[1].asDouble());
    return true;
}

bool Builder::readByte(const Json::Value& v, const char* key, const std::string& path,
                       uint8_t& out) const {
    if (!v.isMember(key))
        return false;
    const Json::Value& m = v[key];
    if (!m.isInt() || m.isBool() || m.asInt() < 0 || m.asInt() > 255) {
        warn(path, std::string("\"") + key + "\" must be a whole number from 0 to 255");
        return false;
    }
    out = static_cast<uint8_t>(m.asInt());
    return true;
}

bool Builder::readColor(const Json::Value& v, const char* key, const std::string& path,
                        RgbColor& out) const {
    if (!v.isMember(key))
        return false;
    const Json::Value& m = v[key];
    bool ok = m.isArray() && m.size() == 3;
    for (Json::ArrayIndex i = 0; ok && i < 3; ++i) {
        ok = m[i].isInt() && !m[i].isBool() && m[i].asInt() >= 0 && m[i].asInt() <= 255;
    }
    if (!ok) {
        warn(path, std::string("\"") + key + "\" must be a list of three whole numbers 0 to 255");
        return false;
    }
    out = RgbColor{static_cast<uint8_t>(m[0].asInt()), static_cast<uint8_t>(m[1].asInt()),
                   static_cast<uint8_t>(m[2].asInt())};
    return true;
}

bool Builder::readPicture(const Json::Value& v, const char* key, const std::string& path,
                          std::string& out) const {
    std::string name;
    if (!readString(v, key, path, name) || name.empty() ||
        !isContentFile(name, "picture", key, path))
        return false;
    out = name;
    return true;
}

bool Builder::isContentFile(const std::string& name, const char* what, const std::string& key,
                            const std::string& path) const {
    // The files of a scene are content, found below the content folder like every other: a
    // file elsewhere on the machine is not read because a scene file names it.
    if (!Files::isSafeContentName(name)) {
        warn(path, std::string(what) + " \"" + name + "\" (" + key +
                       ") is not a content name (absolute, or leaving the content folder); "
                       "left out");
        return false;
    }
    if (!Files::getInstance()->fileExists(name)) {
        // Said once for every node and screen that names it.
        if (Files::getInstance()->isFirstReportOfMissing(name))
            warn(path, std::string(what) + " \"" + name + "\" (" + key + ") not found");
        return false;
    }
    return true;
}

// ---- building -----------------------------------------------------------------------------------

Node* Builder::createOfType(const std::string& type, const Json::Value& value,
                            const std::string& path) {
    if (type == "Node")
        return Node::create();
    if (type == "Layout")
        return Layout::create();
    if (type == "PageView")
        return PageView::create();
    if (type == "Button") {
        Button* button = Button::create();
        std::string normal, pressed, disabled;
        if (readPicture(value, "normal", path, normal))
            button->loadNormalPicture(normal);
        if (readPicture(value, "pressed", path, pressed))
            button->loadPressedPicture(pressed);
        if (readPicture(value, "disabled", path, disabled))
            button->loadDisabledPicture(disabled);
        bool zoom = true;
        if (readBool(value, "pressedZoom", path, zoom))
            button->setPressedZoomEnabled(zoom);
        return button;
    }
    if (type == "ImageView") {
        ImageView* view = ImageView::create();
        std::string picture;
        if (readPicture(value, "picture", path, picture))
            view->loadTexture(picture);
        float inset = 0;
        if (readNonNegativeNumber(value, "slice", path, inset))
            view->setSliceInset(inset);
        return view;
    }
    if (type == "Sprite") {
        std::string picture;
        Sprite* sprite = nullptr;
        if (readPicture(value, "picture", path, picture))
            sprite = Sprite::create(picture);
        return sprite ? sprite : Sprite::create();
    }
    if (type == "TextWidget") {
        TextWidget* text = TextWidget::create();
        std::string font, string;
        if (readString(value, "font", path, font) && !font.empty() &&
            isContentFile(font, "font", "font", path))
            text->setFontFile(font);
        if (readString(value, "text", path, string))
            text->setString(string);
        return text;
    }
    warn(path, "unknown type \"" + type + "\"; loaded as a plain Node");
    return Node::create();
}

void Builder::applyCommon(Node* node, const Json::Value& value, const std::string& path) {
    std::string name;
    if (readString(value, "name", path, name))
        node->setName(name);
    int number = 0;
    if (readInt(value, "tag", path, number))
        node->setTag(number);
    if (readInt(value, "zOrder", path, number))
        node->setDrawOrder(number);
    float a = 0, b = 0;
    if (readPair(value, "anchor", path, a, b))
        node->setAnchorPoint(Vec2(a, b));
    if (readPair(value, "size", path, a, b)) {
        if (a < 0 || b < 0) {
            warn(path, "\"size\" must not be negative");
        } else {
            node->setContentSize(Size(a, b));
        }
    }
    if (readPair(value, "position", path, a, b))
        node->setPosition(a, b);
    if (value.isMember("scale")) {
        if (value["scale"].isArray()) {
            if (readPair(value, "scale", path, a, b))
                node->setScale(a, b);
        } else if (readNumber(value, "scale", path, a)) {
            node->setScale(a);
        }
    }
    if (readNumber(value, "rotation", path, a))
        node->setRotation(a);
    bool flag = true;
    if (readBool(value, "visible", path, flag))
        node->setVisible(flag);
    RgbColor color;
    if (readColor(value, "color", path, color))
        node->setColor(color);
    uint8_t byte = 255;
    if (readByte(value, "opacity", path, byte))
        node->setOpacity(byte);
}

void Builder::applyWidget(Widget* widget, const Json::Value& value, const std::string& path) {
    bool flag = false;
    if (readBool(value, "touchEnabled", path, flag))
        widget->setTouchEnabled(flag);
    if (readBool(value, "enabled", path, flag))
        widget->setEnabled(flag);
    if (readBool(value, "bright", path, flag))
        widget->setBright(flag);
}

void Builder::applyLayout(Layout* layout, const Json::Value& value, const std::string& path) {
    RgbColor color;
    if (readColor(value, "backgroundColor", path, color))
        layout->setBackgroundColor(color);
    uint8_t byte = 255;
    if (readByte(value, "backgroundOpacity", path, byte))
        layout->setBackgroundOpacity(byte);
    bool flag = false;
    if (readBool(value, "clipping", path, flag))
        layout->setClippingEnabled(flag);
    if (auto* pages = dynamic_cast<PageView*>(layout)) {
        // Below zero, every drag however short would turn the page.
        float distance = 0;
        if (readNonNegativeNumber(value, "turnDistance", path, distance))
            pages->setTurnDistance(distance);
    }
}

void Builder::addChildren(Node* node, const Json::Value& value, const std::string& path,
                          int depth) {
    if (!value.isMember("children"))
        return;
    const Json::Value& children = value["children"];
    if (!children.isArray()) {
        warn(path, "\"children\" must be a list");
        return;
    }
    auto* pageView = dynamic_cast<PageView*>(node);
    for (Json::ArrayIndex i = 0; i < children.size(); ++i) {
        Node* child = build(children[i], path, i, depth + 1);
        if (!child)
            continue;
        if (!pageView) {
            node->addChild(child);
        } else if (auto* page = dynamic_cast<Widget*>(child)) {
            pageView->addPage(page);
        } else {
            warn(childPath(path, children[i], i),
                 "a page of a PageView must be a widget; left out");
        }
    }
    if (pageView) {
        int current = 0;
        if (readInt(value, "currentPage", path, current))
            pageView->setCurrentPageIndex(current);
    }
}

Node* Builder::build(const Json::Value& value, const std::string& parentPath, size_t index,
                     int depth) {
    const std::string path = childPath(parentPath, value, index);
    if (!value.isObject()) {
        warn(path, "a node must be an object; left out");
        return nullptr;
    }
    if (depth > SceneReader::kMaxDepth) {
        warn(path, "nested deeper than " + std::to_string(SceneReader::kMaxDepth) +
                       " nodes; left out with its children");
        return nullptr;
    }
    std::string type = "Node";
    readString(value, "type", path, type);
    Node* node = createOfType(type, value, path);
    const std::set<std::string> typeKeys = keysOfType(type);
    for (const std::string& key : value.getMemberNames()) {
        if (!commonKeys().count(key) && !typeKeys.count(key)) {
            warn(path, "\"" + key + "\" is not a property of " + type + "; ignored");
        }
    }
    applyCommon(node, value, path);
    if (auto* widget = dynamic_cast<Widget*>(node))
        applyWidget(widget, value, path);
    if (auto* layout = dynamic_cast<Layout*>(node))
        applyLayout(layout, value, path);
    addChildren(node, value, path, depth);
    return node;
}

// ---- entry points -------------------------------------------------------------------------------

Node* SceneReader::loadFile(const std::string& fileName) {
    std::optional<std::string> text = Files::getInstance()->readText(fileName);
    if (!text) {
        ENGINE_LOG_WARN(kTag, "%s: cannot read the scene file", fileName.c_str());
        return nullptr;
    }
    return loadText(*text, fileName);
}

namespace {

// How deep values may nest in the text of a scene file. The document holds the root node at
// depth 2 and each node's children one node object deeper (a list, then the object), so a node
// one past the deepest one built still parses, with its own values: it is left out by the
// builder, with a line that says so. Anything deeper is never built and is not parsed either.
constexpr int kMaxJsonDepth = 2 + 2 * (SceneReader::kMaxDepth + 1);

// The text with every list or object that opens deeper than kMaxJsonDepth replaced by null, so
// that a file of any depth parses within the parser's stack limit; nothing when the text nests
// no deeper than that. Brackets inside strings do not count; an unbalanced text is left as it is
// for the parser to report.
std::optional<std::string> withoutDeepValues(const std::string& text) {
    std::string kept;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    size_t skipFrom = std::string::npos;  // where the value being dropped opened
    size_t copiedUpTo = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
            if (depth == kMaxJsonDepth + 1 && skipFrom == std::string::npos)
                skipFrom = i;
        } else if (c == ']' || c == '}') {
            if (depth == 0)
                return std::nullopt;
            if (depth == kMaxJsonDepth + 1 && skipFrom != std::string::npos) {
                kept.append(text, copiedUpTo, skipFrom - copiedUpTo);
                kept += "null";
                copiedUpTo = i + 1;
                skipFrom = std::string::npos;
            }
            --depth;
        }
    }
    if (copiedUpTo == 0 || depth != 0 || inString)
        return std::nullopt;
    kept.append(text, copiedUpTo, std::string::npos);
    return kept;
}

// Adds the pictures that `node` and the nodes under it name to `names`: content names only, as
// the tree loads no others.
void collectPictures(const Json::Value& node, int depth, std::vector<std::string>& names) {
    if (!node.isObject() || depth > SceneReader::kMaxDepth)
        return;
    for (const char* key : {"picture", "normal", "pressed", "disabled"}) {
        if (node[key].isString() && Files::isSafeContentName(node[key].asString()))
            names.push_back(node[key].asString());
    }
    const Json::Value& children = node["children"];
    if (!children.isArray())
        return;
    for (const Json::Value& child : children) collectPictures(child, depth + 1, names);
}

// Parses a scene file's text (pruned of values deeper than any scene) into `document`; false
// with `errors` set when it is not JSON.
bool parseSceneText(const std::string& originalText, Json::Value& document, std::string& errors) {
    const std::optional<std::string> pruned = withoutDeepValues(originalText);
    const std::string& text = pruned ? *pruned : originalText;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Room above the pruned depth; a text left unpruned because it is unbalanced fails anyway.
    builder["stackLimit"] = kMaxJsonDepth + 8;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(text.data(), text.data() + text.size(), &document, &errors);
    } catch (const std::exception& e) {
        // jsoncpp throws instead of failing on some inputs (nesting past its stack limit).
        errors = e.what();
        return false;
    }
}

}  // namespace

Node* SceneReader::loadText(const std::string& originalText, const std::string& fileName) {
    Json::Value document;
    std::string errors;
    if (!parseSceneText(originalText, document, errors)) {
        std::string firstLine = errors.substr(0, errors.find('\n'));
        ENGINE_LOG_WARN(kTag, "%s: not valid JSON (%s)", fileName.c_str(), firstLine.c_str());
        return nullptr;
    }
    if (!document.isObject() || !document["root"].isObject()) {
        ENGINE_LOG_WARN(kTag, "%s: not a scene file (no \"root\" node)", fileName.c_str());
        return nullptr;
    }
    // Every picture of the scene decoded at once, side by side, before the tree asks for them.
    if (TextureCache* cache = nodeServices().textureCache) {
        std::vector<std::string> pictures;
        collectPictures(document["root"], 0, pictures);
        cache->preload(pictures);
    }
    Builder tree(fileName);
    return tree.build(document["root"], "", 0, 0);
}

namespace {

// Adds the pages of the fonts that `node` and the nodes under it name to `names` (fonts that
// exist only; each is read once here and kept, so the label that shows it finds it loaded).
void collectFontPages(const Json::Value& node, int depth, std::vector<std::string>& names) {
    if (!node.isObject() || depth > SceneReader::kMaxDepth)
        return;
    const Json::Value& font = node["font"];
    if (font.isString() && Files::isSafeContentName(font.asString()) &&
        Files::getInstance()->fileExists(font.asString())) {
        if (std::shared_ptr<const BitmapFont> loaded = BitmapFont::load(font.asString())) {
            for (const std::string& page : loaded->getPageFiles()) {
                if (!page.empty())
                    names.push_back(page);
            }
        }
    }
    const Json::Value& children = node["children"];
    if (!children.isArray())
        return;
    for (const Json::Value& child : children) collectFontPages(child, depth + 1, names);
}

}  // namespace

std::vector<std::string> SceneReader::picturesOf(const std::string& fileName) {
    // Nothing is said here about a file that cannot be read or parsed: building it says so.
    std::optional<std::string> text = Files::getInstance()->readText(fileName);
    Json::Value document;
    std::string errors;
    if (!text || !parseSceneText(*text, document, errors))
        return {};
    std::vector<std::string> named, pictures;
    if (document.isObject() && document["root"].isObject()) {
        collectPictures(document["root"], 0, named);
        collectFontPages(document["root"], 0, named);
    }
    for (const std::string& name : named) {
        // Names that leave the content folder are refused when the scene is built.
        if (Files::isSafeContentName(name) &&
            std::find(pictures.begin(), pictures.end(), name) == pictures.end())
            pictures.push_back(name);
    }
    return pictures;
}

}  // namespace engine

#pragma once
// A node of the scene graph: a transform (position, anchor, content size, scale, rotation), a
// list of children it holds a reference to, a draw hook, a per-frame update and actions.
// Coordinates are design units with y up; rotation is in degrees, clockwise.

#include <cstdint>
#include <string>

#include "engine/base/Mat4.h"
#include "engine/base/RefCounted.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Renderer;

class Node : public RefCounted {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node();
    ~Node() override;

    // ---- tree -------------------------------------------------------------------------------
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    // Removes `child` for good: its actions, updates and listeners stop.
    void removeChild(Node* child);
    void removeAllChildren();
    void removeFromParent();
    // Takes this node off its parent but keeps its actions, updates and listeners, for a node
    // that is added somewhere else next.
    void detach();
    Node* getParent() const { return parent; }
    const RefVector<Node>& getChildren() const { return children; }
    size_t getChildrenCount() const { return children.size(); }
    // The first direct child with that name or tag; null when there is none.
    Node* getChildByName(const std::string& childName) const;
    Node* getChildByTag(int childTag) const;

    // ---- identity -----------------------------------------------------------------------------
    void setTag(int value) { tag = value; }
    int getTag() const { return tag; }
    void setName(const std::string& value) { name = value; }
    const std::string& getName() const { return name; }

    // ---- transform ----------------------------------------------------------------------------
    void setPosition(Vec2 value);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position; }
    float getPositionX() const { return position.x; }
    float getPositionY() const { return position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position.y)); }
    // The anchor, in fractions of the content size, is the point that sits at the position and
    // about which the node scales and turns.
    void setAnchorPoint(Vec2 value);
    const Vec2& getAnchorPoint() const { return anchorPoint; }
    virtual void setContentSize(const Size& value);
    const Size& getContentSize() const { return contentSize; }
    void setScale(float value);
    void setScale(float x, float y);
    float getScale() const { return scaleX; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    void setRotation(float degreesClockwise);
    float getRotation() const { return rotation; }

    // ---- drawing order ----------------------------------------------------------------------
    // Among siblings, lower local z draws first; equal values draw in order of arrival, where
    // arriving means being added or getting a local z value. Setting the value a node already
    // has changes nothing.
    void setDrawOrder(int value);
    int getDrawOrder() const { return localZOrder; }
    unsigned getInsertionOrder() const { return orderOfArrival; }
    // Order of the node's draw commands across the whole frame (0 for everything by default).
    void setGlobalDrawOrder(float value) { globalZOrder = value; }
    float getGlobalDrawOrder() const { return globalZOrder; }
    void setVisible(bool value) { visible = value; }
    bool isVisible() const { return visible; }

    // ---- colour -------------------------------------------------------------------------------
    void setColor(RgbColor value) { color = value; }
    RgbColor getColor() const { return color; }
    void setOpacity(uint8_t value) { opacity = value; }
    uint8_t getOpacity() const { return opacity; }

    // ---- space conversion -----------------------------------------------------------------------
    // The transform from this node's space to its parent's.
    Mat4 getNodeToParentTransform() const;
    Mat4 getNodeToWorldTransform() const;
    Mat4 getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // ---- life cycle -------------------------------------------------------------------------
    // Run when the node's scene starts or stops being the running scene, or when the node is
    // added to or removed from a running tree. Overrides must call the base version.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running; }
    // Stops actions, updates and input listeners for good.
    virtual void cleanup();

    // ---- per-frame work ---------------------------------------------------------------------
    // Calls `update` every frame while the node is running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float seconds);
    // Runs an action on this node; returns it.
    Action* runAction(Action* action);
    size_t getActionCount() const;

    // ---- drawing ------------------------------------------------------------------------------
    // Draws the node and its children under `parentTransform`.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform);
    // The draw hook: submits this node's own commands. Does nothing by default.
    virtual void draw(Renderer* renderer, const Mat4& transform);
    // Sorts children into drawing order (local z, then order of arrival) if something changed;
    // drawing and the touch dispatch walk them in that order.
    void sortAllChildren();

private:
    void insertChild(Node* child, int z);
    // Takes `child` off this node; with `doCleanup` its actions, updates and listeners stop.
    void takeOff(Node* child, bool doCleanup);

    Node* parent = nullptr;  // not owned
    RefVector<Node> children;
    bool childrenOrderDirty = false;

    std::string name;
    int tag = kInvalidTag;

    Vec2 position;
    Vec2 anchorPoint;
    Size contentSize;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;

    int localZOrder = 0;
    unsigned orderOfArrival = 0;
    float globalZOrder = 0.0f;
    bool visible = true;
    RgbColor color;
    uint8_t opacity = 255;

    bool running = false;
    bool updateScheduled = false;
};

}  // namespace engine

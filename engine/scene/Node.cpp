/*
 * Keeps a tree in which a parent holds references to its children and a child points back with a
 * plain pointer. Adding and removing drive the life cycle: onEnter and onExit pass down the tree
 * to resume or pause updates and actions, and cleanup drops them. Drawing walks the same tree from
 * visit, multiplying transforms on the way and sorting siblings only when a dirty flag asks for
 * it. Node services must be set before a node is entered, scheduled or destroyed.
 */
#include "engine/scene/Node.h"

#include <cassert>
#include <cmath>

#include "engine/base/RefPtr.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/NodeServices.h"

namespace engine {
namespace {

// One counter serves every parent. It starts at 1, since 0 is the default of a node neither added
// nor reordered yet.
unsigned nextOrderOfArrival() {
    static unsigned counter = 0;
    return ++counter;
}

}  // namespace

Node* Node::create() {
    return makeAutoreleased<Node>();
}

Node::Node() = default;

// The scheduled callback captures a raw `this`, so it must be gone before the node is. Children
// may outlive their parent through other references, hence the cleared back pointers.
Node::~Node() {
    const NodeServices& services = nodeServices();
    services.scheduler->unscheduleUpdate(this);
    services.actions->removeActionsOf(this);
    services.listeners->removeListenersOfNode(this);
    for (Node* child : children) child->parent = nullptr;
}

// ---- tree -----------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child->localZOrder);
}

void Node::addChild(Node* child, int z) {
    assert(child && "addChild(null)");
    assert(child->parent == nullptr && "the child already has a parent: remove it first");
    insertChild(child, z);
}

void Node::addChild(Node* child, int z, int childTag) {
    child->tag = childTag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& childName) {
    child->name = childName;
    addChild(child, z);
}

// The links are set before onEnter runs, so an override already sees its parent and z. Under a
// parent that is not running, the child enters later, with the parent's own onEnter.
void Node::insertChild(Node* child, int z) {
    children.pushBack(child);
    child->parent = this;
    child->localZOrder = z;
    child->orderOfArrival = nextOrderOfArrival();
    childrenOrderDirty = true;
    if (running)
        child->onEnter();
}

void Node::removeChild(Node* child) {
    takeOff(child, true);
}

void Node::takeOff(Node* child, bool doCleanup) {
    if (!child || child->parent != this || !children.contains(child))
        return;
    // Keep the child alive while it leaves: the list may hold the last reference.
    RefPtr<Node> keep(child);
    // The parent pointer stays set through onExit and cleanup, so overrides of both can still
    // reach the parent.
    if (running)
        child->onExit();
    if (doCleanup)
        child->cleanup();
    child->parent = nullptr;
    children.eraseObject(child);
}

void Node::removeAllChildren() {
    // removeChild changes `children`, so the loop walks a copy.
    RefVector<Node> leaving = children;
    for (Node* child : leaving) removeChild(child);
}

// If the parent's list holds the last reference, this node is destroyed before the call returns.
void Node::removeFromParent() {
    if (parent)
        parent->removeChild(this);
}

void Node::detach() {
    if (parent)
        parent->takeOff(this, false);
}

Node* Node::getChildByName(const std::string& childName) const {
    for (Node* child : children)
        if (child->name == childName)
            return child;
    return nullptr;
}

Node* Node::getChildByTag(int childTag) const {
    for (Node* child : children)
        if (child->tag == childTag)
            return child;
    return nullptr;
}

// ---- transform ------------------------------------------------------------------------------

void Node::setPosition(Vec2 value) {
    position = value;
}
void Node::setAnchorPoint(Vec2 value) {
    anchorPoint = value;
}
void Node::setContentSize(const Size& value) {
    contentSize = value;
}
void Node::setScale(float value) {
    scaleX = scaleY = value;
}
void Node::setScale(float x, float y) {
    scaleX = x;
    scaleY = y;
}
void Node::setRotation(float degreesClockwise) {
    rotation = degreesClockwise;
}

Mat4 Node::getNodeToParentTransform() const {
    // translate(position) * rotate(-rotation) * scale * translate(-anchor in points)
    const float radians = -rotation * static_cast<float>(M_PI) / 180.0f;
    // The negated angle turns clockwise with y up: 90 degrees gives c = 0 and s = -1, so the
    // node's x axis points down.
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float ax = anchorPoint.x * contentSize.width;
    const float ay = anchorPoint.y * contentSize.height;
    Mat4 m;
    m.m[0] = c * scaleX;
    m.m[1] = s * scaleX;
    m.m[4] = -s * scaleY;
    m.m[5] = c * scaleY;
    // Picks the translation that puts the anchor on the position. With position (200, 100),
    // content 100 x 50, anchor (0.5, 0.5), scale 2 and no rotation, ax = 50 and ay = 25, so the
    // translation is (100, 50) and the anchor maps to 2 * 50 + 100 = 200 and 2 * 25 + 50 = 100.
    m.m[12] = position.x - (m.m[0] * ax + m.m[4] * ay);
    m.m[13] = position.y - (m.m[1] * ax + m.m[5] * ay);
    return m;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 m = getNodeToParentTransform();
    for (const Node* p = parent; p; p = p->parent) m = p->getNodeToParentTransform() * m;
    return m;
}

Mat4 Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverseAffine();
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    return getWorldToNodeTransform().transformPoint(worldPoint);
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return getNodeToWorldTransform().transformPoint(nodePoint);
}

// ---- drawing order --------------------------------------------------------------------------

void Node::setDrawOrder(int value) {
    if (value == localZOrder)
        return;
    localZOrder = value;
    // A changed z counts as a new arrival, so the node draws after siblings already at that z.
    orderOfArrival = nextOrderOfArrival();
    if (parent)
        parent->childrenOrderDirty = true;
}

void Node::sortAllChildren() {
    if (!childrenOrderDirty)
        return;
    children.stableSort([](const Node* a, const Node* b) {
        if (a->localZOrder != b->localZOrder)
            return a->localZOrder < b->localZOrder;
        return a->orderOfArrival < b->orderOfArrival;
    });
    childrenOrderDirty = false;
}

// ---- life cycle -----------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter: a child added to this node by one of their onEnter calls then
    // enters through insertChild, and the copy below does not hold it, so it is not entered twice.
    running = true;
    const NodeServices& services = nodeServices();
    services.scheduler->setPaused(this, false);
    services.actions->resumeTarget(this);
    RefVector<Node> entering = children;
    for (Node* child : entering) child->onEnter();
}

void Node::onExit() {
    const NodeServices& services = nodeServices();
    services.scheduler->setPaused(this, true);
    services.actions->pauseTarget(this);
    RefVector<Node> leaving = children;
    for (Node* child : leaving) child->onExit();
    running = false;
}

void Node::cleanup() {
    const NodeServices& services = nodeServices();
    services.actions->removeActionsOf(this);
    services.scheduler->unscheduleUpdate(this);
    services.listeners->removeListenersOfNode(this);
    updateScheduled = false;
    RefVector<Node> all = children;
    for (Node* child : all) child->cleanup();
}

// ---- per-frame work -------------------------------------------------------------------------

void Node::scheduleUpdate() {
    Scheduler* scheduler = nodeServices().scheduler;
    scheduler->scheduleUpdate(this, [this](float seconds) { update(seconds); });
    // A node that is not running starts paused; onEnter lifts the pause.
    scheduler->setPaused(this, !running);
    updateScheduled = true;
}

void Node::unscheduleUpdate() {
    nodeServices().scheduler->unscheduleUpdate(this);
    updateScheduled = false;
}

void Node::update(float) {}

Action* Node::runAction(Action* action) {
    nodeServices().actions->addAction(action, this, !running);
    return action;
}

size_t Node::getActionCount() const {
    return nodeServices().actions->getActionCountOf(this);
}

// ---- drawing --------------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const Mat4& parentTransform) {
    if (!visible)
        return;
    const Mat4 transform = parentTransform * getNodeToParentTransform();
    // The split below needs sorted children: with z values -2, -1, 0 and 3, the first loop stops
    // at index 2, the node draws itself, and the second loop goes on from there.
    sortAllChildren();
    size_t i = 0;
    // Children with negative local z draw below the node itself.
    for (; i < children.size() && children[i]->localZOrder < 0; ++i) {
        children[i]->visit(renderer, transform);
    }
    draw(renderer, transform);
    for (; i < children.size(); ++i) children[i]->visit(renderer, transform);
}

void Node::draw(Renderer*, const Mat4&) {}

}  // namespace engine

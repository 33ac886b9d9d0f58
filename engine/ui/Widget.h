#pragma once
// The base of every UI widget: a node that can take touches, be switched off (enabled) or shown
// greyed (bright), and tell click handlers that it was tapped. A tap is a press and a release on
// the same widget; a widget that is touch-enabled takes the touches that land on it, so nothing
// drawn behind it sees them.

#include <functional>

#include "engine/input/TouchNode.h"
#include "engine/render/DrawCommand.h"
#include "engine/render/Vertex.h"

namespace engine {

class Event;
class Renderer;
class Texture;
class Touch;

// Called with the widget that was clicked.
using ClickHandler = std::function<void(RefCounted* sender)>;

// The touch listener, its registration and its return after a removal are TouchNode's.
class Widget : public TouchNode {
public:
    // The phases of one touch, as passed on to the widgets that contain the touched one.
    enum class TouchPhase { Began, Moved, Ended, Cancelled };

    // A finger that travels farther than this (design units) from where it pressed stops being a
    // tap for the widgets that contain a scrolling view (see PageView).
    static constexpr float kTapSlop = 10.0f;

    static Widget* create();
    Widget();
    ~Widget() override;
    bool init() override;

    // ---- touch --------------------------------------------------------------------------------
    // A touch-enabled widget takes (and swallows) touches that start inside it.
    void setTouchEnabled(bool enabled) override;
    // A disabled widget lets touches fall through to what is behind it.
    void setEnabled(bool value);
    bool isEnabled() const { return enabled; }
    // Not bright = the greyed (disabled) look; it does not change whether taps work.
    void setBright(bool value) { bright = value; }
    bool isBright() const { return bright; }
    // Whether a finger is pressing the widget now (and would click if it let go here).
    bool isHighlighted() const { return highlighted; }
    // Replaces the click handler (an empty function removes it).
    void setClickHandler(ClickHandler handler) { clickHandler = std::move(handler); }

    // Whether `worldPoint` lies on the widget's box (through scale and rotation) and inside every
    // clipping layout above it.
    bool hitTest(Vec2 worldPoint) const;
    // Whether `worldPoint` lies inside the clipping rectangles of all clipping ancestors.
    bool isInsideClippingAncestors(Vec2 worldPoint) const;
    // Ends the current press without a click (a containing view took the gesture over).
    void cancelPress() {
        highlighted = false;
        pressCancelled = true;
    }

    void cleanup() override;

    // Touch handling of this widget, called by its listener; overrides call the base version to
    // keep click behaviour.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    // A touch taken by `sender` (a widget inside this one) went through `phase`; scrolling
    // containers override this to take drags over from their children.
    virtual void onChildTouch(TouchPhase phase, Widget* sender, Touch* touch);
    // Runs the click handler (the handler may remove or release this widget).
    void fireClick();

    // Fills `quad` with `texture` stretched over `area` (node space) and submits it. `zoom`
    // scales the picture about the area's centre; colour and opacity come from the node.
    void submitPicture(Renderer* renderer, const Mat4& transform, Texture* texture,
                       const Rect& area, float zoom, VertexQuad& quad,
                       QuadDrawCommand& command) const;
    // Same, with a solid colour through the renderer's white texture.
    static void submitSolid(Renderer* renderer, const Mat4& transform, const Rect& area,
                            RgbaColor color, float globalOrder, VertexQuad& quad,
                            QuadDrawCommand& command);

private:
    void passTouchToAncestors(TouchPhase phase, Touch* touch);
    // Whether the widget is in the running scene, shown and enabled, and so are the nodes above
    // it (their visibility) and the widgets above it (enabled).
    bool canTakeTaps() const;

    bool enabled = true;
    bool bright = true;
    bool highlighted = false;
    bool pressCancelled = false;
    ClickHandler clickHandler;
};

}  // namespace engine

#pragma once
// One finger (or the mouse) on the screen. Locations are in world (design) units, y up.

#include "engine/base/RefCounted.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public RefCounted {
public:
    explicit Touch(int idIn) : id(idIn) {}

    int getId() const { return id; }
    Vec2 getLocation() const { return location; }
    // Movement since the previous report.
    Vec2 getDelta() const { return location - previousLocation; }

    // Called by the window: a new touch starts at `point`, or moves to it.
    void start(Vec2 point) { location = previousLocation = point; }
    void moveTo(Vec2 point) {
        previousLocation = location;
        location = point;
    }

private:
    int id;
    Vec2 location;
    Vec2 previousLocation;
};

}  // namespace engine

#pragma once
// An input event being dispatched: a touch or a key.

namespace engine {

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type typeIn) : type(typeIn) {}

    Type getType() const { return type; }

private:
    Type type;
};

}  // namespace engine

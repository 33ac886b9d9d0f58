#pragma once
// An input event being dispatched; a listener may stop it reaching the listeners after it.

namespace engine {

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type typeIn) : type(typeIn) {}

    Type getType() const { return type; }
    void stopPropagation() { stopped = true; }
    bool isStopped() const { return stopped; }

private:
    Type type;
    bool stopped = false;
};

}  // namespace engine

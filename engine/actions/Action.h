#pragma once
// Actions change a node over time (move, scale) or at a moment (call a function). The action
// manager steps them once a frame after the per-frame updates; a finished action is stopped and
// dropped. An action belongs to one node at a time and does not own it.

#include "engine/base/RefCounted.h"

namespace engine {

class Node;

class Action : public RefCounted {
public:
    // Called once when the action starts on `target`.
    virtual void startWithTarget(Node* target);
    // Called once when the action ends or is removed.
    virtual void stop();
    // Advances the action by `seconds`.
    virtual void step(float seconds) = 0;
    // Applies the action at progress `t` in [0, 1].
    virtual void update(float t) = 0;
    virtual bool isDone() const = 0;
    virtual float getDuration() const = 0;

    Node* getTarget() const { return target; }

protected:
    Node* target = nullptr;  // not owned
};

// An action that lasts a given time; progress is elapsed time over duration.
class TimedAction : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(float seconds) override;
    bool isDone() const override;
    float getDuration() const override { return duration; }
    float getElapsed() const { return elapsed; }

protected:
    explicit TimedAction(float durationIn) : duration(durationIn < 0 ? 0 : durationIn) {}

    float duration;
    float elapsed = 0.0f;
};

// An action that happens at once, on its first step.
class InstantAction : public Action {
public:
    void startWithTarget(Node* target) override;
    void step(float seconds) override;
    bool isDone() const override { return done; }
    float getDuration() const override { return 0.0f; }

protected:
    InstantAction() = default;

private:
    bool done = false;
};

}  // namespace engine

#pragma once
// Actions change a node over time (move, scale) or at a moment (call a function). The action
// manager steps them once a frame after the per-frame updates; a finished action is stopped and
// dropped. An action belongs to one node at a time and does not own it. Below the bases are the
// kinds the game uses: move to, scale to, wait, one after another, all at once, a function call.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/RefCounted.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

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

// Moves the node's position in a straight line to `to`.
class MoveTo : public TimedAction {
public:
    static MoveTo* create(float seconds, Vec2 to);
    MoveTo(float seconds, Vec2 to) : TimedAction(seconds), end(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 start;
    Vec2 end;
};

// Changes the node's scale to (sx, sy).
class ScaleTo : public TimedAction {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float sx, float sy);
    ScaleTo(float seconds, float sx, float sy) : TimedAction(seconds), endX(sx), endY(sy) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float startX = 1.0f, startY = 1.0f;
    float endX, endY;
};

// Waits.
class Delay : public TimedAction {
public:
    static Delay* create(float seconds);
    explicit Delay(float seconds) : TimedAction(seconds) {}
    void update(float) override {}
};

// Runs its actions one after the other; an action starts when the one before has finished.
class Sequence : public TimedAction {
public:
    static Sequence* create(std::initializer_list<Action*> actions);
    explicit Sequence(std::initializer_list<Action*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefVector<Action> actions;
    std::vector<float> starts;
    std::vector<bool> started;
    std::vector<bool> finished;
};

// Runs its actions at the same time; it lasts as long as the longest.
class Parallel : public TimedAction {
public:
    static Parallel* create(std::initializer_list<Action*> actions);
    explicit Parallel(std::initializer_list<Action*> actions);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    RefVector<Action> actions;
    std::vector<bool> finished;
};

// Calls a function once.
class CallFunction : public InstantAction {
public:
    static CallFunction* create(std::function<void()> function);
    explicit CallFunction(std::function<void()> functionIn) : function(std::move(functionIn)) {}
    void update(float t) override;

private:
    std::function<void()> function;
};

}  // namespace engine

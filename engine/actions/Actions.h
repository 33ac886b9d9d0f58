#pragma once
// The actions the game uses: move to, scale to, wait, a sequence, a spawn, a function call.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {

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

// Runs its actions together; it lasts as long as the longest.
class Together : public TimedAction {
public:
    static Together* create(std::initializer_list<Action*> actions);
    explicit Together(std::initializer_list<Action*> actions);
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

/*
 * Implements actions that change a node over time. A timed action's step turns elapsed seconds
 * into a fraction from 0 to 1 and passes it to update, which does the work; instant actions update
 * once with 1. Sequence and Parallel are timed actions themselves and drive their children through
 * startWithTarget, update and stop, never through step. A null target means stopped, and
 * composites check it after each child because a called function may stop them midway.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Steps of 1/60 s add up to slightly less than the duration in float; this much is "done".
constexpr float kTimeEpsilon = 1e-5f;

// Runs in the constructor's base initializer, so it reads the list rather than members. Null
// entries are not allowed.
float sumOfDurations(std::initializer_list<Action*> actions) {
    float sum = 0.0f;
    for (Action* action : actions) sum += action->getDuration();
    return sum;
}

float longestDuration(std::initializer_list<Action*> actions) {
    float longest = 0.0f;
    for (Action* action : actions) longest = std::max(longest, action->getDuration());
    return longest;
}

}  // namespace

// ---- base -----------------------------------------------------------------------------------

void Action::startWithTarget(Node* node) {
    target = node;
}
void Action::stop() {
    target = nullptr;
}

void TimedAction::startWithTarget(Node* node) {
    Action::startWithTarget(node);
    elapsed = 0.0f;
}

// Once done, the fraction is exactly 1, so the end value is reached despite float error: with a
// duration of 0.5, an elapsed time of 0.499995 already gives 1. Testing the duration first also
// avoids dividing by zero.
void TimedAction::step(float seconds) {
    elapsed += seconds;
    update(isDone() || duration <= 0.0f ? 1.0f : std::min(1.0f, elapsed / duration));
}

bool TimedAction::isDone() const {
    return elapsed >= duration - kTimeEpsilon;
}

void InstantAction::startWithTarget(Node* node) {
    Action::startWithTarget(node);
    done = false;
}

void InstantAction::step(float) {
    if (done)
        return;
    // Set before update, so a step made from within the called function does not run it again.
    done = true;
    update(1.0f);
}

// ---- MoveTo, ScaleTo, Delay -------------------------------------------------------------

MoveTo* MoveTo::create(float seconds, Vec2 to) {
    return makeAutoreleased<MoveTo>(seconds, to);
}

// The starting position is read when the action starts, not when it is created, so a move later in
// a sequence continues from wherever the node is by then.
void MoveTo::startWithTarget(Node* node) {
    TimedAction::startWithTarget(node);
    start = node->getPosition();
}

void MoveTo::update(float t) {
    if (target)
        target->setPosition(start + (end - start) * t);
}

ScaleTo* ScaleTo::create(float seconds, float scale) {
    return makeAutoreleased<ScaleTo>(seconds, scale, scale);
}

ScaleTo* ScaleTo::create(float seconds, float sx, float sy) {
    return makeAutoreleased<ScaleTo>(seconds, sx, sy);
}

void ScaleTo::startWithTarget(Node* node) {
    TimedAction::startWithTarget(node);
    startX = node->getScaleX();
    startY = node->getScaleY();
}

void ScaleTo::update(float t) {
    if (target)
        target->setScale(startX + (endX - startX) * t, startY + (endY - startY) * t);
}

Delay* Delay::create(float seconds) {
    return makeAutoreleased<Delay>(seconds);
}

// ---- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> list) {
    return makeAutoreleased<Sequence>(list);
}

// Records when each child begins: durations 0.2, 0 and 0.3 give starts 0, 0.2 and 0.2, and a total
// of 0.5.
Sequence::Sequence(std::initializer_list<Action*> list) : TimedAction(sumOfDurations(list)) {
    float at = 0.0f;
    for (Action* action : list) {
        actions.pushBack(action);
        starts.push_back(at);
        at += action->getDuration();
    }
}

// No child starts here; update starts each one when its turn comes, so that it reads the node as
// its predecessors left it.
void Sequence::startWithTarget(Node* node) {
    TimedAction::startWithTarget(node);
    started.assign(actions.size(), false);
    finished.assign(actions.size(), false);
}

void Sequence::update(float t) {
    const float at = t * duration;
    Node* node = target;
    for (size_t k = 0; k < actions.size(); ++k) {
        if (finished[k])
            continue;
        // At t = 1 the start times are ignored, so rounding in the sums cannot leave a last child
        // unplayed.
        if (k > 0 && at < starts[k] && t < 1.0f)
            break;
        // Holds a reference while the child runs, since a function it calls may drop the others.
        RefPtr<Action> action(actions[k]);
        if (!started[k]) {
            started[k] = true;
            action->startWithTarget(node);
        }
        const float length = action->getDuration();
        const float local = (length <= 0.0f || t >= 1.0f)
                                ? 1.0f
                                : std::min(1.0f, std::max(0.0f, (at - starts[k]) / length));
        action->update(local);
        if (local < 1.0f)
            break;
        finished[k] = true;
        action->stop();
        // A function call may have removed the target and its actions; stop here if so.
        if (!target)
            break;
    }
}

// Stops only a child in progress, as update has stopped the finished ones. The size check covers a
// sequence that was never started, whose flags are still empty.
void Sequence::stop() {
    for (size_t k = 0; k < actions.size(); ++k) {
        if (k < started.size() && started[k] && !finished[k])
            actions[k]->stop();
    }
    TimedAction::stop();
}

// ---- Parallel ----------------------------------------------------------------------------------

Parallel* Parallel::create(std::initializer_list<Action*> list) {
    return makeAutoreleased<Parallel>(list);
}

// The longest child sets the duration; shorter ones finish early. With 0.2 and 0.5, t = 0.5 means
// 0.25 seconds: the first child is finished and the second is halfway.
Parallel::Parallel(std::initializer_list<Action*> list) : TimedAction(longestDuration(list)) {
    for (Action* action : list) actions.pushBack(action);
}

void Parallel::startWithTarget(Node* node) {
    TimedAction::startWithTarget(node);
    finished.assign(actions.size(), false);
    // All children start at once, so each reads the node before any of them has changed it.
    for (Action* action : actions) action->startWithTarget(node);
}

void Parallel::update(float t) {
    const float at = t * duration;
    for (size_t k = 0; k < actions.size(); ++k) {
        if (finished[k])
            continue;
        RefPtr<Action> action(actions[k]);
        const float length = action->getDuration();
        const float local = (length <= 0.0f || t >= 1.0f) ? 1.0f : std::min(1.0f, at / length);
        action->update(local);
        if (local >= 1.0f) {
            finished[k] = true;
            action->stop();
        }
        // Once a child has caused this action to be stopped, the remaining children must not be
        // updated.
        if (!target)
            break;
    }
}

void Parallel::stop() {
    for (size_t k = 0; k < actions.size(); ++k) {
        if (k < finished.size() && !finished[k])
            actions[k]->stop();
    }
    TimedAction::stop();
}

// ---- CallFunction -------------------------------------------------------------------------------

CallFunction* CallFunction::create(std::function<void()> function) {
    return makeAutoreleased<CallFunction>(std::move(function));
}

void CallFunction::update(float) {
    // Calling an empty std::function would throw, so an action made without one does nothing.
    if (function)
        function();
}

}  // namespace engine

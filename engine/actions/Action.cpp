#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// Steps of 1/60 s add up to slightly less than the duration in float; this much is "done".
constexpr float kTimeEpsilon = 1e-5f;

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

void Action::startWithTarget(Node* node) { target = node; }
void Action::stop() { target = nullptr; }

void ActionInterval::startWithTarget(Node* node) {
    Action::startWithTarget(node);
    elapsed = 0.0f;
}

void ActionInterval::step(float seconds) {
    elapsed += seconds;
    update(isDone() || duration <= 0.0f ? 1.0f : std::min(1.0f, elapsed / duration));
}

bool ActionInterval::isDone() const { return elapsed >= duration - kTimeEpsilon; }

void ActionInstant::startWithTarget(Node* node) {
    Action::startWithTarget(node);
    done = false;
}

void ActionInstant::step(float) {
    if (done) return;
    done = true;
    update(1.0f);
}

// ---- MoveTo, ScaleTo, DelayTime -------------------------------------------------------------

MoveTo* MoveTo::create(float seconds, Vec2 to) { return makeAutoreleased<MoveTo>(seconds, to); }

void MoveTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    start = node->getPosition();
}

void MoveTo::update(float t) {
    if (target) target->setPosition(start + (end - start) * t);
}

ScaleTo* ScaleTo::create(float seconds, float scale) {
    return makeAutoreleased<ScaleTo>(seconds, scale, scale);
}

ScaleTo* ScaleTo::create(float seconds, float sx, float sy) {
    return makeAutoreleased<ScaleTo>(seconds, sx, sy);
}

void ScaleTo::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    startX = node->getScaleX();
    startY = node->getScaleY();
}

void ScaleTo::update(float t) {
    if (target) target->setScale(startX + (endX - startX) * t, startY + (endY - startY) * t);
}

DelayTime* DelayTime::create(float seconds) { return makeAutoreleased<DelayTime>(seconds); }

// ---- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<Action*> list) {
    return makeAutoreleased<Sequence>(list);
}

Sequence::Sequence(std::initializer_list<Action*> list) : ActionInterval(sumOfDurations(list)) {
    float at = 0.0f;
    for (Action* action : list) {
        actions.pushBack(action);
        starts.push_back(at);
        at += action->getDuration();
    }
}

void Sequence::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    started.assign(actions.size(), false);
    finished.assign(actions.size(), false);
}

void Sequence::update(float t) {
    const float at = t * duration;
    Node* node = target;
    for (size_t k = 0; k < actions.size(); ++k) {
        if (finished[k]) continue;
        if (k > 0 && at < starts[k] && t < 1.0f) break;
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
        if (local < 1.0f) break;
        finished[k] = true;
        action->stop();
        // A function call may have removed the target and its actions; stop here if so.
        if (!target) break;
    }
}

void Sequence::stop() {
    for (size_t k = 0; k < actions.size(); ++k) {
        if (k < started.size() && started[k] && !finished[k]) actions[k]->stop();
    }
    ActionInterval::stop();
}

// ---- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<Action*> list) { return makeAutoreleased<Spawn>(list); }

Spawn::Spawn(std::initializer_list<Action*> list) : ActionInterval(longestDuration(list)) {
    for (Action* action : list) actions.pushBack(action);
}

void Spawn::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    finished.assign(actions.size(), false);
    for (Action* action : actions) action->startWithTarget(node);
}

void Spawn::update(float t) {
    const float at = t * duration;
    for (size_t k = 0; k < actions.size(); ++k) {
        if (finished[k]) continue;
        RefPtr<Action> action(actions[k]);
        const float length = action->getDuration();
        const float local =
            (length <= 0.0f || t >= 1.0f) ? 1.0f : std::min(1.0f, at / length);
        action->update(local);
        if (local >= 1.0f) {
            finished[k] = true;
            action->stop();
        }
        if (!target) break;
    }
}

void Spawn::stop() {
    for (size_t k = 0; k < actions.size(); ++k) {
        if (k < finished.size() && !finished[k]) actions[k]->stop();
    }
    ActionInterval::stop();
}

// ---- CallFunc -------------------------------------------------------------------------------

CallFunc* CallFunc::create(std::function<void()> function) {
    return makeAutoreleased<CallFunc>(std::move(function));
}

void CallFunc::update(float) {
    if (function) function();
}

}  // namespace engine

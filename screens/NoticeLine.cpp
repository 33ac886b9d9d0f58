/*
 * Builds the notice band and delays a callback until the records save is no longer pending. The
 * label is measured unscaled first, since both its final scale and the band's height come from
 * that size. The waiting part polls GameData through a per-frame update.
 */
#include "screens/NoticeLine.h"

#include <algorithm>

#include "data/GameData.h"
#include "engine/base/Scheduler.h"
#include "engine/platform/Controller.h"
#include "engine/scene/Label.h"
#include "engine/ui/Layout.h"

namespace {

constexpr const char* kFont = "fonts/puzzle.fnt";
constexpr float kTextScale = 0.5f;  // the font is drawn at 48 px: half of it reads as a note
constexpr float kPadding = 12.0f;

}  // namespace

engine::Node* createNoticeLine(const std::string& text, float width) {
    engine::Label* label = engine::Label::createWithFont(kFont, text);
    label->setColor(engine::RgbColor{255, 236, 160});
    const engine::Size textSize = label->getContentSize();
    float scale = kTextScale;
    // With width 700 the text has 676 units of room; a label 2000 wide would take 1000 at half
    // scale, so it gets 0.338.
    if (textSize.width * scale > width - 2 * kPadding && textSize.width > 0)
        scale = (width - 2 * kPadding) / textSize.width;
    label->setScale(scale);

    engine::Layout* band = engine::Layout::create();
    band->setName(kNoticeLineName);
    band->setBackgroundKind(engine::Layout::BackgroundKind::Solid);
    band->setBackgroundColor(engine::RgbColor{40, 16, 16});
    band->setBackgroundOpacity(210);
    const float height = std::max(textSize.height * scale + kPadding, 1.0f);
    band->setContentSize(engine::Size(width, height));
    band->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(engine::Vec2(width / 2, height / 2));
    band->addChild(label);
    return band;
}

void whenSaveIsSettled(engine::Node* owner, const std::function<void()>& then) {
    if (!GameData::getInstance()->isSavePending()) {
        // Here the callback runs before this function returns, so callers must set their own state
        // first, as refreshNote does with watchingSave.
        then();
        return;
    }
    engine::Node* watcher = engine::Node::create();
    owner->addChild(watcher);
    engine::Scheduler* scheduler = engine::Controller::getInstance()->getScheduler();
    scheduler->scheduleUpdate(watcher, [scheduler, watcher, then](float) {
        if (GameData::getInstance()->isSavePending())
            return;
        // Unscheduled before the callback, so that it runs once.
        scheduler->unscheduleUpdate(watcher);
        then();
    });
}

#include "screens/MainScene.h"

#include <functional>
#include <string>

#include "data/GameData.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/ui/Button.h"
#include "screens/NoticeLine.h"
#include "screens/PackageListScene.h"
#include "screens/RecordScene.h"
#include "sound/Sound.h"

using engine::Button;
using engine::Controller;
using engine::RefCounted;

namespace {

constexpr const char* kTag = "menu";
constexpr const char* kMenuMusic = "music/gamebg.mp3";
// Where the note of a game that keeps no results sits: across the top of the screen.
constexpr float kNoteY = 1240.0f;
constexpr float kNoteWidth = 700.0f;

}  // namespace

MainScene* MainScene::create() {
    MainScene* scene = engine::makeAutoreleased<MainScene>();
    // The pool frees a scene whose set-up failed at the end of the frame.
    return scene->init() ? scene : nullptr;
}

MainScene::~MainScene() = default;

bool MainScene::init() {
    if (!Scene::init())
        return false;
    playMusic(kMenuMusic);

    engine::Node* root = engine::SceneReader::loadFile(kSceneFile);
    if (!root)
        return true;  // logged by the reader; the back key still ends the game
    addChild(root);

    refreshNote();

    std::string missing;
    auto findButton = [&](const char* name) {
        auto* button = dynamic_cast<Button*>(root->getChildByName(name));
        if (!button)
            missing += std::string(missing.empty() ? "\"" : ", \"") + name + "\"";
        return button;
    };
    auto onClick = [](Button* button, std::function<void(RefCounted*)> handler) {
        if (button)
            button->setClickHandler(clickWithSound(std::move(handler)));
    };

    voiceButton = findButton("voice");
    // A switch that cannot be written (a full disk, a read-only folder) is told at once.
    onClick(voiceButton, [this](RefCounted* sender) {
        onMusicSwitch(sender);
        refreshNote();
    });
    Button* easy = findButton("easy");
    Button* medium = findButton("medium");
    insaneButton = findButton("insane");
    Button* record = findButton("record");
    onClick(easy,
            [this](RefCounted*) { open([] { return PackageListScene::create(kGameLevelEasy); }); });
    onClick(medium, [this](RefCounted*) {
        open([] { return PackageListScene::create(kGameLevelMedium); });
    });
    // Locked, the insane button still takes a press: it shakes (with the button sound) and
    // stays shut, so that the player sees it answer.
    onClick(insaneButton, [this](RefCounted*) {
        if (GameData::getInstance()->IsInsanceEnable())
            open([] { return PackageListScene::create(kGameLevelInsane); });
        else
            shakeLockedButton();
    });
    onClick(record, [this](RefCounted*) { open([] { return RecordScene::create(); }); });
    if (!missing.empty()) {
        ENGINE_LOG_WARN(kTag, "%s: no button %s; the menu goes on without it", kSceneFile,
                        missing.c_str());
    }
    return true;
}

void MainScene::onEnter() {
    Scene::onEnter();
    refreshNote();
    GameData* data = GameData::getInstance();
    if (voiceButton) {
        const char* picture = speakerPicture(data->isMusicOn());
        voiceButton->loadNormalPicture(picture);
        voiceButton->loadPressedPicture(picture);
    }
    if (insaneButton) {
        const bool unlocked = data->IsInsanceEnable();
        insaneButton->setBright(unlocked);
        if (unlocked)
            insaneButton->setPositionX(kInsaneUnlockedX);
    }
}

// A second game on the same records folder plays, but keeps nothing: the player is told before
// playing, not only when a result is lost. A change that could not be written (the sound switch
// or a result, on a full disk or a read-only folder) is told too, until a later save works.
void MainScene::refreshNote() {
    // Where the storage answers later (the browser's), the note waits for its answer.
    if (GameData::getInstance()->isSavePending()) {
        if (!watchingSave) {
            watchingSave = true;
            whenSaveIsSettled(this, [this] {
                watchingSave = false;
                refreshNote();
            });
        }
        return;
    }
    std::string text;
    const std::string& off = GameData::savingOffNote();
    const std::string unsaved = GameData::getInstance()->getUnsavedReason();
    if (!off.empty())
        text = "Results are not kept: " + off;
    else if (!unsaved.empty())
        text = "Changes are not kept: " + unsaved;
    if (text == noteText)
        return;
    if (note) {
        note->removeFromParent();
        note = nullptr;
    }
    noteText = text;
    if (text.empty())
        return;
    note = createNoticeLine(text, kNoteWidth);
    note->setPosition(engine::Vec2(360.0f, kNoteY));
    addChild(note, 1);
}

void MainScene::shakeLockedButton() {
    if (!insaneButton || insaneButton->getActionCount() > 0)
        return;  // already shaking
    const engine::Vec2 rest = insaneButton->getPosition();
    auto to = [rest](float dx) {
        return engine::MoveTo::create(kShakeStepSeconds, rest + engine::Vec2(dx, 0));
    };
    insaneButton->runAction(
        engine::Sequence::create({to(kShakeDistance), to(-kShakeDistance), to(kShakeDistance / 2),
                                  to(-kShakeDistance / 2), to(0)}));
}

void MainScene::open(const engine::SceneMaker& make) {
    Controller* controller = Controller::getInstance();
    const size_t count = controller->getSceneCount();
    if (count == 0 || controller->getSceneAt(count - 1) != this)
        return;
    controller->pushScene(make);
}

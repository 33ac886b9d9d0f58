#include "screens/RecordScene.h"

#include <map>
#include <string>

#include "app/Sound.h"
#include "data/GameData.h"
#include "data/ImageItem.h"
#include "engine/base/Log.h"
#include "engine/loader/SceneReader.h"
#include "engine/platform/Controller.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PageView.h"
#include "screens/ChildFinder.h"
#include "screens/GridLayout.h"
#include "screens/PageWithIndex.h"
#include "screens/PictureZoom.h"

using engine::Button;
using engine::Controller;
using engine::ImageView;
using engine::Layout;
using engine::Node;
using engine::Object;
using engine::PageView;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "records";
constexpr const char* kSceneFile = "PackageListScene.csb";
constexpr const char* kBackingPicture = "img/white.png";
constexpr const char* kStarPicture = "img/star.png";
// A page turns after a drag of this share of the paged area's width.
constexpr float kScrollThresholdShare = 1.0f / 7.0f;
constexpr float kTopMargin = 20.0f;
constexpr float kRowSpacing = 10.0f;
constexpr float kColumnSpacing = 5.0f;

using Records = std::map<std::string, ImageItem>;

// Builds page p of the records: its own copy of the records, the paged view it fills and the
// screen the enlarged pictures appear over (both not owned; they outlive the builder, which the
// paged area holds).
class RecordPageBuilder {
public:
    RecordPageBuilder(Records records, PageView* pageView, RecordScene* screen)
        : records(std::move(records)), pageView(pageView), screen(screen) {}

    engine::Widget* operator()(int page) const {
        const Size size = pageView->getContentSize();
        GridLayout* grid = GridLayout::create();
        grid->setColumns(RecordScene::kColumns);
        grid->setMargin(kTopMargin, kRowSpacing, kColumnSpacing);
        grid->setItemSize(Size(RecordScene::kCellSize, RecordScene::kCellSize));
        grid->setContentSize(size);
        grid->setPosition(0, size.height);

        const size_t first = static_cast<size_t>(page) * RecordScene::kPicturesPerPage;
        auto entry = records.begin();
        for (size_t i = 0; i < first && entry != records.end(); ++i) ++entry;
        for (size_t i = first; entry != records.end() && i < first + RecordScene::kPicturesPerPage;
             ++i, ++entry) {
            grid->addWidget(makeCell(entry->first, entry->second));
        }
        return grid;
    }

private:
    Layout* makeCell(const std::string& picture, const ImageItem& item) const {
        Layout* cell = Layout::create();
        cell->setContentSize(Size(RecordScene::kCellSize, RecordScene::kCellSize));
        ImageView* backing = ImageView::create(kBackingPicture);
        backing->setPosition(0, 0);
        cell->addChild(backing);

        // A picture that is gone leaves its cell empty; scaling a picture of no size to the
        // thumbnail would be meaningless.
        engine::Texture* texture = Controller::getInstance()->getTextureCache()->getOrLoad(picture);
        if (!texture || texture->getPixelWidth() == 0 || texture->getPixelHeight() == 0) {
            ENGINE_LOG_WARN(kTag,
                            "picture \"%s\" of the records cannot be loaded; its cell stays "
                            "empty",
                            picture.c_str());
            return cell;
        }
        Button* thumbnail = Button::create(picture, picture, "", engine::PictureSource::File);
        thumbnail->setAnchorPoint(Vec2(0.5f, 0.5f));
        thumbnail->setPosition(RecordScene::kThumbnailOffsetX, RecordScene::kThumbnailOffsetY);
        const Size thumbSize = thumbnail->getContentSize();
        const float sx = RecordScene::kThumbnailSize / thumbSize.width;
        const float sy = RecordScene::kThumbnailSize / thumbSize.height;
        thumbnail->setScale(sx, sy);
        thumbnail->setPressedZoomEnabled(false);
        RecordScene* zoomScreen = screen;
        thumbnail->setClickHandler(clickWithSound([zoomScreen, picture](Object* sender) {
            if (auto* node = dynamic_cast<Node*>(sender))
                showPictureZoom(zoomScreen, node, picture, RecordScene::kZoomLayerName);
        }));
        cell->addChild(thumbnail);

        if (!item.records.empty())
            addStars(thumbnail, item.records.front().stars);
        return cell;
    }

    // The stars of a result in the thumbnail's lower-right corner, right to left, at the star
    // picture's own pixel size whatever the thumbnail's scale.
    static void addStars(Button* thumbnail, uint32_t stars) {
        engine::Texture* star =
            Controller::getInstance()->getTextureCache()->getOrLoad(kStarPicture);
        if (!star)
            return;  // logged by the texture cache
        const int sw = star->getPixelWidth();
        const int sh = star->getPixelHeight();
        const float sx = thumbnail->getScaleX();
        const float sy = thumbnail->getScaleY();
        float x = thumbnail->getContentSize().width -
                  static_cast<float>(sw / 2 + RecordScene::kStarRightInset) / sx;
        const float y = static_cast<float>(sh / 2 + RecordScene::kStarBottomInset) / sy;
        for (uint32_t k = 0; k < stars; ++k) {
            ImageView* view = ImageView::create(kStarPicture);
            view->setPosition(x, y);
            view->setScale(1.0f / sx, 1.0f / sy);
            thumbnail->addChild(view);
            x -= static_cast<float>(sw + RecordScene::kStarGap) / sx;
        }
    }

    Records records;
    PageView* pageView;   // not owned
    RecordScene* screen;  // not owned
};

}  // namespace

RecordScene* RecordScene::create() {
    RecordScene* scene = engine::makeAutoreleased<RecordScene>();
    // The pool frees a scene whose set-up failed at the end of the frame.
    return scene->init() ? scene : nullptr;
}

bool RecordScene::init() {
    if (!Scene::init())
        return false;
    Node* root = engine::SceneReader::createNodeWithSceneFile(kSceneFile);
    if (!root)
        return true;  // logged by the reader; the back key still closes the screen
    addChild(root);

    ChildFinder finder(kTag, kSceneFile);
    Node* panel = finder.find<Node>(root, "", "Panel_1");
    if (auto* close = finder.find<engine::Widget>(panel, "Panel_1", "close")) {
        close->setClickHandler(
            clickWithSound([](Object*) { Controller::getInstance()->popScene(); }));
    }
    Node* area = finder.find<Node>(panel, "Panel_1", "Panel_2");
    Node* container = finder.find<Node>(area, "Panel_1/Panel_2", "packages");
    finder.report();
    if (!container)
        return true;

    const Size size = container->getContentSize();
    PageView* pageView = PageView::create();
    pageView->setCustomScrollThreshold(size.width * kScrollThresholdShare);
    pageView->setContentSize(size);
    pageView->setClippingEnabled(true);
    pageView->setClippingType(Layout::ClippingType::SCISSOR);

    Records records = GameData::getInstance()->getAllRecords();
    const int pageCount =
        static_cast<int>((records.size() + kPicturesPerPage - 1) / kPicturesPerPage);
    container->addChild(
        PageWithIndex::create(pageView, pageView->getContentSize(), pageCount,
                              RecordPageBuilder(std::move(records), pageView, this)));
    return true;
}

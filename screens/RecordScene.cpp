#include "screens/RecordScene.h"

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/GameData.h"
#include "data/ImageItem.h"
#include "data/Thumbnails.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/NodeServices.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "screens/BrowseScreen.h"
#include "screens/GridLayout.h"
#include "screens/PictureZoom.h"
#include "sound/Sound.h"

using engine::Button;
using engine::Layout;
using engine::Size;

namespace {

constexpr const char* kTag = "records";
constexpr const char* kBackingPicture = "img/white.png";
constexpr float kTopMargin = 20.0f;
constexpr float kRowSpacing = 10.0f;
constexpr float kColumnSpacing = 5.0f;
constexpr const char* kFont = "fonts/puzzle.fnt";

using Records = std::map<std::string, ImageItem>;

// Builds page p of the records from its own copy of them, for a paged area of `areaSize`; the
// enlarged pictures appear over `screen` (not owned: it outlives the builder, which its paged
// area holds).
class RecordPageBuilder {
public:
    RecordPageBuilder(Records records, Size areaSize, RecordScene* screen)
        : records(std::move(records)), areaSize(areaSize), screen(screen) {}

    engine::Widget* operator()(int page) const {
        GridLayout* grid =
            createPageGrid(areaSize, Size(RecordScene::kCellSize, RecordScene::kCellSize),
                           kTopMargin, kRowSpacing, kColumnSpacing);
        if (!grid)
            return nullptr;

        const size_t first = static_cast<size_t>(page) * RecordScene::kPicturesPerPage;
        if (first >= records.size())
            return grid;
        auto entry = std::next(records.begin(), static_cast<long>(first));
        // The page's pictures and backing, decoded side by side.
        std::vector<std::string> pictures = {kBackingPicture};
        for (auto at = entry;
             at != records.end() && pictures.size() <= RecordScene::kPicturesPerPage; ++at)
            pictures.push_back(cellPicture(at->first));
        engine::nodeServices().textureCache->setShownSquare({pictures.begin() + 1, pictures.end()});
        engine::nodeServices().textureCache->preload(pictures);
        for (size_t i = 0; entry != records.end() && i < RecordScene::kPicturesPerPage;
             ++i, ++entry) {
            grid->addWidget(makeCell(entry->first, entry->second));
        }
        return grid;
    }

private:
    // The white backing with the thumbnail of `picture` and the stars of its first result.
    Layout* makeCell(const std::string& picture, const ImageItem& item) const {
        Layout* cell = Layout::create();
        cell->setContentSize(Size(RecordScene::kCellSize, RecordScene::kCellSize));
        cell->addChild(engine::ImageView::create(kBackingPicture));

        // A picture that is gone or refused (named once by the texture cache) leaves its backing
        // empty: there is nothing to scale to the thumbnail or to enlarge. Its result is kept
        // all the same, so its stars show where they would lie on the picture.
        const std::string shown = cellPicture(picture);
        if (!engine::nodeServices().textureCache->getOrLoadSquare(shown)) {
            engine::Node* place = engine::Node::create();
            place->setContentSize(Size(RecordScene::kThumbnailSize, RecordScene::kThumbnailSize));
            place->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            place->setPosition(RecordScene::kThumbnailOffsetX, RecordScene::kThumbnailOffsetY);
            cell->addChild(place);
            if (!item.records.empty())
                addResultStars(place, item.records.front().stars);
            return cell;
        }
        Button* thumbnail = Button::create(shown, shown, "");
        thumbnail->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        thumbnail->setPosition(RecordScene::kThumbnailOffsetX, RecordScene::kThumbnailOffsetY);
        const Size size = thumbnail->getContentSize();
        thumbnail->setScale(RecordScene::kThumbnailSize / size.width,
                            RecordScene::kThumbnailSize / size.height);
        thumbnail->setPressedZoomEnabled(false);
        RecordScene* over = screen;
        thumbnail->setClickHandler(clickWithSound([over, picture](engine::RefCounted* sender) {
            if (auto* node = dynamic_cast<engine::Node*>(sender))
                showPictureZoom(over, node, picture, RecordScene::kZoomLayerName);
        }));
        cell->addChild(thumbnail);
        if (!item.records.empty())
            addResultStars(thumbnail, item.records.front().stars);
        return cell;
    }

    Records records;
    Size areaSize;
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
    engine::Node* area = loadBrowseScreen(this, kTag, "Records");
    if (!area)
        return true;  // logged; the back key still closes the screen
    Records records = GameData::getInstance()->getAllRecords();
    // A picture whose results were all unreadable (a damaged file) has none to show.
    for (auto it = records.begin(); it != records.end();)
        it = it->second.records.empty() ? records.erase(it) : std::next(it);
    if (records.empty()) {
        // An empty box would look broken: say why it is empty.
        engine::Label* empty = engine::Label::createWithFont(kFont, kNoRecordsText);
        empty->setColor(engine::RgbColor{255, 255, 255});
        empty->setName(kNoRecordsName);
        empty->setPosition(
            engine::Vec2(area->getContentSize().width / 2, area->getContentSize().height / 2));
        area->addChild(empty);
    }
    const auto pageCount =
        static_cast<int>((records.size() + kPicturesPerPage - 1) / kPicturesPerPage);
    addPagedView(area, pageCount,
                 RecordPageBuilder(std::move(records), area->getContentSize(), this));
    return true;
}

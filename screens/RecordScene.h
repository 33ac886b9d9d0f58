#pragma once
// The records screen: every picture with a stored result, four to a page in a two-column grid on
// a paged view with page dots, each as a square thumbnail on a white backing with the stars of
// its first stored result. A tap enlarges the picture over a dimmed screen; a tap on it returns
// it. The pages come from a copy of the records taken when the screen is made. Laid out by the
// package list's scene file.

#include <cstddef>
#include <cstdint>

#include "engine/scene/Scene.h"

class RecordScene : public engine::Scene {
public:
    static constexpr size_t kPicturesPerPage = 4;
    static constexpr float kCellSize = 300.0f;
    // Thumbnail side on screen, and its offset from the centre of its cell.
    static constexpr float kThumbnailSize = 255.0f;
    static constexpr float kThumbnailOffsetX = -5.0f;
    static constexpr float kThumbnailOffsetY = 10.0f;
    // Name of the dimming layer while a picture is enlarged.
    static constexpr const char* kZoomLayerName = "recordZoom";
    // The line shown in the paged area while no result is stored, and its node's name.
    static constexpr const char* kNoRecordsText = "No records yet";
    static constexpr const char* kNoRecordsName = "noRecords";

    // A new autoreleased screen, or null when the engine cannot set the scene up.
    static RecordScene* create();
    // Builds the screen. A scene file without the close button or the paged area gives one log
    // line; a picture that cannot be loaded leaves an empty cell, with one log line.
    bool init() override;
};

// ItemRender: the corners, fan indices and texture coordinates of the piece outline mesh, and the
// picture it shows in place when drawn.

#include "render/ItemRender.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/Controller.h"
#include "engine/render/Texture.h"
#include "engine/scene/RenderTexture.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// A corner in units of the cell: x in cell widths, y in cell heights.
struct Corner {
    float x;
    float y;
};

struct MeshCase {
    const char* name;
    int pictureWidth;
    int pictureHeight;
    int gridSize;
    int column;
    int row;
    std::vector<Corner> corners;
    std::vector<uint16_t> indices;
};

}  // namespace

class ItemRenderTest : public EngineTest {};

TEST_F(ItemRenderTest, CornersAndFanFollowTheBorderSidesOfTheCell) {
    const float h = 0.5f;  // half a cell
    const std::vector<MeshCase> cases = {
        {"2x2 top-left",
         200,
         200,
         2,
         0,
         0,
         {{-h, h}, {h, h}, {1, 0}, {0, -1}, {-h, -h}, {-h, h}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
        {"2x2 top-right",
         200,
         200,
         2,
         1,
         0,
         {{-h, h}, {h, h}, {h, h}, {h, -h}, {0, -1}, {-1, 0}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
        {"2x2 bottom-left",
         200,
         200,
         2,
         0,
         1,
         {{0, 1}, {1, 0}, {h, -h}, {-h, -h}, {-h, -h}, {-h, h}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
        {"2x2 bottom-right",
         200,
         200,
         2,
         1,
         1,
         {{0, 1}, {h, h}, {h, -h}, {h, -h}, {-h, -h}, {-1, 0}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
        {"3x3 centre", 300, 300, 3, 1, 1, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}, {0, 1, 2, 0, 2, 3}},
        {"3x3 top-middle",
         300,
         300,
         3,
         1,
         0,
         {{-h, h}, {h, h}, {1, 0}, {0, -1}, {-1, 0}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"3x3 left-middle, not square",
         300,
         120,
         3,
         0,
         1,
         {{0, 1}, {1, 0}, {0, -1}, {-h, -h}, {-h, h}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        {"1x1",
         64,
         48,
         1,
         0,
         0,
         {{-h, h}, {h, h}, {h, h}, {h, -h}, {h, -h}, {-h, -h}, {-h, -h}, {-h, h}},
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        Texture* picture =
            testing_support::makeSolidTexture(c.pictureWidth, c.pictureHeight, {10, 20, 30, 255});
        ItemRender* mesh = ItemRender::create();
        ASSERT_NE(mesh, nullptr);
        mesh->setParam(c.column, c.row, c.gridSize, picture);
        const float cw = static_cast<float>(c.pictureWidth) / c.gridSize;
        const float ch = static_cast<float>(c.pictureHeight) / c.gridSize;
        EXPECT_FLOAT_EQ(mesh->getPositionX(), cw);
        EXPECT_FLOAT_EQ(mesh->getPositionY(), ch);
        ASSERT_EQ(mesh->getVertexCount(), static_cast<int>(c.corners.size()));
        for (size_t i = 0; i < c.corners.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FLOAT_EQ(mesh->getVertices()[i].position.x, c.corners[i].x * cw);
            EXPECT_FLOAT_EQ(mesh->getVertices()[i].position.y, c.corners[i].y * ch);
        }
        ASSERT_EQ(mesh->getIndexCount(), static_cast<int>(c.indices.size()));
        EXPECT_EQ(
            std::vector<uint16_t>(mesh->getIndices(), mesh->getIndices() + mesh->getIndexCount()),
            c.indices);
        // Each cell corner that comes twice in a row gives the fan one triangle of no area.
        int flat = 0;
        for (int t = 0; t < mesh->getIndexCount(); t += 3) {
            const Vec3& a = mesh->getVertices()[mesh->getIndices()[t]].position;
            const Vec3& b = mesh->getVertices()[mesh->getIndices()[t + 1]].position;
            const Vec3& d = mesh->getVertices()[mesh->getIndices()[t + 2]].position;
            flat += (b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y) == 0.0f;
        }
        EXPECT_EQ(flat, c.gridSize == 1 ? 4 : (c.corners.size() == 6 ? 1 : 0));
    }
}

TEST_F(ItemRenderTest, TextureCoordinatesShowThePictureInPlaceAndStayInside) {
    // Square, not square, and sizes that are not multiples of the grid size.
    struct Board {
        int width, height, gridSize;
    };
    for (Board b : {Board{300, 300, 3}, Board{1000, 1000, 3}, Board{1001, 777, 9},
                    Board{640, 480, 7}, Board{257, 911, 5}}) {
        SCOPED_TRACE(testing::Message() << b.width << "x" << b.height << " n=" << b.gridSize);
        Texture* picture = testing_support::makeSolidTexture(b.width, b.height, {0, 0, 0, 255});
        const float W = static_cast<float>(b.width);
        const float H = static_cast<float>(b.height);
        for (int row = 0; row < b.gridSize; ++row) {
            for (int column = 0; column < b.gridSize; ++column) {
                ItemRender* mesh = ItemRender::create();
                mesh->setParam(column, row, b.gridSize, picture);
                EXPECT_FLOAT_EQ(mesh->getCellWidth(), W / b.gridSize);
                EXPECT_FLOAT_EQ(mesh->getCellHeight(), H / b.gridSize);
                EXPECT_FLOAT_EQ(mesh->getCellCenterX(), (column + 0.5f) * (W / b.gridSize));
                EXPECT_FLOAT_EQ(mesh->getCellCenterY(), (row + 0.5f) * (H / b.gridSize));
                for (int i = 0; i < mesh->getVertexCount(); ++i) {
                    const Vertex& v = mesh->getVertices()[i];
                    EXPECT_GE(v.texCoord.u, 0.0f);
                    EXPECT_LE(v.texCoord.u, 1.0f);
                    EXPECT_GE(v.texCoord.v, 0.0f);
                    EXPECT_LE(v.texCoord.v, 1.0f);
                    EXPECT_NEAR(v.texCoord.u, (mesh->getCellCenterX() + v.position.x) / W, 1e-6);
                    EXPECT_NEAR(v.texCoord.v, (mesh->getCellCenterY() - v.position.y) / H, 1e-6);
                    EXPECT_EQ(v.position.z, 0.0f);
                    EXPECT_EQ(v.color, (RgbaColor{255, 255, 255, 255}));
                }
            }
        }
    }
}

TEST_F(ItemRenderTest, DrawsThePictureRegionUprightAndNothingOutsideTheMesh) {
    // A 30 x 30 picture whose pixels all differ, cut 3 x 3; the top-middle piece is drawn into a
    // 20 x 20 target, as the piece image composer does.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            rgba.insert(rgba.end(),
                        {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8), 77, 255});
        }
    }
    Texture* picture = testing_support::makeTexture(30, 30, rgba);
    picture->setNearestFiltering();
    ItemRender* mesh = ItemRender::create();
    mesh->setParam(1, 0, 3, picture);
    RenderTexture* target = RenderTexture::create(20, 20);
    // Something already in the target is replaced, alpha included.
    target->beginWithClear(1, 1, 1, 1);
    mesh->visit(Controller::getInstance()->getRenderer(), Mat4::identity());
    target->end();
    testing_support::Pixels pixels = testing_support::readPixels(target);

    // The cell centre (10, 10) of the target is the picture's (15, 5), and the picture's rows
    // run down while the target's run up.
    auto expected = [&](int x, int y) {
        int px = 15 + (x - 10);
        int py = 5 - (y - 10) - 1;
        return RgbaColor{static_cast<uint8_t>(px * 8), static_cast<uint8_t>(py * 8), 77, 255};
    };
    // Inside the cell (target x 5..14, y 5..14) and inside the lower triangle (y 0..4, near x 10).
    for (int y = 5; y < 15; ++y) {
        for (int x = 5; x < 15; ++x) EXPECT_EQ(pixels.at(x, y), expected(x, y)) << x << "," << y;
    }
    EXPECT_EQ(pixels.at(10, 2), expected(10, 2));
    EXPECT_EQ(pixels.at(2, 10), expected(2, 10));
    EXPECT_EQ(pixels.at(17, 10), expected(17, 10));
    // The top side is on the border: the strip above the cell keeps the clear colour.
    EXPECT_EQ(pixels.at(10, 17), (RgbaColor{255, 255, 255, 255}));
    // Beyond the diamond's edges nothing is drawn.
    EXPECT_EQ(pixels.at(1, 1), (RgbaColor{255, 255, 255, 255}));
    EXPECT_EQ(pixels.at(18, 1), (RgbaColor{255, 255, 255, 255}));
}

TEST_F(ItemRenderTest, WithoutParametersOrPictureNothingIsDrawn) {
    Renderer* renderer = Controller::getInstance()->getRenderer();
    ItemRender* fresh = ItemRender::create();
    ItemRender* noPicture = ItemRender::create();
    noPicture->setParam(0, 0, 3, nullptr);
    ItemRender* noGrid = ItemRender::create();
    noGrid->setParam(0, 0, 0, testing_support::makeSolidTexture(4, 4, {1, 2, 3, 255}));
    RenderTexture* target = RenderTexture::create(4, 4);
    renderer->resetDrawCallCount();
    target->beginWithClear(0, 0, 0, 0);
    for (ItemRender* mesh : {fresh, noPicture, noGrid}) {
        EXPECT_EQ(mesh->getVertexCount(), 0);
        mesh->visit(renderer, Mat4::identity());
    }
    target->end();
    EXPECT_EQ(renderer->getDrawCallCount(), 0u);
}

#pragma once
// The fixture of the screen tests: the engine with the project's content, fresh records and
// catalogue, every audio request recorded as "kind:path", the advertisement method counted, and
// a plain scene at the bottom of the stack (standing in for the package screen).

#include <initializer_list>
#include <string>
#include <vector>

#include "data/GameLevel.h"
#include "data/Package.h"
#include "tests/support/EngineTest.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

class PageWithIndex;
class Puzzle;
class PuzzleScene;

namespace testing_support {

// Fills `folder` with the project's content, linked entry by entry, except "package.json", which
// is a copy of the fixture catalogue `catalogue` (a file of tests/screens/fixtures/).
void makeContentWithCatalogue(const std::string& folder, const std::string& catalogue);

class ScreenFixture : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes a puzzle screen for `index` of `package` at `level` and enters it. With `gridSize`
    // set, the random sequence is restarted at the first seed that draws that size.
    PuzzleScene* openPuzzle(const Package& package, GameLevel level, unsigned index,
                            int gridSize = 0);
    // Spreads the four groups of a 2 x 2 board to the corners of the play area, where no piece's
    // touch area reaches another, then drags pieces 1, 2 and 3 one by one to their places next to
    // piece 0. The last drop solves the board.
    void solveTwoByTwo(Puzzle* board);
    // The world position of piece `index`.
    static engine::Vec2 pieceAt(Puzzle* board, int index);

    // Points the content at the project's content with the fixture catalogue `catalogue` (see
    // makeContentWithCatalogue), with a fresh catalogue.
    void useCatalogue(const std::string& catalogue);

    // The node at `path` (names of children, one level each) under `node`, or null.
    static engine::Node* childAt(engine::Node* node, std::initializer_list<const char*> path);
    // The paged view with dots of a browsing screen, or null.
    static PageWithIndex* pagedViewOf(engine::Node* screen);
    // A swipe of `dx` across the middle of the browsing screens' paged area, and the frames the
    // pages take to settle.
    void swipePages(float dx);

    // Requests of one kind ("music:", "effect:", "stop").
    std::vector<std::string> requestsOf(const std::string& prefix) const;
    int countRequests(const std::string& request) const;

    // Meadow's first two pictures, named as the catalogue names them.
    Package meadow{
        "Meadow", "pictures/meadow/1.jpg", {"pictures/meadow/1.jpg", "pictures/meadow/2.jpg"}};
    std::vector<std::string> requests;
    int ads = 0;
    engine::Scene* base = nullptr;
    TempDir contentDir;
};

}  // namespace testing_support

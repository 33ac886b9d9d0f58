// The drags that solve the last board of a game's log, for the browser tests: the log (with the
// piece places the host writes at the info level) on standard input, one drag per line on
// standard output ("FROM_X FROM_Y TO_X TO_Y", design units, y up). Exit status 1 when the log
// holds no whole board or no order of drags solves it.

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/e2e/DragPlan.h"
#include "tests/e2e/PlayedGame.h"

int main() {
    const std::string log((std::istreambuf_iterator<char>(std::cin)),
                          std::istreambuf_iterator<char>());
    e2e::LoggedBoard board;
    if (!e2e::parseBoard(log, board)) {
        std::fprintf(stderr, "plan_drags: no whole board in the log\n");
        return 1;
    }
    testing_support::DragPlan plan(board.n, board.w, board.h, board.pieces, e2e::kBoardArea,
                                   e2e::kBoardCentre);
    const auto drags = plan.solve();
    if (!drags) {
        std::fprintf(stderr, "plan_drags: no order of drags solves the %d x %d board\n", board.n,
                     board.n);
        return 1;
    }
    for (const auto& drag : *drags)
        std::printf("%.2f %.2f %.2f %.2f\n", drag.from.x, drag.from.y, drag.to.x, drag.to.y);
    return 0;
}

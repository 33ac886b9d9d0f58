#pragma once
// Draws a piece's whole shape in one pass: the picture over the piece's mesh, scaled on every
// cut side by that side's mask as the side renderer's blend scales it (by the mask's alpha where
// the side keeps the mask's opaque part, by one minus it where it keeps the transparent part).
// The batch of piece images draws all meshes of a page with it, with one mask texture, instead
// of a mesh pass and a mask pass per kind of side.
//
// The mesh goes in four quarters, one per side: the part of it between the cell's diagonals that
// lies toward that side, which is where that side's mask lies (its diamond, or on a border side
// the triangle up to the cell's side). Each quarter carries its own side, so a pixel costs one
// mask sample and no choosing between sides.
// What the program reads: the mesh's texture coordinates (the picture in place, as the mesh
// renderer makes them); the vertex colour carries the piece's column and row, the quarter's side
// and that side's code; the parameters carry the picture's size, the grid size and where each
// side's mask lies.

#include <cstdint>

#include "engine/base/Types.h"
#include "engine/render/DrawCommand.h"
#include "render/Edge.h"

namespace engine {
class ShaderProgram;
}  // namespace engine

namespace piece_shape {

// Side numbers, in the order a piece's edges travel.
constexpr int kTop = 0;
constexpr int kBottom = 1;
constexpr int kLeft = 2;
constexpr int kRight = 3;

// The largest grid whose columns and rows the vertex colour can carry.
constexpr int kMaxGridSize = 255;

// The program, compiled on first use and kept; null (logged) when it does not compile.
engine::ShaderProgram* getProgram();

// What the program does on a side of `edge`'s kind: 0 nothing, 1 keep where the mask is opaque,
// 2 keep where it is transparent, 3 more when the mask is mirrored across its diagonal.
uint8_t sideCode(const Edge& edge);

// The vertex colour of every corner of the quarter toward `side` of the piece in `column` and
// `row`, whose side there has the code `code` (from sideCode).
engine::RgbaColor quarterColour(int column, int row, int side, uint8_t code);

// Sets the picture's size and the grid size in `inputs`.
void setCut(engine::ProgramInputs& inputs, engine::Size pictureSize, int gridSize);

// Sets where the mask of `side` lies: its texture corners (0, 0), (1, 0) and (0, 1) at
// `origin`, `alongU` and `alongV` (pixels from the cell centre, y up) when it is not mirrored.
void setSideMask(engine::ProgramInputs& inputs, int side, engine::Vec2 origin, engine::Vec2 alongU,
                 engine::Vec2 alongV);

}  // namespace piece_shape

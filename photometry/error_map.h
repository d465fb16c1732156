#pragma once
// The error-grid file read back: its cells as a table, the best cell, the
// tidy form (one row a grid point) and the picture of the map.
//
// The map: parameter 2 (the columns, x) across, parameter 1 (the rows, y) up,
// each cell a rectangle coloured by its measure on a perceptual ramp from dark
// blue (smallest) through green to yellow (largest), empty cells grey; the
// axes carry the parameters' names and their first, middle and last values, a
// colour bar the range of the measure, and a white ring marks the minimum.
#include <QImage>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct ErrorGrid {
    std::string rowName, columnName;  // parameter 1 (y), parameter 2 (x)
    std::string measure = "Relative error";
    std::vector<double> rows, columns;       // y_i, x_j
    std::vector<std::vector<double>> cells;  // [i][j]; NaN for a point without result
};

// Reads the text of an error-grid file (with or without the measure line).
// False with the reason for a text that is not one.
bool ParseErrorGrid(std::string_view text, ErrorGrid& grid, std::string& error);

struct GridCellRef {
    int i = -1, j = -1;  // -1: no cell has a value
    double value = 0;
};
GridCellRef BestCell(const ErrorGrid& grid);
// "NAME1 = y, NAME2 = x" for a cell of the grid.
std::string CellPlace(const ErrorGrid& grid, const GridCellRef& cell);
// "Best cell: NAME1 = y, NAME2 = x, MEASURE value"; empty when no cell has a value.
std::string BestCellText(const ErrorGrid& grid);

// "NAME1,NAME2,measure" and one line a grid point, rows in order, LF ends;
// empty cells as empty fields.
std::string TidyErrorGridCsv(const ErrorGrid& grid);

QImage DrawErrorMap(const ErrorGrid& grid, int width = 640, int height = 520);

// The map as a PNG file (through a temporary beside it).
bool WriteErrorMapPng(const ErrorGrid& grid, const std::string& path, std::string& error);

}  // namespace orv

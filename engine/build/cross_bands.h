#pragma once
// Cross bands: vertical strips (cross header, cross data, cross footer) that repeat across every
// horizontal band holding objects that lie in a strip, one cross data strip per record of the
// cross data set. Strips that pass the right margin continue on further prepared pages at the
// same height; the bands after the row go on where the row started.
namespace quarnel {

class TjqBand;

// Prints the cells of every strip across horizontal band b.
void PrintCross(TjqBand* b);
// The height of b over every cross column: the tallest of its stretched cells.
int CrossCalcHeight(TjqBand* b);

}  // namespace quarnel

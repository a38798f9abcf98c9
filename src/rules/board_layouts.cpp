/*
 * Holds the fixed ladders and snakes of the boards and hands out constant references into those
 * tables, so a lookup copies no map.
 */
#include <map>

#include "rules/board_layouts.h"

namespace coil {

namespace {
// Three layouts; a layout number beyond them plays the last one.
const std::map<int, int> LADDERS[3] = {
    {{42, 61}, {38, 86}, {5, 15}, {28, 34}, {48, 72}},
    {{60, 79}, {36, 88}, {12, 33}, {3, 17}, {38, 42}},
    {{34, 84}, {38, 57}, {5, 17}, {51, 72}, {32, 50}},
};
const std::map<int, int> SNAKES[3] = {
    {{98, 58}, {18, 2}, {29, 10}, {46, 35}, {75, 54}, {89, 73}, {70, 50}, {94, 74}},
    {{99, 43}, {41, 22}, {26, 5}, {68, 48}, {95, 85}, {19, 2}, {71, 51}, {91, 72}},
    {{97, 58}, {35, 15}, {95, 74}, {28, 9}, {67, 55}, {41, 21}, {19, 2}, {45, 37}},
};
// Negative numbers also land on slot 2, so the index cannot leave the arrays: 1 gives 1, while 7
// and -1 both give 2.
int LayoutSlot(int layout) { return layout == 0 || layout == 1 ? layout : 2; }
}  // namespace

const std::map<int, int>& LaddersOfLayout(int layout) { return LADDERS[LayoutSlot(layout)]; }
const std::map<int, int>& SnakesOfLayout(int layout) { return SNAKES[LayoutSlot(layout)]; }

}  // namespace coil

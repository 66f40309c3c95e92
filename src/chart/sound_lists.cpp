// sound_lists.cpp: which WAV file sits in which sound slot, for every built-in chart.
#include "chart/chart.h"

namespace chart {

namespace {
struct ListShape {
  int32_t chartId;
  int count;
  int lowest;
  int highest;
  const char* prefix;  // charts with their own list use their own file names
};
constexpr ListShape kShapes[] = {
    {0, 128, 2, 144, "s"},  {2, 91, 1, 91, "s"},    {4, 132, 1, 140, "s"},
    {5, 132, 1, 140, "s"},  {6, 130, 1, 131, "s"},  {8, 167, 1, 167, "s"},
    {10, 86, 1, 88, "s"},   {12, 252, 1, 254, "s"}, {14, 32, 1, 49, "s"},
    {15, 30, 1, 46, "a"},   {16, 250, 1, 250, "s"}, {17, 42, 20, 208, "a"},
    {18, 83, 1, 89, "s"},   {19, 83, 1, 89, "s"},   {20, 46, 1, 53, "s"},
    {21, 46, 1, 53, "s"},   {22, 203, 1, 254, "s"}, {24, 176, 2, 180, "s"},
    {25, 176, 2, 180, "s"}, {26, 253, 1, 255, "s"},
};
}  // namespace

std::vector<SoundPair> BuiltInSoundList(int32_t chartId) {
  for (const ListShape& shape : kShapes) {
    if (shape.chartId != chartId) continue;
    std::vector<SoundPair> list;
    // The lowest slot, a run above it, and the highest slot.
    for (int i = 0; i < shape.count - 1; ++i) {
      int slot = shape.lowest + i;
      list.push_back({static_cast<int16_t>(slot), shape.prefix + std::to_string(slot) + ".wav"});
    }
    list.push_back({static_cast<int16_t>(shape.highest),
                    shape.prefix + std::to_string(shape.highest) + ".wav"});
    return list;
  }
  return {};
}

}  // namespace chart

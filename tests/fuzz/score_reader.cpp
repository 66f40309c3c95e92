// score_reader.cpp: the score table on arbitrary bytes: reading and writing back round-trips
// the first 960 bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "records/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app::ParseScoreTable(data, size);
  std::string out = app::ScoreTableBytes();
  if (out.size() != static_cast<size_t>(app::kScoreFileBytes)) __builtin_trap();
  size_t common = size < out.size() ? size : out.size();
  if (std::memcmp(out.data(), data, common) != 0) __builtin_trap();
  for (size_t i = common; i < out.size(); ++i)
    if (out[i] != 0) __builtin_trap();
  return 0;
}

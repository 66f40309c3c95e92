// chart_reader.cpp: the chart reader on arbitrary bytes: a clean numbered error or a chart
// whose arrays stay within their bounds, never a crash or a huge allocation.
#include <cstdint>
#include <vector>

#include "base/errors.h"
#include "chart/chart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  try {
    chart::ReadChartBytes(bytes, "fuzz.kvn");
    if (chart::state.LastMeasure < 0 || chart::state.LastMeasure >= chart::kMaxMeasures)
      __builtin_trap();
    if (chart::state.ChartEvents.size() * sizeof(chart::ChartEvent) > size) __builtin_trap();
  } catch (const base::RuntimeError& e) {
    if (e.description.empty()) __builtin_trap();
  }
  return 0;
}

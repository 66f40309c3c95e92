// chart_file.cpp: the chart in memory and the reader and writer of the binary chart file.
#include <cstring>

#include "base/checked.h"
#include "base/errors.h"
#include "chart/chart.h"
#include "platform/platform.h"

namespace chart {

namespace {

// Sequential little-endian reader that reports the end of the bytes instead of reading past it.
struct Cursor {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool Copy(void* to, size_t n) {
    // at never passes the size, so this subtraction cannot wrap, whereas at + n could overflow. A
    // failed copy leaves both the target and at unchanged.
    if (bytes.size() - at < n) return false;
    std::memcpy(to, bytes.data() + at, n);
    at += n;
    return true;
  }
};

}  // namespace

// The layout is a 32-bit event count, the events, a 16-bit measure count, all spans, then all bar
// lines. Both counts are stored as the last index, so a stored 0 means one element. On a fault,
// out may be only partly filled.
ChartParse ParseChart(const std::vector<uint8_t>& bytes, ChartData& out, size_t maxMeasures) {
  Cursor in{bytes};
  int32_t n;
  if (!in.Copy(&n, 4)) return {ChartFault::kEndsInEventCount, 0};
  if (n < 0) return {ChartFault::kNegativeEventCount, n};
  // The count is checked against the size before anything is allocated.
  if ((static_cast<uint64_t>(n) + 1) * sizeof(ChartEvent) > bytes.size() - in.at)
    return {ChartFault::kClaimsMoreEvents, n};
  // The size check above guarantees these bytes, so the results of the copies need no test.
  out.events.assign(static_cast<size_t>(n) + 1, ChartEvent{});
  for (ChartEvent& e : out.events) in.Copy(&e, sizeof e);
  int16_t m;
  if (!in.Copy(&m, 2)) return {ChartFault::kEndsInMeasureCount, 0};
  if (m < 0) return {ChartFault::kNegativeMeasureCount, m};
  const size_t count = static_cast<size_t>(m) + 1;
  out.measures.clear();
  out.bars.clear();
  for (size_t i = 0; i < count; ++i) {
    // Tested per element, not before the loop, so the fault names whichever comes first. With a
    // limit of 2 and a stored count of 4, bytes that hold one span give kEndsInMeasures, and bytes
    // that hold two give kTooManyMeasures.
    if (i >= maxMeasures) return {ChartFault::kTooManyMeasures, m};
    MeasureSpan span;
    if (!in.Copy(&span, sizeof span)) return {ChartFault::kEndsInMeasures, m};
    out.measures.push_back(span);
  }
  for (size_t i = 0; i < count; ++i) {
    BarLine bar;
    if (!in.Copy(&bar, sizeof bar)) return {ChartFault::kEndsInBarLines, m};
    out.bars.push_back(bar);
  }
  return {ChartFault::kNone, m};
}

void ReadChartFile(const std::string& path) {
  if (!platform::FileExists(path)) base::Raise(base::kFileNotFound, "File not found: " + path);
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, bytes)) base::Raise(base::kFileNotFound, "Cannot read " + path);
  ReadChartBytes(bytes, path);
}

void ReadChartBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
  ChartData chart;
  const ChartParse parse = ParseChart(bytes, chart, kMaxMeasures);
  auto damaged = [&path](const std::string& what) {
    base::Raise(base::kInvalidArgument, "Damaged chart file (" + what + "): " + path);
  };
  // state is written only after this switch, so a fault has to raise here for the previous chart
  // to stay whole.
  switch (parse.fault) {
    case ChartFault::kNone: break;
    case ChartFault::kEndsInEventCount: damaged("ends inside the event count"); break;
    case ChartFault::kNegativeEventCount: damaged("negative event count"); break;
    case ChartFault::kClaimsMoreEvents:
      damaged("claims " + std::to_string(parse.count + 1) + " events, holds fewer");
      break;
    case ChartFault::kEndsInMeasureCount: damaged("ends inside the measure count"); break;
    case ChartFault::kNegativeMeasureCount: damaged("negative measure count"); break;
    // The measure arrays hold kMaxMeasures: the index beyond them is a subscript error.
    case ChartFault::kTooManyMeasures: base::CheckIndex(kMaxMeasures, 0, kMaxMeasures - 1); break;
    case ChartFault::kEndsInMeasures: damaged("ends inside the measures"); break;
    case ChartFault::kEndsInBarLines: damaged("ends inside the bar lines"); break;
  }
  // Measures beyond the new chart's last keep what an earlier chart left there.
  state.ChartEvents = std::move(chart.events);
  state.LastMeasure = static_cast<int16_t>(parse.count);
  for (size_t i = 0; i < chart.measures.size(); ++i) {
    state.MeasureSpans[i] = chart.measures[i];
    state.BarLines[i] = chart.bars[i];
  }
}

// Two ticks make one row, and bars still ahead lie above the judgement row. With that row at 139,
// a bar 100 ticks ahead gets 139 - 50 = 89.
int32_t BarRowAt(int32_t barTick, int32_t currentTick) {
  return base::Sub32(kJudgementRow, base::Div32(base::Sub32(barTick, currentTick), 2));
}

// Returns true only on the call that hides the bar: at 2 ticks ahead the row is 138 and Visible
// drops to 0. While Visible stays 0, later calls still update ScreenY but return false.
bool MoveBarLine(int32_t b, int32_t currentTick) {
  BarLine& bar = state.BarLines[base::CheckIndex(b, 0, kMaxMeasures - 1)];
  bar.ScreenY = BarRowAt(bar.Tick, currentTick);
  // A bar line is drawn one row below its ScreenY: from 138 on it would lie on the judgement row.
  if (bar.ScreenY >= kJudgementRow - 1 && bar.Visible != 0) {
    bar.Visible = 0;
    return true;
  }
  return false;
}

void MarkNote(int64_t index, int32_t pending) {
  // An empty chart makes this -1, so the range 0 to last holds no index.
  const int64_t last = static_cast<int64_t>(state.ChartEvents.size()) - 1;
  state.ChartEvents[base::CheckIndex(index, 0, last)].Pending = pending;
}

// The inverse of ParseChart. Only the measure count is written, so bars must be as long as
// measures, and neither events nor measures may be empty: a size of 0 is stored as -1, which
// ParseChart rejects as negative.
std::vector<uint8_t> ChartFileBytes(const std::vector<ChartEvent>& events,
                                    const std::vector<MeasureSpan>& measures,
                                    const std::vector<BarLine>& bars) {
  std::vector<uint8_t> out;
  auto put = [&](const void* p, size_t n) {
    size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
  };
  int32_t n = static_cast<int32_t>(events.size()) - 1;
  put(&n, 4);
  for (const ChartEvent& e : events) put(&e, sizeof e);
  int16_t e = static_cast<int16_t>(measures.size() - 1);
  put(&e, 2);
  for (const MeasureSpan& m : measures) put(&m, sizeof m);
  for (const BarLine& b : bars) put(&b, sizeof b);
  return out;
}

}  // namespace chart

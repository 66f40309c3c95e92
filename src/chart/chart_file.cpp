// chart_file.cpp: the chart in memory and the reader and writer of the binary chart file.
#include <cstring>

#include "app/errors.h"
#include "chart/chart.h"
#include "platform/platform.h"

namespace chart {

std::vector<ChartEvent> ChartEvents;
int16_t LastMeasure = 0;
MeasureSpan MeasureSpans[kMaxMeasures] = {};
BarLine BarLines[kMaxMeasures] = {};

namespace {

// Sequential little-endian reader that fails the load instead of reading past the end.
struct Cursor {
  const std::vector<uint8_t>& bytes;
  const std::string& path;
  size_t at = 0;
  void Need(size_t n, const char* what) {
    if (bytes.size() - at < n)
      app::Raise(app::kInvalidArgument,
                 "Damaged chart file (ends inside " + std::string(what) + "): " + path);
  }
  void Copy(void* to, size_t n, const char* what) {
    Need(n, what);
    std::memcpy(to, bytes.data() + at, n);
    at += n;
  }
};

}  // namespace

void ReadChartFile(const std::string& path) {
  if (!platform::FileExists(path)) app::Raise(app::kFileNotFound, "File not found: " + path);
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, bytes)) app::Raise(app::kFileNotFound, "Cannot read " + path);
  ReadChartBytes(bytes, path);
}

void ReadChartBytes(const std::vector<uint8_t>& bytes, const std::string& path) {
  Cursor in{bytes, path};
  int32_t n;
  in.Copy(&n, 4, "the event count");
  // The count is checked against the file's size before anything is allocated, so a damaged
  // count can never ask for gigabytes.
  if (n < 0)
    app::Raise(app::kInvalidArgument, "Damaged chart file (negative event count): " + path);
  uint64_t eventBytes = (static_cast<uint64_t>(n) + 1) * sizeof(ChartEvent);
  if (eventBytes > bytes.size() - in.at)
    app::Raise(app::kInvalidArgument, "Damaged chart file (claims " + std::to_string(n + 1ull) +
                                          " events, holds fewer): " + path);
  ChartEvents.assign(static_cast<size_t>(n) + 1, ChartEvent{});
  for (ChartEvent& e : ChartEvents) in.Copy(&e, sizeof e, "the events");
  int16_t e;
  in.Copy(&e, 2, "the measure count");
  if (e < 0)
    app::Raise(app::kInvalidArgument, "Damaged chart file (negative measure count): " + path);
  LastMeasure = e;
  for (int32_t i = 0; i <= e; ++i) {
    app::CheckIndex(i, 0, kMaxMeasures - 1);
    in.Copy(&MeasureSpans[i], sizeof(MeasureSpan), "the measures");
  }
  for (int32_t i = 0; i <= e; ++i) {
    app::CheckIndex(i, 0, kMaxMeasures - 1);
    in.Copy(&BarLines[i], sizeof(BarLine), "the bar lines");
  }
}

int32_t BarRowAt(int32_t barTick, int32_t currentTick) {
  return app::Sub32(139, app::Div32(app::Sub32(barTick, currentTick), 2));
}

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

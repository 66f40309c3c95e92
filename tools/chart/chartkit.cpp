// chartkit.cpp: the chart checks and the offline mix of a perfect play.
#include "chartkit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/platform.h"

namespace chartkit {

// Success is read off the message: a parse without a fault gives an empty text, so error is
// overwritten on every call and needs no clearing by the caller.
bool Parse(const std::vector<uint8_t>& bytes, chart::ChartData& out, std::string& error) {
  error = chart::ChartFaultText(chart::ParseChart(bytes, out));
  return error.empty();
}

bool Load(const std::string& path, chart::ChartData& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, bytes)) return error = "cannot open " + path, false;
  return Parse(bytes, out, error);
}

std::vector<Voice> Voices(const chart::ChartData& c, const chart::Timeline& tl,
                          const std::vector<double>& lengthMs) {
  std::vector<Voice> out;
  // Maps a slot to the index in out of its latest voice. An index is kept, not a pointer, because
  // push_back may move the voices.
  std::map<int32_t, size_t> playing;
  for (const auto& e : c.events) {
    if (e.Kind != chart::kBackground && !IsNote(e.Kind)) continue;
    if (e.Value < 0 || e.Value >= static_cast<int32_t>(lengthMs.size())) continue;
    double len = lengthMs[static_cast<size_t>(e.Value)];
    if (len <= 0) continue;
    double at = tl.At(e.Tick);
    auto it = playing.find(e.Value);
    // A restart cuts the slot's last voice, and min keeps an end that has already passed. A 500 ms
    // sound started at 1000 and again at 1200 ends at 1200; restarted at 2000 instead, it still
    // ends at 1500. This relies on the events being in tick order.
    if (it != playing.end()) out[it->second].endMs = std::min(out[it->second].endMs, at);
    playing[e.Value] = out.size();
    out.push_back({e.Value, at, at + len});
  }
  return out;
}

formats::Pcm Render(const chart::ChartData& c, const chart::Timeline& tl,
                    const std::vector<formats::Pcm>& slots) {
  // An empty slot gets length 0, which Voices skips, so the mixing loop below never divides by an
  // empty slot's channels or rate.
  std::vector<double> lengths(slots.size());
  for (size_t s = 0; s < slots.size(); ++s)
    lengths[s] = slots[s].samples.empty()
                     ? 0
                     : slots[s].samples.size() / slots[s].channels * 1000.0 / slots[s].rate;
  std::vector<Voice> voices = Voices(c, tl, lengths);
  double endMs = tl.At(c.EndTick());
  for (const Voice& v : voices) endMs = std::max(endMs, v.endMs);
  // 44.1 frames per millisecond, plus one for the cut fraction: 1000 ms gives 44101 frames. Floats
  // let overlapping sounds add up past the 16-bit range until the clamp at the end.
  std::vector<float> mix(static_cast<size_t>(endMs * 44.1) + 1, 0.0f);
  for (const Voice& v : voices) {
    const formats::Pcm& p = slots[static_cast<size_t>(v.slot)];
    size_t start = static_cast<size_t>(std::llround(v.startMs * 44.1));
    size_t frames = p.samples.size() / p.channels;
    // The voice's span in the sound's own frames: 200 ms at 44100 Hz reads 8820 frames, however
    // long the sound is.
    size_t stop = static_cast<size_t>((v.endMs - v.startMs) * p.rate / 1000.0);
    for (size_t i = 0; i < frames && i < stop; ++i) {
      // Resample by nearest frame if the rate differs; mix channels down to mono.
      size_t at = start + static_cast<size_t>(i * 44100.0 / p.rate);
      if (at >= mix.size()) break;
      float s = 0;
      for (int ch = 0; ch < p.channels; ++ch) s += p.samples[i * p.channels + ch];
      mix[at] += s / p.channels;
    }
  }
  formats::Pcm out;
  out.samples.resize(mix.size());
  for (size_t i = 0; i < mix.size(); ++i)
    out.samples[i] = static_cast<int16_t>(std::clamp(mix[i], -32768.0f, 32767.0f));
  return out;
}

}  // namespace chartkit

// music_chart.cpp: cuts a chart from an arrangement: picks exactly the table's number of notes
// from the parts a player would want to play, gives each a lane, leaves the rest of the music
// to background events, and lays out slots, measures, tempo changes and stops.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "music.h"
#include "music_build.h"

namespace music {

namespace {

// Lanes from left to right on the screen: the wide lane, then the two narrow lanes.
constexpr int32_t kLanes[3] = {chart::kLane3, chart::kLane1, chart::kLane2};

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Where a drum or a fixed part sits: 0 wide lane, 1 middle, 2 right.
int HomeLane(const Note& n) {
  switch (n.part) {
    case Part::Bass:
    case Part::Kick:
    case Part::Crash: return 0;
    case Part::Snare:
    case Part::Chord: return 2;
    case Part::Hat:
    case Part::Perc: return 1;
    case Part::Fill:
      if (n.sound.rfind("kick", 0) == 0 || n.sound == "toml" || n.sound == "tom" ||
          n.sound == "taiko")
        return 0;
      if (n.sound.rfind("snare", 0) == 0 || n.sound.rfind("clap", 0) == 0 || n.sound == "tomh")
        return 2;
      return 1;
    default: return 1;
  }
}

bool Melodic(Part p) { return p == Part::Lead || p == Part::Counter || p == Part::Arp; }

}  // namespace

// The events of a tick are timed tempo first, then the stop at the new tempo, as the chart
// stores them.
TickClock::TickClock(int bpm, const std::vector<std::pair<int32_t, int32_t>>& tempos,
                     const std::vector<std::pair<int32_t, int32_t>>& stops)
    : bpm(bpm), tempos(tempos) {
  std::vector<chart::ChartEvent> events;
  for (const auto& [tick, value] : tempos) events.push_back({chart::kTempo, tick, value, tick, 0});
  for (const auto& [tick, length] : stops) events.push_back({chart::kStop, tick, length, tick, 0});
  std::stable_sort(events.begin(), events.end(),
                   [](const chart::ChartEvent& a, const chart::ChartEvent& b) {
                     return a.Tick != b.Tick ? a.Tick < b.Tick : a.Kind < b.Kind;
                   });
  timeline = chart::MakeTimeline(events, 0, bpm);
}

namespace {

// The tempo in force at a tick.
int TempoAt(const TickClock& clock, int32_t tick) {
  int bpm = clock.bpm;
  for (const auto& [at, value] : clock.tempos)
    if (at <= tick) bpm = value;
  return bpm;
}

// How soon a pitched sound may start again on its slot: a re-attack closer than this is left
// out of the background (the sound holds instead), so every sound can ring that long and end
// before its slot restarts. Chords hold longer than lines; drums are short and may repeat.
double FloorMs(const Note& n, const TickClock& clock) {
  if (n.pitch < 0) return 0;
  double beat = 60000.0 / TempoAt(clock, n.tick);
  return (n.part == Part::Chord ? 0.9 : 0.4) * beat;
}

// How long a pitched sound may ring at most before a re-attack of it is kept: a beat for
// lines, two for chords, so a long sound does not hold over the notes that follow it.
double CeilingMs(const Note& n, const TickClock& clock) {
  return (n.part == Part::Chord ? 2.0 : 1.0) * 60000.0 / TempoAt(clock, n.tick);
}

}  // namespace

BuiltChart BuildChart(const Arrangement& arr, const chart::ChartEntry& entry, const ChartPlan& plan,
                      const std::map<std::string, double>& soundMs) {
  TickClock clock{entry.bpm, arr.tempos, arr.stops};
  // Slots of every file of the list: a file in several slots is several voices.
  std::map<std::string, std::vector<int16_t>> slotsOf;
  for (const chart::SoundPair& p : entry.sounds)
    slotsOf[p.file.substr(0, p.file.size() - 4)].push_back(p.slot);

  std::vector<double> ms(arr.notes.size());
  for (size_t i = 0; i < arr.notes.size(); ++i) ms[i] = clock.Ms(arr.notes[i].tick);

  // The same sound twice on one tick is one voice: keep the first.
  std::vector<bool> dropped(arr.notes.size(), false);
  {
    std::set<std::pair<int32_t, std::string>> seen;
    for (size_t i = 0; i < arr.notes.size(); ++i)
      dropped[i] = !seen.insert({arr.notes[i].tick, arr.notes[i].sound}).second;
  }

  // How long a pitched sound may ring before its slot restarts: its own length, but no longer
  // than the gap that three in four of its re-attacks leave on a slot (each of a file's voices
  // takes every k-th), and never shorter than the floor. A background re-attack sooner than
  // that is left out (the sound holds instead of being cut), so the sounds can keep most of
  // their length and end before their slots restart.
  std::map<std::string, double> commonGap;
  {
    std::map<std::string, std::vector<double>> times;
    for (size_t i = 0; i < arr.notes.size(); ++i)
      if (!dropped[i] && arr.notes[i].pitch >= 0) times[arr.notes[i].sound].push_back(ms[i]);
    for (auto& [sound, t] : times) {
      auto voices = slotsOf.find(sound);
      size_t k = voices == slotsOf.end() ? 1 : std::max<size_t>(1, voices->second.size());
      std::vector<double> gaps;
      for (size_t j = 0; j + k < t.size(); ++j) gaps.push_back(t[j + k] - t[j]);
      if (gaps.empty()) continue;
      auto quarter = gaps.begin() + static_cast<long>(gaps.size() / 4);
      std::nth_element(gaps.begin(), quarter, gaps.end());
      commonGap[sound] = *quarter;
    }
  }
  auto holdMs = [&](size_t i) {
    const Note& n = arr.notes[i];
    if (n.pitch < 0) return 0.0;
    auto natural = soundMs.find(n.sound);
    auto gap = commonGap.find(n.sound);
    double hold = std::max(FloorMs(n, clock), gap == commonGap.end() ? 0.0 : gap->second);
    hold = std::min(hold, CeilingMs(n, clock));
    return natural == soundMs.end() ? hold : std::min(natural->second, hold);
  };

  // 1. Pick the notes: the most playable sounds first, keeping the level's spacing and its
  // busiest two seconds, and none in the first six beats (a note scrolls in from the top).
  constexpr int32_t kLeadInTicks = 6 * chart::kTicksPerBeat;
  std::vector<size_t> order;
  for (size_t i = 0; i < arr.notes.size(); ++i)
    if (!dropped[i] && arr.notes[i].tick >= kLeadInTicks &&
        plan.weight[static_cast<int>(arr.notes[i].part)] > 0)
      order.push_back(i);
  auto score = [&](size_t i) {
    const Note& n = arr.notes[i];
    return plan.weight[static_cast<int>(n.part)] + 25.0 * n.strength +
           (Hash(static_cast<uint32_t>(n.tick * 131 + i)) % 1000) / 125.0 -
           (plan.softSounds.count(n.sound) ? 1000.0 : 0.0);
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return score(a) > score(b); });
  std::map<int32_t, int> perTick;  // picked notes per tick
  std::map<double, int32_t> pickedMs;
  std::multiset<double> pickedTimes;
  std::map<std::string, std::set<double>> pickedOfSound;
  std::vector<bool> picked(arr.notes.size(), false);
  // Would one more note at t put more than the limit into some two seconds?
  auto overPeak = [&](double t) {
    if (plan.peak2s <= 0) return false;
    auto from = pickedTimes.lower_bound(t - 2000 + 1e-6);
    auto to = pickedTimes.upper_bound(t);
    for (auto it = from;; ++it) {
      double windowStart = it == to ? t : std::min(*it, t);
      auto end = pickedTimes.lower_bound(windowStart + 2000 - 1e-6);
      int n = static_cast<int>(std::distance(pickedTimes.lower_bound(windowStart), end)) + 1;
      if (n > plan.peak2s) return true;
      if (it == to) return false;
    }
  };
  int count = 0;
  for (size_t i : order) {
    if (count == entry.noteTotal) break;
    const Note& n = arr.notes[i];
    auto tickIt = perTick.find(n.tick);
    if (tickIt != perTick.end()) {
      if (tickIt->second >= plan.maxChord) continue;
    } else {
      // Notes on other ticks must be the level's gap away.
      auto it = pickedMs.lower_bound(ms[i] - plan.minGapMs + 1e-6);
      if (it != pickedMs.end() && it->first < ms[i] + plan.minGapMs - 1e-6) continue;
    }
    if (overPeak(ms[i])) continue;
    // Two notes of one sound closer than it rings would cut each other.
    double floor = holdMs(i);
    auto& same = pickedOfSound[n.sound];
    auto near = same.lower_bound(ms[i] - floor + 1e-6);
    if (floor > 0 && near != same.end() && *near < ms[i] + floor - 1e-6) continue;
    picked[i] = true;
    ++perTick[n.tick];
    pickedMs[ms[i]] = n.tick;
    pickedTimes.insert(ms[i]);
    same.insert(ms[i]);
    ++count;
  }
  if (count != entry.noteTotal)
    throw std::runtime_error("chart " + std::to_string(entry.id) + ": only " +
                             std::to_string(count) + " playable notes of " +
                             std::to_string(entry.noteTotal) + " (pool " +
                             std::to_string(order.size()) + ")");

  // 2. Lanes in time order: melodic parts follow their contour left and right, drums and bass
  // keep a home lane; a taken lane gives way to the nearest free one.
  std::vector<int> laneOf(arr.notes.size(), -1);
  std::map<Part, std::pair<int, int>> contour;  // part -> (last pitch, last lane position)
  for (size_t i = 0; i < arr.notes.size();) {
    size_t j = i;
    while (j < arr.notes.size() && arr.notes[j].tick == arr.notes[i].tick) ++j;
    std::vector<size_t> group;
    for (size_t k = i; k < j; ++k)
      if (picked[k]) group.push_back(k);
    std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) {
      return static_cast<int>(arr.notes[a].part) < static_cast<int>(arr.notes[b].part);
    });
    bool used[3] = {false, false, false};
    for (size_t k : group) {
      const Note& n = arr.notes[k];
      int want;
      if (Melodic(n.part)) {
        auto it = contour.find(n.part);
        if (it == contour.end()) {
          want = 1;
        } else {
          auto [lastPitch, lastLane] = it->second;
          want = lastLane + (n.pitch > lastPitch ? 1 : n.pitch < lastPitch ? -1 : 0);
          want = std::clamp(want, 0, 2);
        }
      } else {
        want = HomeLane(n);
      }
      int lane = -1;
      for (int d : {0, 1, -1, 2, -2})
        if (want + d >= 0 && want + d <= 2 && !used[want + d]) {
          lane = want + d;
          break;
        }
      used[lane] = true;
      laneOf[k] = lane;
      if (Melodic(n.part)) contour[n.part] = {n.pitch, lane};
    }
    i = j;
  }

  // 3. Slots: the least recently used of a file's voices. A background sound that would
  // restart a slot sooner than the sound there may ring is left out; a note that would do so
  // takes the slot from the background sound before it.
  std::vector<int16_t> slotOf(arr.notes.size(), -1);
  std::map<int16_t, std::vector<size_t>> usesOf;  // slot -> notes kept on it, in time order
  for (size_t i = 0; i < arr.notes.size(); ++i) {
    if (dropped[i]) continue;
    const Note& n = arr.notes[i];
    auto it = slotsOf.find(n.sound);
    if (it == slotsOf.end())
      throw std::runtime_error("chart " + std::to_string(entry.id) + ": no slot holds " + n.sound);
    int16_t slot = it->second.front();
    double oldest = 1e18;
    for (int16_t s : it->second) {
      double u = usesOf[s].empty() ? -1e9 : ms[usesOf[s].back()];
      if (u < oldest) {
        oldest = u;
        slot = s;
      }
    }
    std::vector<size_t>& uses = usesOf[slot];
    double floor = holdMs(i);
    if (!uses.empty() && ms[i] - ms[uses.back()] < floor - 1e-6) {
      if (!picked[i]) {
        dropped[i] = true;
        continue;
      }
      if (!picked[uses.back()]) {
        dropped[uses.back()] = true;
        uses.pop_back();
      }
    }
    uses.push_back(i);
    slotOf[i] = slot;
  }

  BuiltChart out;
  std::vector<chart::ChartEvent> events;
  for (const auto& [tick, bpm] : arr.tempos) events.push_back({chart::kTempo, tick, bpm, tick, 0});
  for (const auto& [tick, len] : arr.stops) events.push_back({chart::kStop, tick, len, tick, 0});
  double lastSoundEnd = 0, lastNoteMs = 0;
  for (size_t i = 0; i < arr.notes.size(); ++i) {
    if (dropped[i]) continue;
    const Note& n = arr.notes[i];
    auto len = soundMs.find(n.sound);
    if (len != soundMs.end()) lastSoundEnd = std::max(lastSoundEnd, ms[i] + len->second);
    if (picked[i]) {
      lastNoteMs = std::max(lastNoteMs, ms[i]);
      events.push_back({kLanes[laneOf[i]], n.tick, slotOf[i], n.tick, 1});
    } else {
      events.push_back({chart::kBackground, n.tick, slotOf[i], n.tick, 0});
    }
  }
  std::stable_sort(
      events.begin(), events.end(), [](const chart::ChartEvent& a, const chart::ChartEvent& b) {
        if (a.Tick != b.Tick) return a.Tick < b.Tick;
        auto rank = [](int32_t k) { return k == chart::kTempo ? 0 : k == chart::kStop ? 1 : 2; };
        return rank(a.Kind) < rank(b.Kind);
      });

  // 4. Measures, then beats more, a measure at a time, until the last note is 500 ms back and
  // the last sound has rung out; the final measure may be short. Each bar line stores the row
  // the play clock gives it at tick 0, so the opening wipe shows the field as play starts.
  std::vector<int32_t> lengths = arr.measureLengths;
  int32_t end = 0;
  for (int32_t l : lengths) end += l;
  double need = std::max(lastNoteMs + 600, lastSoundEnd + 100);
  while (clock.Ms(end) < need) {
    int32_t added = 0;
    while (added < lengths.back() && clock.Ms(end + added) < need) added += chart::kTicksPerBeat;
    lengths.push_back(added);
    end += added;
  }
  std::vector<chart::MeasureSpan> measures;
  std::vector<chart::BarLine> bars;
  int32_t start = 0;
  for (int32_t l : lengths) {
    measures.push_back({start, l});
    bars.push_back({0, start, 0, chart::BarRowAt(start, 0), 1});
    start += l;
  }
  if (measures.size() > 1000)
    throw std::runtime_error("chart " + std::to_string(entry.id) + ": too many measures");
  out.bytes = chart::ChartFileBytes(events, measures, bars);
  out.lengthMs = clock.Ms(end - 1);
  out.notes = count;
  out.events = static_cast<int>(events.size());
  return out;
}

}  // namespace music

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

namespace {

// Slots of every file of the list: a file in several slots is several voices.
std::map<std::string, std::vector<int16_t>> SlotsOfFiles(const chart::ChartEntry& entry) {
  std::map<std::string, std::vector<int16_t>> slotsOf;
  for (const chart::SoundPair& p : entry.sounds)
    slotsOf[p.file.substr(0, p.file.size() - 4)].push_back(p.slot);
  return slotsOf;
}

// The same sound twice on one tick is one voice: the first is kept, the others dropped.
std::vector<bool> SameTickRepeats(const Arrangement& arr) {
  std::vector<bool> dropped(arr.notes.size(), false);
  std::set<std::pair<int32_t, std::string>> seen;
  for (size_t i = 0; i < arr.notes.size(); ++i)
    dropped[i] = !seen.insert({arr.notes[i].tick, arr.notes[i].sound}).second;
  return dropped;
}

// Would one more note at t put more than limit notes into some two seconds? (limit 0: no limit)
bool OverPeak(const std::multiset<double>& pickedTimes, double t, int limit) {
  if (limit <= 0) return false;
  auto from = pickedTimes.lower_bound(t - 2000 + 1e-6);
  auto to = pickedTimes.upper_bound(t);
  for (auto it = from;; ++it) {
    double windowStart = it == to ? t : std::min(*it, t);
    auto end = pickedTimes.lower_bound(windowStart + 2000 - 1e-6);
    int n = static_cast<int>(std::distance(pickedTimes.lower_bound(windowStart), end)) + 1;
    if (n > limit) return true;
    if (it == to) return false;
  }
}

// The lane a note of a tick wants: melodic parts follow their contour left and right from
// where the part last went, drums and bass keep a home lane.
int WantedLane(const Note& n, const std::map<Part, std::pair<int, int>>& contour) {
  if (!Melodic(n.part)) return HomeLane(n);
  auto it = contour.find(n.part);
  if (it == contour.end()) return 1;
  auto [lastPitch, lastLane] = it->second;
  int want = lastLane + (n.pitch > lastPitch ? 1 : n.pitch < lastPitch ? -1 : 0);
  return std::clamp(want, 0, 2);
}

// One chart cut from an arrangement, step by step: which notes the player plays, their lanes,
// every kept sound's slot, then the events and the measures.
class ChartCutter {
 public:
  ChartCutter(const Arrangement& arr, const chart::ChartEntry& entry, const ChartPlan& plan,
              const std::map<std::string, double>& soundMs)
      : arr_(arr),
        entry_(entry),
        plan_(plan),
        soundMs_(soundMs),
        clock_{entry.bpm, arr.tempos, arr.stops},
        slotsOf_(SlotsOfFiles(entry)),
        ms_(arr.notes.size()),
        dropped_(SameTickRepeats(arr)),
        picked_(arr.notes.size(), false),
        laneOf_(arr.notes.size(), -1),
        slotOf_(arr.notes.size(), -1) {
    for (size_t i = 0; i < arr.notes.size(); ++i) ms_[i] = clock_.Ms(arr.notes[i].tick);
    FindCommonGaps();
  }

  BuiltChart Cut() {
    PickNotes();
    AssignLanes();
    AssignSlots();
    double lastNoteMs = 0, lastSoundEnd = 0;
    std::vector<chart::ChartEvent> events = Events(lastNoteMs, lastSoundEnd);
    return Finish(events, std::max(lastNoteMs + 600, lastSoundEnd + 100));
  }

 private:
  // How long a pitched sound may ring before its slot restarts: its own length, but no longer
  // than the gap that three in four of its re-attacks leave on a slot (each of a file's voices
  // takes every k-th), and never shorter than the floor. A background re-attack sooner than
  // that is left out (the sound holds instead of being cut), so the sounds can keep most of
  // their length and end before their slots restart.
  void FindCommonGaps() {
    std::map<std::string, std::vector<double>> times;
    for (size_t i = 0; i < arr_.notes.size(); ++i)
      if (!dropped_[i] && arr_.notes[i].pitch >= 0) times[arr_.notes[i].sound].push_back(ms_[i]);
    for (auto& [sound, t] : times) {
      auto voices = slotsOf_.find(sound);
      size_t k = voices == slotsOf_.end() ? 1 : std::max<size_t>(1, voices->second.size());
      std::vector<double> gaps;
      for (size_t j = 0; j + k < t.size(); ++j) gaps.push_back(t[j + k] - t[j]);
      if (gaps.empty()) continue;
      auto quarter = gaps.begin() + static_cast<long>(gaps.size() / 4);
      std::nth_element(gaps.begin(), quarter, gaps.end());
      commonGap_[sound] = *quarter;
    }
  }

  double HoldMs(size_t i) const {
    const Note& n = arr_.notes[i];
    if (n.pitch < 0) return 0.0;
    auto natural = soundMs_.find(n.sound);
    auto gap = commonGap_.find(n.sound);
    double hold = std::max(FloorMs(n, clock_), gap == commonGap_.end() ? 0.0 : gap->second);
    hold = std::min(hold, CeilingMs(n, clock_));
    return natural == soundMs_.end() ? hold : std::min(natural->second, hold);
  }

  // The notes a player could get, most playable first: none in the first six beats (a note
  // scrolls in from the top), none of a part the plan leaves out, soft sounds last.
  std::vector<size_t> Candidates() const {
    constexpr int32_t kLeadInTicks = 6 * chart::kTicksPerBeat;
    std::vector<size_t> order;
    for (size_t i = 0; i < arr_.notes.size(); ++i)
      if (!dropped_[i] && arr_.notes[i].tick >= kLeadInTicks &&
          plan_.weight[static_cast<int>(arr_.notes[i].part)] > 0)
        order.push_back(i);
    auto score = [&](size_t i) {
      const Note& n = arr_.notes[i];
      return plan_.weight[static_cast<int>(n.part)] + 25.0 * n.strength +
             (Hash(static_cast<uint32_t>(n.tick * 131 + i)) % 1000) / 125.0 -
             (plan_.softSounds.count(n.sound) ? 1000.0 : 0.0);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return score(a) > score(b); });
    return order;
  }

  // 1. Picks the notes: the most playable sounds first, keeping the level's chords, spacing
  // and busiest two seconds, and never two of one sound closer than it rings.
  void PickNotes() {
    std::vector<size_t> order = Candidates();
    std::map<int32_t, int> perTick;  // picked notes per tick
    std::map<double, int32_t> pickedMs;
    std::multiset<double> pickedTimes;
    std::map<std::string, std::set<double>> pickedOfSound;
    for (size_t i : order) {
      if (count_ == entry_.noteTotal) break;
      const Note& n = arr_.notes[i];
      auto tickIt = perTick.find(n.tick);
      if (tickIt != perTick.end()) {
        if (tickIt->second >= plan_.maxChord) continue;
      } else {
        // Notes on other ticks must be the level's gap away.
        auto it = pickedMs.lower_bound(ms_[i] - plan_.minGapMs + 1e-6);
        if (it != pickedMs.end() && it->first < ms_[i] + plan_.minGapMs - 1e-6) continue;
      }
      if (OverPeak(pickedTimes, ms_[i], plan_.peak2s)) continue;
      // Two notes of one sound closer than it rings would cut each other.
      double floor = HoldMs(i);
      auto& same = pickedOfSound[n.sound];
      auto near = same.lower_bound(ms_[i] - floor + 1e-6);
      if (floor > 0 && near != same.end() && *near < ms_[i] + floor - 1e-6) continue;
      picked_[i] = true;
      ++perTick[n.tick];
      pickedMs[ms_[i]] = n.tick;
      pickedTimes.insert(ms_[i]);
      same.insert(ms_[i]);
      ++count_;
    }
    if (count_ != entry_.noteTotal)
      throw std::runtime_error("chart " + std::to_string(entry_.id) + ": only " +
                               std::to_string(count_) + " playable notes of " +
                               std::to_string(entry_.noteTotal) + " (pool " +
                               std::to_string(order.size()) + ")");
  }

  // 2. Lanes in time order, a tick at a time: each note takes the lane it wants, or the
  // nearest free one when that is taken.
  void AssignLanes() {
    std::map<Part, std::pair<int, int>> contour;  // part -> (last pitch, last lane position)
    for (size_t i = 0; i < arr_.notes.size();) {
      size_t j = i;
      while (j < arr_.notes.size() && arr_.notes[j].tick == arr_.notes[i].tick) ++j;
      std::vector<size_t> group;
      for (size_t k = i; k < j; ++k)
        if (picked_[k]) group.push_back(k);
      std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) {
        return static_cast<int>(arr_.notes[a].part) < static_cast<int>(arr_.notes[b].part);
      });
      bool used[3] = {false, false, false};
      for (size_t k : group) {
        const Note& n = arr_.notes[k];
        int want = WantedLane(n, contour);
        int lane = -1;
        for (int d : {0, 1, -1, 2, -2})
          if (want + d >= 0 && want + d <= 2 && !used[want + d]) {
            lane = want + d;
            break;
          }
        used[lane] = true;
        laneOf_[k] = lane;
        if (Melodic(n.part)) contour[n.part] = {n.pitch, lane};
      }
      i = j;
    }
  }

  // 3. Slots: the least recently used of a file's voices. A background sound that would
  // restart a slot sooner than the sound there may ring is left out; a note that would do so
  // takes the slot from the background sound before it.
  void AssignSlots() {
    std::map<int16_t, std::vector<size_t>> usesOf;  // slot -> notes kept on it, in time order
    for (size_t i = 0; i < arr_.notes.size(); ++i) {
      if (dropped_[i]) continue;
      const Note& n = arr_.notes[i];
      auto it = slotsOf_.find(n.sound);
      if (it == slotsOf_.end())
        throw std::runtime_error("chart " + std::to_string(entry_.id) + ": no slot holds " +
                                 n.sound);
      int16_t slot = it->second.front();
      double oldest = 1e18;
      for (int16_t s : it->second) {
        double u = usesOf[s].empty() ? -1e9 : ms_[usesOf[s].back()];
        if (u < oldest) {
          oldest = u;
          slot = s;
        }
      }
      std::vector<size_t>& uses = usesOf[slot];
      double floor = HoldMs(i);
      if (!uses.empty() && ms_[i] - ms_[uses.back()] < floor - 1e-6) {
        if (!picked_[i]) {
          dropped_[i] = true;
          continue;
        }
        if (!picked_[uses.back()]) {
          dropped_[uses.back()] = true;
          uses.pop_back();
        }
      }
      uses.push_back(i);
      slotOf_[i] = slot;
    }
  }

  // The chart's events in the order the file keeps them: on a tick, tempo first, then the
  // stop, then the sounds. Also where the last note lies and where the last sound ends.
  std::vector<chart::ChartEvent> Events(double& lastNoteMs, double& lastSoundEnd) const {
    std::vector<chart::ChartEvent> events;
    for (const auto& [tick, bpm] : arr_.tempos)
      events.push_back({chart::kTempo, tick, bpm, tick, 0});
    for (const auto& [tick, len] : arr_.stops) events.push_back({chart::kStop, tick, len, tick, 0});
    for (size_t i = 0; i < arr_.notes.size(); ++i) {
      if (dropped_[i]) continue;
      const Note& n = arr_.notes[i];
      auto len = soundMs_.find(n.sound);
      if (len != soundMs_.end()) lastSoundEnd = std::max(lastSoundEnd, ms_[i] + len->second);
      if (picked_[i]) {
        lastNoteMs = std::max(lastNoteMs, ms_[i]);
        events.push_back({kLanes[laneOf_[i]], n.tick, slotOf_[i], n.tick, 1});
      } else {
        events.push_back({chart::kBackground, n.tick, slotOf_[i], n.tick, 0});
      }
    }
    std::stable_sort(
        events.begin(), events.end(), [](const chart::ChartEvent& a, const chart::ChartEvent& b) {
          if (a.Tick != b.Tick) return a.Tick < b.Tick;
          auto rank = [](int32_t k) { return k == chart::kTempo ? 0 : k == chart::kStop ? 1 : 2; };
          return rank(a.Kind) < rank(b.Kind);
        });
    return events;
  }

  // 4. Measures, then beats more, a measure at a time, until the play clock reaches needMs (the
  // last note 500 ms back, the last sound rung out); the final measure may be short. Each bar
  // line stores the row the play clock gives it at tick 0, so the opening wipe shows the field
  // as play starts.
  BuiltChart Finish(const std::vector<chart::ChartEvent>& events, double needMs) const {
    std::vector<int32_t> lengths = arr_.measureLengths;
    int32_t end = 0;
    for (int32_t l : lengths) end += l;
    while (clock_.Ms(end) < needMs) {
      int32_t added = 0;
      while (added < lengths.back() && clock_.Ms(end + added) < needMs)
        added += chart::kTicksPerBeat;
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
      throw std::runtime_error("chart " + std::to_string(entry_.id) + ": too many measures");
    BuiltChart out;
    out.bytes = chart::ChartFileBytes(events, measures, bars);
    out.lengthMs = clock_.Ms(end - 1);
    out.notes = count_;
    out.events = static_cast<int>(events.size());
    return out;
  }

  const Arrangement& arr_;
  const chart::ChartEntry& entry_;
  const ChartPlan& plan_;
  const std::map<std::string, double>& soundMs_;
  const TickClock clock_;
  const std::map<std::string, std::vector<int16_t>> slotsOf_;
  std::vector<double> ms_;     // each note's time
  std::vector<bool> dropped_;  // left out of the chart altogether
  std::vector<bool> picked_;   // a note the player plays
  std::vector<int> laneOf_;
  std::vector<int16_t> slotOf_;
  std::map<std::string, double> commonGap_;
  int count_ = 0;  // notes picked
};

}  // namespace

BuiltChart BuildChart(const Arrangement& arr, const chart::ChartEntry& entry, const ChartPlan& plan,
                      const std::map<std::string, double>& soundMs) {
  return ChartCutter(arr, entry, plan, soundMs).Cut();
}

}  // namespace music

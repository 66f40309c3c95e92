// midi_import.cpp: from a MIDI song to the charts' plan and, once the sounds are rendered, to
// the charts themselves. Each step is one function, in the order PlanSong runs them.
#include "midi_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "chart/timeline.h"
#include "chartkit.h"

namespace midiimport {
namespace {

constexpr int32_t kBeat = chart::kTicksPerBeat;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// ---- the file's ticks on the chart's ------------------------------------------------------

// Chart ticks from the file's, rounded to the nearest (halves up); counts what moved.
class TickMap {
 public:
  TickMap(const midi::Song& song, Report& report) : song_(song), report_(report) {}
  int32_t Quiet(int32_t tick) const {
    return static_cast<int32_t>((int64_t{tick} * kBeat * 2 + song_.division) /
                                (int64_t{song_.division} * 2));
  }
  int32_t Note(int32_t tick) {
    int32_t to = Quiet(tick);
    if (int64_t{tick} * kBeat % song_.division != 0) {
      ++report_.movedNotes;
      double shift = std::abs(midi::MsAt(song_, tick) -
                              midi::MsAt(song_, double(to) * song_.division / kBeat));
      report_.largestShiftMs = std::max(report_.largestShiftMs, shift);
    }
    return to;
  }

 private:
  const midi::Song& song_;
  Report& report_;
};

int32_t MeasureLength(const midi::TimeSignature& s) {
  return std::max<int32_t>(
      1, static_cast<int32_t>(std::lround(s.numerator * 4.0 * kBeat / s.denominator)));
}

// ---- the steps ------------------------------------------------------------------------------

struct Lanes {
  std::vector<int32_t> normal, alt;  // per track: its lane kind, 0 for background
  bool hasAlt = false;
};

// The lane tracks of each chart; an alternative only when its lane tracks hold notes.
bool FindLanes(const midi::Song& song, Lanes& lanes, std::string& error) {
  bool any = false, normalNotes = false;
  for (const midi::Track& t : song.tracks) {
    lanes.normal.push_back(LaneOfTrack(t.name, false));
    lanes.alt.push_back(LaneOfTrack(t.name, true));
    any = any || lanes.normal.back() || lanes.alt.back();
    normalNotes = normalNotes || (lanes.normal.back() && t.notes > 0);
    lanes.hasAlt = lanes.hasAlt || (lanes.alt.back() && t.notes > 0);
  }
  if (!any)
    return error =
               "the MIDI file has no lane tracks: name the tracks that hold the player's "
               "notes \"lane wide\", \"lane middle\" and \"lane right\" (ending in \" ex\" "
               "for the alternative chart); every other track is background",
           false;
  if (!normalNotes)
    return error =
               "the lane tracks \"lane wide\", \"lane middle\" and \"lane right\" hold no "
               "notes: the normal chart needs some",
           false;
  return true;
}

// The first lane note's chart tick, for the lead-in.
int32_t FirstLaneTick(const midi::Song& song, const Lanes& lanes, const TickMap& map) {
  int32_t first = INT32_MAX;
  for (const midi::Note& n : song.notes) {
    size_t t = static_cast<size_t>(n.track);
    if (lanes.normal[t] || lanes.alt[t]) first = std::min(first, map.Quiet(n.tick));
  }
  return first;
}

// Whole measures of the opening meter before the file, until the first note is six beats in.
int32_t LeadIn(const midi::Song& song, int32_t firstLaneTick) {
  int32_t measure = MeasureLength(song.signatures.front());
  int32_t lead = 0;
  while (firstLaneTick + lead < kLeadInTicks) lead += measure;
  return lead;
}

bool Tempos(const midi::Song& song, const TickMap& map, int32_t lead, Plan& plan,
            std::string& error) {
  for (const midi::Tempo& t : song.tempos) {
    double exact = 60e6 / t.usPerQuarter;
    int32_t bpm = static_cast<int32_t>(std::lround(exact));
    int32_t tick = t.tick == 0 ? 0 : map.Quiet(t.tick) + lead;
    if (bpm < 1 || bpm > 32767)
      return error = "a tempo of " + std::to_string(exact) + " beats per minute at tick " +
                     std::to_string(t.tick) + " of the file: the game plays 1 to 32767",
             false;
    if (std::abs(exact - bpm) > 0.005) {
      char line[160];
      std::snprintf(line, sizeof line, "tempo %.3f at %.3f s plays as %d", exact,
                    midi::MsAt(song, t.tick) / 1000, bpm);
      plan.report.tempoRoundings.push_back(line);
    }
    if (tick == 0) {
      plan.startBpm = bpm;
      continue;
    }
    if (!plan.tempos.empty() && plan.tempos.back().Tick == tick) plan.tempos.pop_back();
    plan.tempos.push_back({chart::kTempo, tick, bpm, tick, 0});
  }
  return true;
}

// Measures from tick 0 up to endTick: the lead-in in the opening meter, then the file's meter;
// a meter that changes inside a measure cuts that measure short.
void Measures(const midi::Song& song, const TickMap& map, int32_t lead, int32_t endTick,
              Plan& plan) {
  struct Change {
    int32_t tick, length;
  };
  std::vector<Change> changes;
  for (const midi::TimeSignature& s : song.signatures)
    changes.push_back({s.tick == 0 ? 0 : map.Quiet(s.tick) + lead, MeasureLength(s)});
  int32_t tick = 0;
  size_t next = 1;
  int32_t length = changes[0].length;
  while (tick < endTick || plan.measures.empty()) {
    while (next < changes.size() && changes[next].tick <= tick) length = changes[next++].length;
    int32_t span = length;
    if (next < changes.size() && tick + span > changes[next].tick) span = changes[next].tick - tick;
    plan.measures.push_back({tick, span});
    tick += span;
  }
  plan.meterAfter = {length};
}

// A sound's part for one note: its length in milliseconds by the file's own tempo map.
Part PartOf(const midi::Song& song, const midi::Note& n) {
  double ms = midi::MsAt(song, n.tick + n.length) - midi::MsAt(song, n.tick);
  return {n.channel, n.pitch, n.velocity, n.patch,
          std::max(1, static_cast<int32_t>(std::lround(ms)))};
}

// A hit before its sound is known: the parts it plays.
struct PendingHit {
  int32_t tick = 0, kind = 0;
  std::vector<Part> parts;
};

// One chart's hits: each lane's notes of one tick form one note (a chord); every other note
// is background.
std::vector<PendingHit> ChartHits(const midi::Song& song, const std::vector<int32_t>& laneOf,
                                  TickMap& map, int32_t lead) {
  std::map<std::pair<int32_t, int32_t>, size_t> laneHit;  // (kind, tick) -> hit
  std::vector<PendingHit> hits;
  for (const midi::Note& n : song.notes) {
    int32_t kind = laneOf[static_cast<size_t>(n.track)];
    int32_t tick = map.Note(n.tick) + lead;
    Part part = PartOf(song, n);
    if (kind) {
      auto [it, fresh] = laneHit.try_emplace({kind, tick}, hits.size());
      if (!fresh) {
        hits[it->second].parts.push_back(part);
        continue;
      }
    }
    hits.push_back({tick, kind, {part}});
  }
  return hits;
}

// Lane notes closer to the one before in their lane than a player can press again go to the
// background, so the chart stays playable and the music whole.
void SpaceLaneNotes(std::vector<PendingHit>& hits, const chart::Timeline& tl, Report& report) {
  std::stable_sort(hits.begin(), hits.end(),
                   [](const PendingHit& a, const PendingHit& b) { return a.tick < b.tick; });
  chartkit::Rules rules;
  std::map<int32_t, double> last;
  for (PendingHit& h : hits) {
    if (!h.kind) continue;
    double at = tl.At(h.tick);
    auto it = last.find(h.kind);
    double need = h.kind == chart::kLane3 ? rules.wideGapMs : rules.narrowGapMs;
    if (it != last.end() && at - it->second + 1e-9 < need) {
      h.kind = 0;
      ++report.tooCloseNotes;
      continue;
    }
    last[h.kind] = at;
  }
}

// Background hits of one tick become one hit with all their parts.
void MergeBackground(std::vector<PendingHit>& hits, Report& report) {
  std::vector<PendingHit> out;
  std::map<int32_t, size_t> atTick;
  for (PendingHit& h : hits) {
    if (h.kind) {
      out.push_back(std::move(h));
      continue;
    }
    auto [it, fresh] = atTick.try_emplace(h.tick, out.size());
    if (fresh) {
      out.push_back(std::move(h));
    } else {
      if (out[it->second].parts.size() == 1) ++report.mergedGroups;
      auto& parts = out[it->second].parts;
      parts.insert(parts.end(), h.parts.begin(), h.parts.end());
    }
  }
  hits = std::move(out);
}

// The distinct sounds of every chart's hits; the hits then name their sound.
size_t CollectSounds(std::vector<std::vector<PendingHit>*> charts, Plan& plan,
                     std::vector<std::vector<Hit>>& out) {
  std::map<std::vector<Part>, int> index;
  plan.sounds.clear();
  out.clear();
  for (auto* hits : charts) {
    out.emplace_back();
    for (PendingHit& h : *hits) {
      std::sort(h.parts.begin(), h.parts.end());
      auto [it, fresh] = index.try_emplace(h.parts, static_cast<int>(plan.sounds.size()));
      if (fresh) plan.sounds.push_back({h.parts});
      out.back().push_back({h.tick, h.kind, it->second});
    }
  }
  return plan.sounds.size();
}

// ---- the charts, once the sounds are rendered ------------------------------------------------

// The most instances of each sound that ring at once in a chart.
void CountOverlaps(const std::vector<Hit>& hits, const chart::Timeline& tl,
                   const std::vector<double>& soundMs, std::vector<int>& need) {
  std::vector<std::vector<double>> ends(need.size());  // per sound: when its instances end
  for (const Hit& h : hits) {
    double at = tl.At(h.tick);
    auto& e = ends[static_cast<size_t>(h.sound)];
    std::erase_if(e, [&](double end) { return end <= at; });
    e.push_back(at + soundMs[static_cast<size_t>(h.sound)]);
    need[static_cast<size_t>(h.sound)] =
        std::max(need[static_cast<size_t>(h.sound)], static_cast<int>(e.size()));
  }
}

// One slot per sound, then the spare slots to the sounds that would cut themselves the most.
std::vector<std::vector<int>> AllocateSlots(const std::vector<int>& need) {
  std::vector<int> voices(need.size(), 1);
  int used = static_cast<int>(need.size());
  while (used < kMaxSlots) {
    size_t best = need.size();
    for (size_t s = 0; s < need.size(); ++s)
      if (voices[s] < need[s] &&
          (best == need.size() || need[s] - voices[s] > need[best] - voices[best]))
        best = s;
    if (best == need.size()) break;
    ++voices[best];
    ++used;
  }
  std::vector<std::vector<int>> slots(need.size());
  int next = 1;
  for (size_t s = 0; s < need.size(); ++s)
    for (int v = 0; v < voices[s]; ++v) slots[s].push_back(next++);
  return slots;
}

// Each hit takes the slot of its sound that was started longest ago.
std::vector<chart::ChartEvent> SoundEvents(const std::vector<Hit>& hits,
                                           const std::vector<std::vector<int>>& slots) {
  std::vector<size_t> turn(slots.size(), 0);
  std::vector<chart::ChartEvent> events;
  for (const Hit& h : hits) {
    const auto& own = slots[static_cast<size_t>(h.sound)];
    int32_t slot = own[turn[static_cast<size_t>(h.sound)]++ % own.size()];
    if (h.kind)
      events.push_back({h.kind, h.tick, slot, h.tick, 1});
    else
      events.push_back({chart::kBackground, h.tick, slot, h.tick, 0});
  }
  return events;
}

// Measures until the last note is 600 ms back and the last sound has rung out; the last
// measure may end early, on a beat.
bool EndMeasures(const Plan& plan, const chart::Timeline& tl, double needMs,
                 std::vector<chart::MeasureSpan>& measures, std::string& error) {
  measures = plan.measures;
  int32_t end = measures.back().Start + measures.back().Length;
  int32_t length = plan.meterAfter.front();
  while (tl.At(end) < needMs) {
    int32_t added = 0;
    while (added < length && tl.At(end + added) < needMs) added += kBeat;
    measures.push_back({end, std::min(added, length)});
    end += measures.back().Length;
  }
  if (measures.size() > static_cast<size_t>(chart::kMaxMeasures))
    return error = "the song is " + std::to_string(measures.size()) +
                   " measures long; a chart holds at most " + std::to_string(chart::kMaxMeasures),
           false;
  return true;
}

bool BuildChart(const Plan& plan, const std::vector<Hit>& hits,
                const std::vector<std::vector<int>>& slots, const std::vector<double>& soundMs,
                BuiltChart& out, std::string& error) {
  int32_t last = plan.measures.back().Start + plan.measures.back().Length;
  chart::Timeline tl = chart::MakeTimeline(plan.tempos, last, plan.startBpm);
  double lastNoteMs = 0, lastSoundMs = 0;
  for (const Hit& h : hits) {
    double at = tl.At(h.tick);
    lastSoundMs = std::max(lastSoundMs, at + soundMs[static_cast<size_t>(h.sound)]);
    if (!h.kind) continue;
    lastNoteMs = std::max(lastNoteMs, at);
    ++out.notes;
    ++out.laneNotes[h.kind == chart::kLane3 ? 0 : h.kind == chart::kLane1 ? 1 : 2];
  }
  chart::ChartData& c = out.data;
  c.events = plan.tempos;
  std::vector<chart::ChartEvent> sounds = SoundEvents(hits, slots);
  c.events.insert(c.events.end(), sounds.begin(), sounds.end());
  std::stable_sort(c.events.begin(), c.events.end(),
                   [](const chart::ChartEvent& a, const chart::ChartEvent& b) {
                     if (a.Tick != b.Tick) return a.Tick < b.Tick;
                     return (a.Kind == chart::kTempo) > (b.Kind == chart::kTempo);
                   });
  if (!EndMeasures(plan, tl, std::max(lastNoteMs + 600, lastSoundMs + 100), c.measures, error))
    return false;
  for (const chart::MeasureSpan& m : c.measures)
    c.bars.push_back({0, m.Start, 0, chart::BarRowAt(m.Start, 0), 1});
  out.lengthMs = chart::MakeTimeline(c, plan.startBpm).LengthMs(c);
  return true;
}

}  // namespace

int32_t LaneOfTrack(const std::string& name, bool alt) {
  std::string n = Lower(Trim(name));
  if (alt) {
    if (n.size() < 3 || n.substr(n.size() - 3) != " ex") return 0;
    n = Trim(n.substr(0, n.size() - 3));
  }
  if (n == "lane wide") return chart::kLane3;
  if (n == "lane middle") return chart::kLane1;
  if (n == "lane right") return chart::kLane2;
  return 0;
}

bool PlanSong(const midi::Song& song, Plan& plan, std::string& error) {
  plan = Plan{};
  Lanes lanes;
  if (!FindLanes(song, lanes, error)) return false;
  TickMap map(song, plan.report);
  int32_t lead = LeadIn(song, FirstLaneTick(song, lanes, map));
  plan.report.leadInTicks = lead;
  if (!Tempos(song, map, lead, plan, error)) return false;
  int32_t lastTick = 0;
  for (const midi::Note& n : song.notes) lastTick = std::max(lastTick, map.Quiet(n.tick) + lead);
  Measures(song, map, lead, lastTick + 1, plan);

  chart::Timeline tl = chart::MakeTimeline(plan.tempos, lastTick + 1, plan.startBpm);
  std::vector<PendingHit> normal = ChartHits(song, lanes.normal, map, lead);
  SpaceLaneNotes(normal, tl, plan.report);
  std::vector<PendingHit> alt;
  if (lanes.hasAlt) {
    Report quiet;  // the same notes again: the report counts the file once
    TickMap altMap(song, quiet);
    alt = ChartHits(song, lanes.alt, altMap, lead);
    SpaceLaneNotes(alt, tl, plan.report);
  }
  std::vector<std::vector<PendingHit>*> charts{&normal};
  if (lanes.hasAlt) charts.push_back(&alt);
  std::vector<std::vector<Hit>> hits;
  if (CollectSounds(charts, plan, hits) > kMaxSlots) {
    for (auto* c : charts) MergeBackground(*c, plan.report);
    size_t need = CollectSounds(charts, plan, hits);
    if (need > kMaxSlots)
      return error = "the song needs " + std::to_string(need) +
                     " distinct sounds even with the background notes that start together "
                     "merged; a song holds " +
                     std::to_string(kMaxSlots) +
                     " (fewer instruments, velocities or note lengths make fewer sounds)",
             false;
  }
  plan.normal = std::move(hits[0]);
  if (lanes.hasAlt) plan.alt = std::move(hits[1]);
  return true;
}

bool BuildCharts(const Plan& plan, const std::vector<double>& soundMs, Built& out,
                 std::string& error) {
  out = Built{};
  int32_t last = plan.measures.back().Start + plan.measures.back().Length;
  chart::Timeline tl = chart::MakeTimeline(plan.tempos, last, plan.startBpm);
  std::vector<int> need(plan.sounds.size(), 1);
  CountOverlaps(plan.normal, tl, soundMs, need);
  if (plan.alt) CountOverlaps(*plan.alt, tl, soundMs, need);
  out.slotsOfSound = AllocateSlots(need);
  if (!BuildChart(plan, plan.normal, out.slotsOfSound, soundMs, out.normal, error)) return false;
  if (!plan.alt) return true;
  out.alt.emplace();
  return BuildChart(plan, *plan.alt, out.slotsOfSound, soundMs, *out.alt, error);
}

int LevelForDensity(double notesPerSecond) {
  static const double kUpTo[] = {1.6, 2.0, 2.8, 3.1, 4.0, 5.0};
  int level = 1;
  for (double limit : kUpTo)
    if (notesPerSecond > limit) ++level;
  return level;
}

}  // namespace midiimport

// music_compose.cpp: the composer: turns a song description into an arrangement of sounds in
// ticks: drums from pattern rows, bass and chords that follow the progression with voice
// leading, arpeggios, a counter line, and a lead melody built from repeated motifs.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <stdexcept>

#include "chart/timeline.h"
#include "music.h"

namespace music {

namespace {

constexpr int kStepTicks = chart::kTicksPerBeat / 4;  // a sixteenth note

const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
const int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};

const int* ScaleOf(Mode m) {
  switch (m) {
    case Mode::Major: return kMajor;
    case Mode::Minor: return kMinor;
    default: return kDorian;
  }
}

float StrengthOf(int step) {
  if (step == 0) return 1.0f;
  if (step % 4 == 0) return 0.7f;
  if (step % 2 == 0) return 0.4f;
  return 0.1f;
}

Part PartOfDrum(const std::string& stem) {
  auto starts = [&](const char* p) { return stem.rfind(p, 0) == 0; };
  if (starts("kick")) return Part::Kick;
  if (starts("snare") || starts("clap") || starts("rim")) return Part::Snare;
  if (starts("hat") || starts("ohat") || starts("ride") || starts("shaker")) return Part::Hat;
  if (starts("crash")) return Part::Crash;
  return Part::Perc;
}

// Writes one song; keeps the state that runs through the sections (voicings, last pitches).
class Composer {
 public:
  Composer(const std::string& folder, const SongDef& def, const PitchSets& pitches)
      : folder_(folder), def_(def), pitches_(pitches) {
    scale_ = ScaleOf(def.mode);
    steps_ = def.beats * 4;
  }

  Arrangement Run() {
    int32_t tick = 0;
    int index = 0;
    for (const Section& s : def_.sections) {
      WriteSection(s, tick, index++);
      tick += s.bars * BarTicks();
      for (int b = 0; b < s.bars; ++b) out_.measureLengths.push_back(BarTicks());
    }
    WriteEnding(tick);
    for (int b = 0; b < def_.tailBars; ++b) out_.measureLengths.push_back(BarTicks());
    out_.tempos = def_.tempos;
    out_.stops = def_.stops;
    std::stable_sort(out_.notes.begin(), out_.notes.end(),
                     [](const Note& a, const Note& b) { return a.tick < b.tick; });
    CoverPalette();
    return out_;
  }

 private:
  int32_t BarTicks() const { return steps_ * kStepTicks; }

  int32_t StepTick(int32_t barStart, int step) const {
    int32_t t = barStart + step * kStepTicks;
    if (def_.swing && step % 4 == 2) t += 4;  // the off-beat eighth leans late
    return t;
  }

  const std::vector<int>& Pitches(const std::string& inst) const {
    auto it = pitches_.find(inst);
    if (it == pitches_.end() || it->second.empty())
      throw std::runtime_error(folder_ + ": the sound list has no pitches for " + inst);
    return it->second;
  }

  int Pc(int degree) const {
    int d = ((degree % 7) + 7) % 7;
    return (def_.tonic + scale_[d]) % 12;
  }

  // The leading tone of a harmonic minor song (the raised seventh), or -1.
  int LeadingTone() const {
    return def_.harmonicMinor && def_.mode == Mode::Minor ? (Pc(6) + 1) % 12 : -1;
  }
  bool Dominant(int root) const { return ((root % 7) + 7) % 7 == 4; }
  // A chord borrowed from the parallel minor: written as its degree + 7 (10 is the minor iv of
  // a major key); it keeps its root and fifth and lowers its third.
  static bool Borrowed(int root) { return root >= 7; }

  // Pitch classes of the chord on a scale degree: root, third, fifth (or root, fifth); the
  // dominant of a harmonic minor song is major.
  std::vector<int> ChordPcs(int root) const {
    if (def_.powerChords) return {Pc(root), Pc(root + 4)};
    int third = Dominant(root) && LeadingTone() >= 0 ? LeadingTone() : Pc(root + 2);
    if (Borrowed(root)) third = (Pc(root + 2) + 11) % 12;
    return {Pc(root), third, Pc(root + 4)};
  }

  // Whether a line may use a pitch over a chord: the scale's notes, except that over the
  // dominant of a harmonic minor song the leading tone replaces the seventh, and over a
  // borrowed chord its lowered third replaces the scale's.
  bool Allowed(int midi, int root) const {
    int pc = midi % 12;
    if (Borrowed(root)) {
      if (pc == (Pc(root + 2) + 11) % 12) return true;
      if (pc == Pc(root + 2)) return false;
    }
    if (pc == LeadingTone()) return Dominant(root);
    if (LeadingTone() >= 0 && pc == Pc(6) && Dominant(root)) return false;
    for (int d = 0; d < 7; ++d)
      if (Pc(d) == pc) return true;
    return false;
  }

  bool InChord(int midi, int root) const {
    for (int pc : ChordPcs(root))
      if (midi % 12 == pc) return true;
    return false;
  }

  int ChordAt(const Section& s, int bar, int half) const {
    const std::vector<int>& prog = def_.progressions.at(s.prog);
    int i = def_.halfBarChords ? bar * 2 + half : bar;
    return prog[i % prog.size()];
  }

  // The chord root in force at a tick.
  int ChordOfTick(int32_t tick) const {
    auto it = chordFrom_.upper_bound(tick);
    return it == chordFrom_.begin() ? 0 : std::prev(it)->second;
  }

  void Add(int32_t tick, const std::string& stem, Part part, int pitch, float strength) {
    out_.notes.push_back({tick, stem, part, pitch, strength});
  }
  void AddPitched(int32_t tick, const std::string& inst, Part part, int pitch, float strength) {
    Add(tick, inst + "_" + NoteName(pitch), part, pitch, strength);
  }

  // The voicing of a chord in an instrument's pitch set, led smoothly from the last one.
  std::vector<int> Voicing(const std::string& inst, int root, int voices, double& center) {
    const std::vector<int>& set = Pitches(inst);
    std::vector<int> pcs = ChordPcs(root);
    std::vector<int> best;
    double bestCost = 1e9;
    double mid = (set.front() + set.back()) / 2.0;
    for (size_t i = 0; i < set.size(); ++i) {
      if (!InChord(set[i], root)) continue;
      if (def_.powerChords && set[i] % 12 != Pc(root)) continue;  // power chords stand on the root
      std::vector<int> v{set[i]};
      for (size_t j = i + 1; j < set.size() && static_cast<int>(v.size()) < voices; ++j)
        if (InChord(set[j], root) && set[j] % 12 != v.back() % 12) v.push_back(set[j]);
      if (static_cast<int>(v.size()) < voices) continue;
      double mean = 0;
      for (int p : v) mean += p;
      mean /= v.size();
      double cost = std::fabs(mean - (center > 0 ? center : mid)) + 0.3 * std::fabs(mean - mid);
      if (cost < bestCost) {
        bestCost = cost;
        best = v;
      }
    }
    if (best.empty()) throw std::runtime_error(folder_ + ": no voicing in " + inst);
    double mean = 0;
    for (int p : best) mean += p;
    center = mean / best.size();
    return best;
  }

  int Nearest(const std::vector<int>& set, int target, int pc) const {
    int best = -1;
    for (int p : set)
      if (p % 12 == pc && (best < 0 || std::abs(p - target) < std::abs(best - target))) best = p;
    return best;
  }

  // The first row whose sound starts with one of the names, or null.
  static std::string* RowOf(Pattern& rows, std::initializer_list<const char*> names) {
    for (const char* name : names)
      for (auto& [stem, steps] : rows)
        if (stem.rfind(name, 0) == 0) return &steps;
    return nullptr;
  }

  // A bar's own turn of the groove, so one row makes several bars: the second bar of a pair
  // opens the hat at its end, the last bar of a phrase picks up into the next with the snare,
  // the sixth bar of eight pushes the kick, the seventh drops a kick for air.
  Pattern VaryBar(const Pattern& rows, int bar, int level) const {
    Pattern out = rows;
    int n = steps_;
    auto hit = [&](std::string* row, int step, char c = 'x') {
      if (row && step >= 0 && step < static_cast<int>(row->size())) (*row)[step] = c;
    };
    if (bar % 2 == 1 && level >= 1) {
      if (std::string* open = RowOf(out, {"ohat"})) {
        hit(open, n - 2);
        hit(RowOf(out, {"hat"}), n - 2, '.');
      } else {
        hit(RowOf(out, {"hat", "ride", "shaker"}), n - 1);
      }
    }
    if (bar % 4 == 3) {
      std::string* snare = RowOf(out, {"snare", "clap", "rim", "conga"});
      hit(snare, n - 1);
      hit(snare, n - 3);
    }
    if (bar % 8 == 5) hit(RowOf(out, {"kick"}), n / 2 - 2);
    if (bar % 8 == 6 && level >= 2) {
      std::string* kick = RowOf(out, {"kick"});
      if (kick) {
        for (int i = n / 2 + 1; i < n; ++i)
          if ((*kick)[static_cast<size_t>(i)] != '.') {
            (*kick)[static_cast<size_t>(i)] = '.';
            break;
          }
      }
    }
    return out;
  }

  // Every other section's fill keeps the groove for half a bar and fills the second half.
  Pattern FillFor(int section, int level) const {
    if (section % 2 == 0) return def_.fill;
    Pattern out = def_.drums[level];
    for (auto& [stem, steps] : out)
      for (int i = steps_ / 2; i < static_cast<int>(steps.size()); ++i) steps[i] = '.';
    for (const auto& [stem, steps] : def_.fill) {
      std::string half(static_cast<size_t>(steps_), '.');
      for (int i = steps_ / 2; i < steps_ && i < static_cast<int>(steps.size()); ++i)
        half[static_cast<size_t>(i)] = steps[static_cast<size_t>(i)];
      out.push_back({stem, half});
    }
    return out;
  }

  // A break: every row keeps its downbeat, then the drums stop for the rest of the bar.
  Pattern BreakBar(int level) const {
    Pattern out = def_.drums[level];
    for (auto& [stem, steps] : out)
      for (size_t i = 1; i < steps.size(); ++i) steps[i] = '.';
    return out;
  }

  // A roll that rises into the next section: the groove's kick under snare eighths, then
  // sixteenths in the last bar.
  Pattern RollBar(int level, bool last) const {
    Pattern out;
    std::string snare;
    for (const auto& [stem, steps] : def_.fill)
      if (snare.empty() && (stem.rfind("snare", 0) == 0 || stem.rfind("clap", 0) == 0))
        snare = stem;
    if (snare.empty()) snare = def_.fill.empty() ? "snare" : def_.fill.back().first;
    for (const auto& [stem, steps] : def_.drums[level])
      if (stem.rfind("kick", 0) == 0) out.push_back({stem, steps});
    std::string roll(static_cast<size_t>(steps_), '.');
    for (int i = 0; i < steps_; ++i)
      if (last || i % 2 == 0) roll[static_cast<size_t>(i)] = 'x';
    out.push_back({snare, roll});
    return out;
  }

  void WriteSection(const Section& s, int32_t start, int index) {
    int level = std::clamp(s.intensity, 0, 3);
    if (s.crash) Add(start, def_.crash, Part::Crash, -1, 1.0f);
    for (int bar = 0; bar < s.bars; ++bar) {
      int32_t barStart = start + bar * BarTicks();
      chordFrom_[barStart] = ChordAt(s, bar, 0);
      if (def_.halfBarChords) chordFrom_[barStart + BarTicks() / 2] = ChordAt(s, bar, 1);
      bool last = bar == s.bars - 1;
      bool fillBar = s.fill && (last || (s.turn == 'r' && bar == s.bars - 2 && s.bars > 2));
      Pattern rows = VaryBar(def_.drums[level], bar, level);
      if (fillBar && s.turn == 'f') rows = FillFor(index, level);
      if (fillBar && s.turn == 'b') rows = BreakBar(level);
      if (fillBar && s.turn == 'r') rows = RollBar(level, last);
      WriteDrums(rows, barStart, fillBar);
      WriteBass(s, bar, barStart, def_.bass[level]);
      WriteChords(s, bar, barStart, def_.comp[level]);
      if (!def_.arpInst.empty()) WriteArp(s, bar, barStart, def_.arp[level]);
      if (!def_.counterInst.empty()) WriteCounter(s, bar, barStart, def_.counter[level]);
    }
    if (s.melody) WriteMelody(s, start, level);
  }

  void WriteDrums(const Pattern& rows, int32_t barStart, bool fillBar) {
    for (const auto& [stem, steps] : rows) {
      for (int i = 0; i < static_cast<int>(steps.size()) && i < steps_; ++i) {
        if (steps[i] != 'x' && steps[i] != 'X') continue;
        float strength = StrengthOf(i) + (steps[i] == 'X' ? 0.2f : 0.0f);
        Add(StepTick(barStart, i), stem, fillBar ? Part::Fill : PartOfDrum(stem), -1, strength);
      }
    }
  }

  void WriteBass(const Section& s, int bar, int32_t barStart, const std::string& steps) {
    if (def_.bassInst.empty() || steps.empty()) return;
    const std::vector<int>& set = Pitches(def_.bassInst);
    for (int i = 0; i < static_cast<int>(steps.size()) && i < steps_; ++i) {
      char c = steps[i];
      if (c == '.' || c == '-') continue;
      int half = def_.halfBarChords && i >= steps_ / 2 ? 1 : 0;
      int root = ChordAt(s, bar, half);
      int rootPitch = Nearest(set, set.front() + 5, Pc(root));
      if (rootPitch < 0) continue;  // the list has no such bass note: leave the step out
      int pitch = rootPitch;
      if (c == '5') pitch = Nearest(set, rootPitch + 7, Pc(root + 4));
      if (c == '3') pitch = Nearest(set, rootPitch + 4, Pc(root + 2));
      if (c == 'O')
        pitch = std::find(set.begin(), set.end(), rootPitch + 12) != set.end() ? rootPitch + 12
                                                                               : rootPitch;
      if (c == 'A') {
        int next = ChordAt(s, bar + 1, 0);
        int target = Nearest(set, rootPitch, Pc(next));
        auto it = std::lower_bound(set.begin(), set.end(), target < 0 ? rootPitch : target);
        pitch = it != set.begin() ? *(it - 1) : set.size() > 1 ? set[1] : set[0];
      }
      if (pitch < 0) pitch = rootPitch;
      AddPitched(StepTick(barStart, i), def_.bassInst, Part::Bass, pitch, StrengthOf(i));
    }
  }

  void WriteChords(const Section& s, int bar, int32_t barStart, const std::string& steps) {
    if (def_.chordInst.empty() || steps.empty()) return;
    for (int i = 0; i < static_cast<int>(steps.size()) && i < steps_; ++i) {
      if (steps[i] != 'x' && steps[i] != 'X') continue;
      int half = def_.halfBarChords && i >= steps_ / 2 ? 1 : 0;
      std::vector<int> v =
          Voicing(def_.chordInst, ChordAt(s, bar, half), def_.chordVoices, chordCenter_);
      for (int p : v)
        AddPitched(StepTick(barStart, i), def_.chordInst, Part::Chord, p, StrengthOf(i));
    }
  }

  void WriteArp(const Section& s, int bar, int32_t barStart, const std::string& steps) {
    if (steps.empty()) return;
    const std::vector<int>& set = Pitches(def_.arpInst);
    for (int i = 0; i < static_cast<int>(steps.size()) && i < steps_; ++i) {
      if (steps[i] < '0' || steps[i] > '9') continue;
      int half = def_.halfBarChords && i >= steps_ / 2 ? 1 : 0;
      int root = ChordAt(s, bar, half);
      std::vector<int> tones;
      for (int p : set)
        if (InChord(p, root)) tones.push_back(p);
      // Start on the lowest root so the figure keeps its shape from chord to chord.
      size_t first = 0;
      while (first < tones.size() && tones[first] % 12 != Pc(root)) ++first;
      if (first >= tones.size() || first + 3 >= tones.size()) first = 0;
      size_t k = std::min(tones.size() - 1, first + static_cast<size_t>(steps[i] - '0'));
      AddPitched(StepTick(barStart, i), def_.arpInst, Part::Arp, tones[k], StrengthOf(i));
    }
  }

  void WriteCounter(const Section& s, int bar, int32_t barStart, const std::string& steps) {
    if (steps.empty()) return;
    const std::vector<int>& set = Pitches(def_.counterInst);
    for (int i = 0; i < static_cast<int>(steps.size()) && i < steps_; ++i) {
      if (steps[i] != 'x' && steps[i] != 'X') continue;
      int half = def_.halfBarChords && i >= steps_ / 2 ? 1 : 0;
      int root = ChordAt(s, bar, half);
      if (counterLast_ < 0) counterLast_ = set[set.size() / 2];
      // The nearest chord tone that moves: a line, not a drone.
      int best = -1;
      for (int p : set) {
        if (!InChord(p, root) || p == counterLast_) continue;
        int dir = counterUp_ ? 1 : -1;
        int cost = std::abs(p - counterLast_) + ((p - counterLast_) * dir < 0 ? 3 : 0);
        if (best < 0 ||
            cost < std::abs(best - counterLast_) + ((best - counterLast_) * dir < 0 ? 3 : 0))
          best = p;
      }
      if (best < 0) continue;  // no chord tone to move to: the line rests
      if (best >= set[set.size() * 3 / 4]) counterUp_ = false;
      if (best <= set[set.size() / 4]) counterUp_ = true;
      counterLast_ = best;
      AddPitched(StepTick(barStart, i), def_.counterInst, Part::Counter, best, StrengthOf(i));
    }
  }

  // The degree that ends a phrase: the tonic (or the chord root) nearest the last note.
  int CadenceDegree(const std::vector<int>& set, int prev, int root) const {
    int n = static_cast<int>(set.size());
    int next = prev;
    int bestDist = 1 << 20;
    for (int k = 0; k < n; ++k) {
      int pc = set[k] % 12;
      if (pc != def_.tonic % 12 && pc != Pc(root)) continue;
      if (std::abs(k - prev) < bestDist) {
        bestDist = std::abs(k - prev);
        next = k;
      }
    }
    return next;
  }

  // The degree of a main beat: a chord tone near the line, leaning toward the arc's target,
  // rarely the note just played.
  int MainBeatDegree(const std::vector<int>& set, int prev, int target, int root,
                     synth::Rng& rng) const {
    int n = static_cast<int>(set.size());
    int next = prev;
    double bestCost = 1e9;
    for (int k = std::max(0, prev - 4); k <= std::min(n - 1, prev + 4); ++k) {
      if (!InChord(set[k], root)) continue;
      double cost = std::abs(k - prev) * 0.5 + std::abs(k - target) * 0.4 + rng.Unit() * 1.2;
      if (k == prev) cost += 1.8;
      if (cost < bestCost) {
        bestCost = cost;
        next = k;
      }
    }
    return next;
  }

  // The degree between main beats: a step, mostly toward the arc's target; now and then a
  // leap to a chord tone or a repeat; after a leap (lastStep) the line turns back to fill the
  // gap.
  int PassingDegree(const std::vector<int>& set, int prev, int target, int lastStep, int root,
                    synth::Rng& rng) const {
    int n = static_cast<int>(set.size());
    int dir = target > prev ? 1 : (target < prev ? -1 : (rng.Unit() < 0.5 ? 1 : -1));
    if (rng.Unit() < 0.3) dir = -dir;
    if (std::abs(lastStep) >= 3) dir = lastStep > 0 ? -1 : 1;
    double roll = rng.Unit();
    if (roll < 0.1) return prev;
    if (roll < 0.25) {
      int next = prev + dir * 3;
      for (int k = prev + dir * 2; k >= 0 && k < n && std::abs(k - prev) <= 4; k += dir)
        if (InChord(set[k], root)) {
          next = k;
          break;
        }
      return next;
    }
    return prev + dir;
  }

  // A degree within the set and the chord's scale: a pitch outside the scale moves on the way
  // the line was heading (or back).
  int InScale(const std::vector<int>& set, int next, int prev, int root) const {
    int n = static_cast<int>(set.size());
    next = std::clamp(next, 0, n - 1);
    int way = next >= prev ? 1 : -1;
    for (int d = 0; d < 2 * n && !Allowed(set[next], root); ++d) {
      int k = next + (d % 2 == 0 ? way : -way) * (d / 2 + 1);
      if (k >= 0 && k < n && Allowed(set[k], root)) next = k;
    }
    return next;
  }

  // A melody for a section: two-bar motifs in the order A A' B A'' (repeating every eight
  // bars), the same for every section with the same letter, ending on the tonic.
  void WriteMelody(const Section& s, int32_t start, int level) {
    if (def_.lead.empty()) return;
    const std::vector<int>& set = Pitches(def_.lead);
    const std::vector<std::string>& rhythms =
        level >= 3 && !def_.leadRhythmsBusy.empty() ? def_.leadRhythmsBusy : def_.leadRhythms;
    if (rhythms.empty()) return;
    int n = static_cast<int>(set.size());
    int prev = n / 2;
    int lastStep = 0;
    for (int bar = 0; bar < s.bars; ++bar) {
      int motifBar = bar % 8;
      int motif = (motifBar / 2 == 2) ? 1 : 0;  // bars 4-5 carry the second motif
      int variant = motifBar / 2;               // 0, 1, 2, 3
      synth::Rng rng(def_.seed * 131 + static_cast<uint64_t>(s.melody) * 7919 +
                     static_cast<uint64_t>(motif) * 104729 + static_cast<uint64_t>(bar % 2) * 31 +
                     static_cast<uint64_t>(level >= 3) * 7);
      const std::string& rhythm = rhythms[rng.Below(static_cast<int>(rhythms.size()))];
      // The arc of the phrase: rising through the first half, settling at the end.
      double arc = std::sin(3.14159 * (motifBar + 0.5) / 8.0);
      int target = static_cast<int>(n * (0.3 + 0.45 * arc)) + (variant == 1 ? 1 : 0);
      bool cadence = bar == s.bars - 1 || motifBar == 7;
      int32_t barStart = start + bar * BarTicks();
      int lastOnset = -1;
      for (int i = 0; i < static_cast<int>(rhythm.size()) && i < steps_; ++i)
        if (rhythm[i] == 'x') lastOnset = i;
      for (int i = 0; i < static_cast<int>(rhythm.size()) && i < steps_; ++i) {
        if (rhythm[i] != 'x') continue;
        int half = def_.halfBarChords && i >= steps_ / 2 ? 1 : 0;
        int root = ChordAt(s, bar, half);
        float strength = StrengthOf(i);
        int next;
        if (cadence && i == lastOnset)
          next = CadenceDegree(set, prev, root);
        else if (i % (steps_ == 12 ? 12 : 8) == 0)
          next = MainBeatDegree(set, prev, target, root, rng);
        else
          next = PassingDegree(set, prev, target, lastStep, root, rng);
        next = InScale(set, next, prev, root);
        int pitch = set[next];
        // A blue note: the third or the seventh bent down a half step on a weak step.
        if (def_.blueNotes && strength < 0.5f && (pitch % 12 == Pc(2) || pitch % 12 == Pc(6)) &&
            std::binary_search(set.begin(), set.end(), pitch - 1) && rng.Unit() < 0.5)
          pitch -= 1;
        AddPitched(StepTick(barStart, i), def_.lead, Part::Lead, pitch, strength);
        lastStep = next - prev;
        prev = next;
      }
    }
  }

  // Every pitch the list offers an instrument is heard somewhere: a pitch the parts never
  // reached takes over one note of the same pitch class an octave away (a background part's,
  // on a weak step, where that pitch is common), or else a passing note a step away.
  void CoverPalette() {
    for (const auto& [inst, set] : pitches_) {
      std::map<int, int> count;
      bool played = false;
      for (const Note& n : out_.notes)
        if (n.pitch >= 0 && n.sound.rfind(inst + "_", 0) == 0 &&
            n.sound.size() == inst.size() + 1 + NoteName(n.pitch).size()) {
          ++count[n.pitch];
          played = true;
        }
      if (!played) continue;
      for (int want : set) {
        if (count[want] > 0) continue;
        std::string sound = inst + "_" + NoteName(want);
        long best = -1;
        double bestCost = 1e9;
        for (size_t i = 0; i < out_.notes.size(); ++i) {
          const Note& n = out_.notes[i];
          if (n.pitch < 0 || n.sound != inst + "_" + NoteName(n.pitch) || count[n.pitch] < 3)
            continue;
          int d = std::abs(n.pitch - want);
          bool octave = d % 12 == 0 && d <= 24;
          if (!octave && d > 2) continue;
          // A note beyond the scale only where the harmony takes it.
          int root = ChordOfTick(n.tick);
          if (!Allowed(want, root)) continue;
          bool twin = false;
          for (size_t j = i; j-- > 0 && out_.notes[j].tick == n.tick;)
            twin |= out_.notes[j].sound == sound;
          for (size_t j = i + 1; j < out_.notes.size() && out_.notes[j].tick == n.tick; ++j)
            twin |= out_.notes[j].sound == sound;
          if (twin) continue;
          double cost = (octave ? 0 : 10) + (n.part == Part::Lead ? 5 : 0) + n.strength * 3 +
                        std::abs(static_cast<double>(i) / out_.notes.size() - 0.6);
          if (cost < bestCost) {
            bestCost = cost;
            best = static_cast<long>(i);
          }
        }
        if (best < 0) continue;
        Note& n = out_.notes[static_cast<size_t>(best)];
        --count[n.pitch];
        ++count[want];
        n.pitch = want;
        n.sound = sound;
      }
    }
  }

  // The last chord: tonic chord and bass root, with a crash (ring out), a kick (cold stop) or
  // neither and no bass (soft close), left to ring in the tail bars.
  void WriteEnding(int32_t tick) {
    if (def_.ending == 'r') Add(tick, def_.crash, Part::Crash, -1, 1.0f);
    if (def_.ending == 'c')
      for (const auto& [stem, steps] : def_.drums[3])
        if (stem.rfind("kick", 0) == 0) {
          Add(tick, stem, Part::Kick, -1, 1.0f);
          break;
        }
    if (!def_.bassInst.empty() && def_.ending != 's') {
      const std::vector<int>& set = Pitches(def_.bassInst);
      AddPitched(tick, def_.bassInst, Part::Bass, Nearest(set, set.front() + 5, Pc(0)), 1.0f);
    }
    if (!def_.chordInst.empty()) {
      for (int p : Voicing(def_.chordInst, 0, def_.chordVoices, chordCenter_))
        AddPitched(tick, def_.chordInst, Part::Chord, p, 1.0f);
    }
    if (!def_.lead.empty()) {
      const std::vector<int>& set = Pitches(def_.lead);
      int p = Nearest(set, set[set.size() / 2], def_.tonic % 12);
      if (p >= 0) AddPitched(tick, def_.lead, Part::Lead, p, 1.0f);
    }
  }

  const std::string& folder_;
  const SongDef& def_;
  const PitchSets& pitches_;
  const int* scale_;
  int steps_;
  Arrangement out_;
  std::map<int32_t, int> chordFrom_;  // tick -> chord root from there on
  double chordCenter_ = 0;
  int counterLast_ = -1;
  bool counterUp_ = true;
};

}  // namespace

Arrangement Compose(const std::string& folder, const SongDef& def, const PitchSets& pitches) {
  return Composer(folder, def, pitches).Run();
}

std::string NoteName(int midi) {
  static const char* kNames[12] = {"c", "cs", "d", "ds", "e", "f", "fs", "g", "gs", "a", "as", "b"};
  return std::string(kNames[((midi % 12) + 12) % 12]) + std::to_string(midi / 12 - 1);
}

bool ParseStem(const std::string& stem, std::string& inst, int& midi) {
  size_t cut = stem.rfind('_');
  inst = stem;
  midi = -1;
  if (cut == std::string::npos) return true;
  std::string tail = stem.substr(cut + 1);
  static const char* kNames[12] = {"c", "cs", "d", "ds", "e", "f", "fs", "g", "gs", "a", "as", "b"};
  for (int pc = 11; pc >= 0; --pc) {
    std::string name = kNames[pc];
    if (tail.size() != name.size() + 1 || tail.compare(0, name.size(), name) != 0) continue;
    char oct = tail.back();
    if (oct < '0' || oct > '9') continue;
    inst = stem.substr(0, cut);
    midi = (oct - '0' + 1) * 12 + pc;
    return true;
  }
  return true;
}

}  // namespace music

// music.cpp: writes every song's sounds and charts: renders each WAV file the sound lists
// name, composes each chart's arrangement, cuts the chart and checks it, shapes the sounds so
// none is cut while it still sounds, balances the instruments so the player's notes carry the
// mix, and writes it all. Songs are shared out over two threads; each song's output depends
// only on its own description.
#include "music.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "chart/chart.h"
#include "chart/timeline.h"
#include "chartkit.h"
#include "gen.h"
#include "loudness.h"
#include "music_build.h"
#include "platform/common/formats.h"
#include "platform/platform.h"

namespace gen {

namespace {

uint64_t HashText(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

int LevelOf(int id) {
  for (const chart::SongInfo& row : chart::BuiltInSongs()) {
    if (row.ChartId == id) return row.Level;
    if (row.ChartId + 1 == id) return row.AltLevel;
  }
  return 1;
}

constexpr double kTargetRms = 0.16;  // about -16 dB below full scale

// Every sound starts on zero (a ramp over its first millisecond) and carries no offset (a
// one-pole high-pass far below the music): a restart then leaves no step and the mix no DC.
void Settle(synth::Buf& b) {
  constexpr double kPole = 0.998;  // about 14 Hz
  double x1 = 0, y1 = 0;
  for (float& v : b) {
    double y = v - x1 + kPole * y1;
    x1 = v;
    y1 = y;
    v = static_cast<float>(y);
  }
  size_t ramp = std::min<size_t>(b.size(), 44);
  for (size_t i = 0; i < ramp; ++i)
    b[i] *= static_cast<float>(0.5 - 0.5 * std::cos(3.14159265358979 * i / ramp));
}

// Ends a sound by `samples` with a short fade, so it has died when its slot restarts.
void EndBy(synth::Buf& b, size_t samples) {
  if (b.size() <= samples) return;
  b.resize(samples);
  size_t fade = std::min<size_t>(samples, std::max<size_t>(samples * 3 / 10, 1));
  fade = std::min<size_t>(fade, 1323);  // 30 ms
  for (size_t i = 0; i < fade; ++i)
    b[samples - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(3.14159265358979 * i / fade));
}

// A chart as the folder's sounds see it: each event's stem, time and whether it is a note.
struct Use {
  std::string stem;
  double ms;
  int16_t slot;
  bool note;
};
std::vector<Use> UsesOf(const chart::ChartData& c, int bpm, const chart::ChartEntry& entry) {
  std::vector<std::string> stemOf(256);
  for (const chart::SoundPair& p : entry.sounds)
    stemOf[static_cast<size_t>(p.slot)] = p.file.substr(0, p.file.size() - 4);
  chart::Timeline tl = chart::MakeTimeline(c, bpm);
  std::vector<Use> out;
  for (const chart::ChartEvent& e : c.events)
    if (e.Kind == chart::kBackground || chartkit::IsNote(e.Kind))
      out.push_back({stemOf[static_cast<size_t>(e.Value)], tl.At(e.Tick),
                     static_cast<int16_t>(e.Value), chartkit::IsNote(e.Kind)});
  return out;
}

std::string InstrumentOf(const std::string& stem) {
  std::string inst;
  int midi;
  music::ParseStem(stem, inst, midi);
  return inst;
}

// The loudness weighting's energy of a sound.
double WeightedEnergy(const chartkit::Meter& meter, const synth::Buf& b) {
  return b.empty() ? 0 : meter.power(b.data(), 0, b.size()) * b.size();
}

// What the balance knows of a sound: its weighted energy, and its plain energy in all and
// below 250 Hz.
struct SoundEnergy {
  double weighted = 0, plain = 0, low = 0;
};

// Gains per instrument that let the player's notes carry the music: an instrument is raised by
// the share of its sound that the charts give to notes, a^share, with the smallest a that
// brings every chart's note share to its goal (the lead up, what supports it down); where the
// low end would pass its limit, instruments are lowered by how much of them lies below 250 Hz.
std::map<std::string, double> BalanceInstruments(const std::vector<std::vector<Use>>& charts,
                                                 const std::vector<double>& goals,
                                                 const std::map<std::string, SoundEnergy>& energy) {
  constexpr double kLowGoal = 0.62;
  std::map<std::string, double> noteE, allE, plainE, lowE;
  std::vector<std::map<std::string, SoundEnergy>> notes(charts.size()), rest(charts.size());
  for (size_t c = 0; c < charts.size(); ++c)
    for (const Use& u : charts[c]) {
      std::string inst = InstrumentOf(u.stem);
      const SoundEnergy& e = energy.at(u.stem);
      SoundEnergy& to = (u.note ? notes : rest)[c][inst];
      to.weighted += e.weighted, to.plain += e.plain, to.low += e.low;
      allE[inst] += e.weighted;
      plainE[inst] += e.plain;
      lowE[inst] += e.low;
      if (u.note) noteE[inst] += e.weighted;
    }
  auto gains = [&](double a, double lowCut) {
    std::map<std::string, double> g;
    for (const auto& [inst, all] : allE)
      g[inst] = std::pow(a, all > 0 ? noteE[inst] / all : 0) *
                std::pow(lowCut, plainE[inst] > 0 ? -lowE[inst] / plainE[inst] : 0);
    return g;
  };
  // The least margin over the charts' note share goals, and the largest low share.
  auto measure = [&](const std::map<std::string, double>& g, double& lowShare) {
    double least = 1e9;
    lowShare = 0;
    for (size_t c = 0; c < charts.size(); ++c) {
      double n = 0, b = 0, plain = 0, low = 0;
      for (const auto* part : {&notes[c], &rest[c]})
        for (const auto& [inst, e] : *part) {
          double g2 = g.at(inst) * g.at(inst);
          (part == &notes[c] ? n : b) += g2 * e.weighted;
          plain += g2 * e.plain;
          low += g2 * e.low;
        }
      least = std::min(least, (n + b > 0 ? n / (n + b) : 0) - goals[c]);
      lowShare = std::max(lowShare, plain > 0 ? low / plain : 0);
    }
    return least;
  };
  std::map<std::string, double> best;
  for (double lowCut = 1; lowCut < 40; lowCut *= 1.25) {
    double lo = 1, hi = 40, lowShare = 0;
    if (measure(gains(lo, lowCut), lowShare) >= 0) {
      hi = lo;
    } else if (measure(gains(hi, lowCut), lowShare) >= 0) {
      for (int i = 0; i < 30; ++i) {
        double mid = std::sqrt(lo * hi);
        (measure(gains(mid, lowCut), lowShare) >= 0 ? hi : lo) = mid;
      }
    }
    best = gains(hi, lowCut);
    measure(best, lowShare);
    if (lowShare <= kLowGoal) break;
  }
  return best;
}

// A chart's perfect play as the balance and the song's gain need it: the loudness with and
// without the notes, the peak and the mean square.
struct PlayLevels {
  double full = 0, background = 0, peak = 0, meanSquare = 0;
};
PlayLevels MeasurePlay(const chart::ChartData& c, int bpm, const chart::ChartEntry& entry,
                       const std::map<std::string, synth::Buf>& sounds,
                       const chartkit::Meter& meter, std::vector<float>& mix,
                       std::vector<float>& rest) {
  std::vector<const synth::Buf*> slot(256, nullptr);
  std::vector<size_t> lengths(256, 0);
  for (const chart::SoundPair& p : entry.sounds) {
    auto it = sounds.find(p.file.substr(0, p.file.size() - 4));
    if (it == sounds.end()) continue;
    slot[static_cast<size_t>(p.slot)] = &it->second;
    lengths[static_cast<size_t>(p.slot)] = it->second.size();
  }
  chart::Timeline tl = chart::MakeTimeline(c, bpm);
  std::vector<chartkit::SoundSpan> spans = chartkit::Spans(c, tl, lengths);
  size_t length = static_cast<size_t>(tl.At(c.EndTick()) * 44.1) + 1;
  for (const chartkit::SoundSpan& s : spans) length = std::max(length, s.end);
  mix.assign(length, 0.0f);
  rest.assign(length, 0.0f);
  for (const chartkit::SoundSpan& s : spans) {
    const synth::Buf& snd = *slot[static_cast<size_t>(s.slot)];
    for (size_t i = s.start; i < s.end; ++i) {
      mix[i] += snd[i - s.start];
      if (!s.note) rest[i] += snd[i - s.start];
    }
  }
  PlayLevels out;
  double sum = 0;
  for (float v : mix) {
    out.peak = std::max(out.peak, static_cast<double>(std::fabs(v)));
    sum += static_cast<double>(v) * v;
  }
  out.meanSquare = sum / length;
  out.full = meter.integrated(mix);
  out.background = meter.integrated(rest);
  return out;
}

// A chart of the song: its table entry, its level, its arrangement and how it is cut.
struct Planned {
  const chart::ChartEntry* entry;
  int level;
  music::Arrangement arr;
  music::ChartPlan plan;
};

// The pitches each instrument plays in a chart, from the chart's sound list.
music::PitchSets PitchesOf(const chart::ChartEntry& e) {
  music::PitchSets pitches;
  for (const chart::SoundPair& p : e.sounds) {
    std::string inst;
    int midi;
    music::ParseStem(p.file.substr(0, p.file.size() - 4), inst, midi);
    if (midi >= 0) pitches[inst].push_back(midi);
  }
  for (auto& [inst, list] : pitches) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return pitches;
}

// A chart's bytes parsed back and held to the chart rules; a chart that breaks them stops the
// generator.
chart::ChartData CheckedChart(const chart::ChartEntry& e, const std::vector<uint8_t>& bytes) {
  chart::ChartData parsed;
  std::string error;
  if (!chartkit::Parse(bytes, parsed, error)) throw std::runtime_error(e.chartFile + ": " + error);
  std::vector<std::string> problems = chartkit::Check(parsed, e.bpm, &e);
  if (!problems.empty()) {
    std::string all;
    for (size_t i = 0; i < problems.size() && i < 8; ++i) all += "\n  " + problems[i];
    throw std::runtime_error(e.chartFile + " breaks the chart rules:" + all);
  }
  return parsed;
}

// The shortest time, per sound, between two starts of its slot in any of the charts: the sound
// must end before it. A restart on the same tick replaces the sound unheard and does not count.
std::map<std::string, double> RestartGaps(const std::vector<std::vector<Use>>& uses) {
  std::map<std::string, double> restartMs;
  for (const std::vector<Use>& chartUses : uses) {
    std::map<int16_t, double> lastOnSlot;
    for (const Use& u : chartUses) {
      auto last = lastOnSlot.find(u.slot);
      if (last != lastOnSlot.end()) {
        double gap = u.ms - last->second;
        if (gap <= 0) continue;
        auto it = restartMs.find(u.stem);
        if (it == restartMs.end() || gap < it->second) restartMs[u.stem] = gap;
      }
      lastOnSlot[u.slot] = u.ms;
    }
  }
  return restartMs;
}

// One song on its way to its files: its sounds as rendered, its charts as last cut, its sounds
// as last shaped for those charts and what was measured of them.
class SongMaker {
 public:
  SongMaker(const music::Song& song, int songIndex, const std::string& outDir)
      : song_(song),
        songIndex_(songIndex),
        folder_(song.folder),
        dir_(outDir + "/sound/" + song.folder),
        meter_(chartkit::LoudnessMeter()) {}

  // Renders and writes the song's sounds and charts; returns one report line per chart.
  std::string Make() {
    if (!MakeDirs(dir_)) throw std::runtime_error("cannot create " + dir_);
    for (const chart::ChartEntry& e : chart::ChartTable())
      if (e.folder == folder_) entries_.push_back(&e);
    RenderSounds();
    PlanCharts();
    CutAll();
    Shape();
    // A note whose sound starts far under the chart's mix is hardly heard: such sounds become
    // notes only where the chart needs them, and the charts are cut again (until no note is
    // such a sound, three rounds at most).
    for (int round = 0; round < 3; ++round) {
      if (!MarkSoftSounds()) break;
      CutAll();
      Shape();
    }
    MeetDrops();
    std::string report = ChartReport();
    double gain = SongGain();
    WriteFiles(gain);
    RemoveStaleFiles();
    char line[120];
    std::snprintf(line, sizeof line, "  %s: %zu sounds, mix gain %.2f\n", folder_.c_str(),
                  sounds_.size(), gain);
    return report + line;
  }

 private:
  // Every file any of the folder's lists names, rendered once.
  void RenderSounds() {
    std::set<std::string> stems;
    for (const chart::ChartEntry* e : entries_)
      for (const chart::SoundPair& p : e->sounds) stems.insert(p.file.substr(0, p.file.size() - 4));
    for (const std::string& stem : stems) {
      std::string inst;
      int midi;
      music::ParseStem(stem, inst, midi);
      auto it = song_.kit.find(inst);
      if (it == song_.kit.end()) throw std::runtime_error(folder_ + ": no instrument for " + stem);
      uint64_t seed = HashText(folder_ + "/" + stem);
      synth::Buf buf = it->second.drum ? synth::RenderDrum(it->second.hit, seed)
                                       : synth::RenderTone(it->second.patch, midi, seed);
      Settle(buf);
      // How long it is heard: its tail below about -42 dB (before the song's gain) is not.
      size_t heard = buf.size();
      while (heard > 0 && std::fabs(buf[heard - 1]) < 0.008f) --heard;
      soundMs_[stem] = heard * 1000.0 / 44100.0;
      sounds_[stem] = std::move(buf);
    }
    rendered_ = sounds_;
  }

  // Every chart's arrangement, written once.
  void PlanCharts() {
    for (const chart::ChartEntry* e : entries_) {
      bool alt = e->id % 2 == 1;
      const music::SongDef def = alt ? music::Alternative(song_) : song_.normal;
      int level = LevelOf(e->id);
      planned_.push_back({e, level, music::Compose(folder_, def, PitchesOf(*e)),
                          music::PlanFor(e->id, level, alt)});
    }
  }

  // Cuts every chart with the plans as they stand.
  void CutAll() {
    charts_.clear(), parsedCharts_.clear(), uses_.clear(), goals_.clear(), lines_.clear();
    for (const Planned& p : planned_) {
      const chart::ChartEntry* e = p.entry;
      music::BuiltChart built = music::BuildChart(p.arr, *e, p.plan, soundMs_);
      chart::ChartData parsed = CheckedChart(*e, built.bytes);
      uses_.push_back(UsesOf(parsed, e->bpm, *e));
      // The notes carry at least this much of the energy (with a margin for the meter's
      // gating): enough that missing them all costs 2 LU, 3 LU at levels 6 and 7.
      goals_.push_back(p.level >= 6 ? 0.56 : 0.44);
      parsedCharts_.push_back(std::move(parsed));
      charts_.push_back({e, std::move(built.bytes)});
      char line[200];
      std::snprintf(line, sizeof line,
                    "  chart %2d %-16s level %d  %6.1f s  %4d notes  %.2f/s  %5d events", e->id,
                    e->chartFile.c_str(), p.level, built.lengthMs / 1000.0, built.notes,
                    built.notes * 1000.0 / built.lengthMs, built.events);
      lines_.push_back(line);
    }
  }

  // Shapes the sounds for the charts as cut: each sound ends before its slot next restarts in
  // any of the folder's charts, and each instrument gets its balance.
  void Shape() {
    sounds_ = rendered_;
    std::map<std::string, double> restartMs = RestartGaps(uses_);
    for (auto& [stem, buf] : sounds_) {
      auto it = restartMs.find(stem);
      if (it != restartMs.end())
        EndBy(buf, static_cast<size_t>(std::max(0.0, it->second - 2.0) * 44.1));
    }
    std::map<std::string, SoundEnergy> energy = Energies();
    instGain_ = BalanceInstruments(uses_, goals_, energy);
    for (auto& [stem, buf] : sounds_) {
      auto g = instGain_.find(InstrumentOf(stem));
      double gain = g == instGain_.end() ? 1.0 : g->second;
      for (float& v : buf) v *= static_cast<float>(gain);
      shapedEnergy_[stem] = energy[stem].weighted * gain * gain;
    }
  }

  // The energies of each sound as now ended; a sound ended at the same length as before keeps
  // its measures.
  std::map<std::string, SoundEnergy> Energies() {
    std::map<std::string, SoundEnergy> energy;
    for (const auto& [stem, buf] : sounds_) {
      auto known = energyOf_.find(stem);
      if (known != energyOf_.end() && known->second.first == buf.size()) {
        energy[stem] = known->second.second;
        continue;
      }
      SoundEnergy& e = energy[stem];
      e.weighted = WeightedEnergy(meter_, buf);
      std::vector<float> low = chartkit::LowPass(buf, 250.0);
      for (size_t i = 0; i < buf.size(); ++i) {
        e.plain += static_cast<double>(buf[i]) * buf[i];
        e.low += static_cast<double>(low[i]) * low[i];
      }
      energyOf_[stem] = {buf.size(), e};
    }
    return energy;
  }

  // Marks as soft (a note only where the chart needs it) every note sound whose first 150 ms
  // lie far under its chart's mix; true when any was newly marked.
  bool MarkSoftSounds() {
    bool again = false;
    std::map<std::string, double> onsetPower;
    for (size_t c = 0; c < planned_.size(); ++c) {
      double total = 0;
      for (const Use& u : uses_[c]) total += shapedEnergy_.at(u.stem);
      double mixPower = total / (chart::MakeTimeline(parsedCharts_[c], planned_[c].entry->bpm)
                                     .LengthMs(parsedCharts_[c]) *
                                 44.1);
      std::set<std::string>& soft = planned_[c].plan.softSounds;
      for (const Use& u : uses_[c]) {
        if (!u.note || soft.count(u.stem)) continue;
        if (!onsetPower.count(u.stem)) onsetPower[u.stem] = OnsetPower(sounds_.at(u.stem));
        if (onsetPower[u.stem] < mixPower * 0.16) {
          soft.insert(u.stem);
          again = true;
        }
      }
    }
    return again;
  }

  // The weighted power of a sound's first 150 ms.
  double OnsetPower(const synth::Buf& b) const {
    constexpr size_t kOnset = 6615;  // 150 ms
    std::vector<float> onset(kOnset, 0.0f);
    std::copy(b.begin(), b.begin() + static_cast<long>(std::min(b.size(), kOnset)), onset.begin());
    return meter_.power(onset.data(), 0, kOnset);
  }

  // Raises the note share goal of a chart whose notes, missed, would not cost enough loudness
  // (the meter gates and weighs time unlike the energy sums); a few rounds at most.
  void MeetDrops() {
    std::vector<float> mix, rest;  // reused from chart to chart
    for (int round = 0;; ++round) {
      levels_.clear();
      bool short_ = false;
      for (size_t c = 0; c < planned_.size(); ++c) {
        levels_.push_back(MeasurePlay(parsedCharts_[c], planned_[c].entry->bpm, *planned_[c].entry,
                                      sounds_, meter_, mix, rest));
        double want = (planned_[c].level >= 6 ? 3.0 : 2.0) + 0.2;
        if (levels_.back().full - levels_.back().background < want) {
          goals_[c] = std::min(0.9, goals_[c] + 0.05);
          short_ = true;
        }
      }
      if (!short_ || round == 3) return;
      Shape();
    }
  }

  // One line per chart: its figures and what missing every note costs.
  std::string ChartReport() const {
    std::string report;
    for (size_t c = 0; c < lines_.size(); ++c) {
      char drop[64];
      std::snprintf(drop, sizeof drop, "  %.1f LU without the notes\n",
                    levels_[c].full - levels_[c].background);
      report += lines_[c] + drop;
    }
    return report;
  }

  // One gain for the whole song: its loudest chart peaks below full scale and its average
  // loudness sits near the others'. A per-song trim also keeps two songs' files apart even
  // where two voices happen to agree.
  double SongGain() const {
    double peak = 0, rms = 0;
    for (size_t c = 0; c < lines_.size(); ++c) {
      peak = std::max(peak, levels_[c].peak);
      rms = std::max(rms, std::sqrt(levels_[c].meanSquare));
    }
    return std::min(0.89 / peak, kTargetRms / rms) * (1.0 - 0.004 * songIndex_);
  }

  // The sounds at the song's gain and the charts, each written in one piece.
  void WriteFiles(double gain) const {
    for (const auto& [stem, buf] : sounds_) {
      formats::Pcm pcm;
      synth::Buf scaled = buf;
      for (float& v : scaled) v *= static_cast<float>(gain);
      pcm.samples = synth::ToPcm16(scaled);
      if (!platform::WriteFileAtomic(dir_ + "/" + stem + ".wav", formats::EncodeWav(pcm)))
        throw std::runtime_error("cannot write " + dir_ + "/" + stem + ".wav");
    }
    for (const auto& [e, bytes] : charts_)
      if (!platform::WriteFileAtomic(dir_ + "/" + e->chartFile, bytes))
        throw std::runtime_error("cannot write " + dir_ + "/" + e->chartFile);
  }

  // Files an earlier version of the song left behind would be loaded by nothing but would
  // still count in the content's size: remove them.
  void RemoveStaleFiles() const {
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(dir_, ec)) {
      std::string name = item.path().filename().string();
      std::string ext = item.path().extension().string();
      bool chartFile = false;
      for (const auto& [e, bytes] : charts_) chartFile |= e->chartFile == name;
      if ((ext == ".wav" && !sounds_.count(name.substr(0, name.size() - 4))) ||
          (ext == ".kvn" && !chartFile))
        std::filesystem::remove(item.path(), ec);
    }
  }

  const music::Song& song_;
  const int songIndex_;
  const std::string& folder_;
  const std::string dir_;
  const chartkit::Meter meter_;
  std::vector<const chart::ChartEntry*> entries_;
  std::map<std::string, double> soundMs_;       // how long each sound is heard
  std::map<std::string, synth::Buf> rendered_;  // as rendered
  std::map<std::string, synth::Buf> sounds_;    // as shaped for the charts as cut
  std::vector<Planned> planned_;
  // The charts as last cut: their bytes, parsed, the sounds they start, their note share goals
  // and their report lines.
  std::vector<std::pair<const chart::ChartEntry*, std::vector<uint8_t>>> charts_;
  std::vector<chart::ChartData> parsedCharts_;
  std::vector<std::vector<Use>> uses_;
  std::vector<double> goals_;
  std::vector<std::string> lines_;
  std::map<std::string, double> instGain_, shapedEnergy_;
  // The energies of each sound as last ended (a sound ends the same way at the same length).
  std::map<std::string, std::pair<size_t, SoundEnergy>> energyOf_;
  std::vector<PlayLevels> levels_;
};

// Renders and writes a song's sounds and charts; returns one report line per chart.
std::string MakeSong(const music::Song& song, int songIndex, const std::string& outDir) {
  return SongMaker(song, songIndex, outDir).Make();
}

}  // namespace

void GenerateMusic(const std::string& outDir) {
  auto started = std::chrono::steady_clock::now();
  chart::ChartTable();  // built once, before the threads read it
  // The catalogue's songs in its order, each found in the music by its folder; a song's place
  // in the catalogue sets its gain trim.
  std::vector<chart::SongInfo> rows = chart::BuiltInSongs();
  std::vector<music::Song> all = music::AllSongs();
  std::vector<const music::Song*> songs;
  for (const chart::SongInfo& row : rows) {
    auto it = std::find_if(all.begin(), all.end(),
                           [&row](const music::Song& s) { return s.folder == row.Folder; });
    if (it == all.end()) throw std::runtime_error("no music for the song in " + row.Folder);
    songs.push_back(&*it);
  }
  std::vector<std::string> reports(songs.size());
  std::atomic<size_t> next{0};
  std::mutex failLock;
  std::string failure;
  auto work = [&] {
    for (size_t i = next++; i < songs.size(); i = next++) {
      try {
        reports[i] = MakeSong(*songs[i], static_cast<int>(i), outDir);
      } catch (const std::exception& ex) {
        std::lock_guard<std::mutex> hold(failLock);
        if (failure.empty()) failure = ex.what();
      }
    }
  };
  std::thread helper(work);
  work();
  helper.join();
  if (!failure.empty()) throw std::runtime_error(failure);
  for (const std::string& r : reports) std::fputs(r.c_str(), stdout);
  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("music: %zu songs in %.1f s\n", songs.size(), seconds);
}

}  // namespace gen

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

#include "../chart/chartkit.h"
#include "chart/chart.h"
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
std::vector<Use> UsesOf(const chartkit::Chart& c, int bpm, const chart::ChartEntry& entry) {
  std::vector<std::string> stemOf(256);
  for (const chart::SoundPair& p : entry.sounds)
    stemOf[static_cast<size_t>(p.slot)] = p.file.substr(0, p.file.size() - 4);
  chartkit::Timeline tl = chartkit::MakeTimeline(c, bpm);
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
PlayLevels MeasurePlay(const chartkit::Chart& c, int bpm, const chart::ChartEntry& entry,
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
  chartkit::Timeline tl = chartkit::MakeTimeline(c, bpm);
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

// Renders and writes a song's sounds and charts; returns one report line per chart.
std::string MakeSong(const music::Song& song, int songIndex, const std::string& outDir) {
  const std::string& folder = song.normal.folder;
  std::string dir = outDir + "/sound/" + folder;
  if (!MakeDirs(dir)) throw std::runtime_error("cannot create " + dir);
  std::vector<const chart::ChartEntry*> entries;
  for (const chart::ChartEntry& e : chart::ChartTable())
    if (e.folder == folder) entries.push_back(&e);

  // Every file any of the folder's lists names, rendered once.
  std::set<std::string> stems;
  for (const chart::ChartEntry* e : entries)
    for (const chart::SoundPair& p : e->sounds) stems.insert(p.file.substr(0, p.file.size() - 4));
  std::map<std::string, double> soundMs;
  std::map<std::string, synth::Buf> sounds;
  for (const std::string& stem : stems) {
    std::string inst;
    int midi;
    music::ParseStem(stem, inst, midi);
    auto it = song.kit.find(inst);
    if (it == song.kit.end()) throw std::runtime_error(folder + ": no instrument for " + stem);
    uint64_t seed = HashText(folder + "/" + stem);
    synth::Buf buf = it->second.drum ? synth::RenderDrum(it->second.hit, seed)
                                     : synth::RenderTone(it->second.patch, midi, seed);
    Settle(buf);
    // How long it is heard: its tail below about -42 dB (before the song's gain) is not.
    size_t heard = buf.size();
    while (heard > 0 && std::fabs(buf[heard - 1]) < 0.008f) --heard;
    soundMs[stem] = heard * 1000.0 / 44100.0;
    sounds[stem] = std::move(buf);
  }

  // Every chart's arrangement, written once.
  struct Planned {
    const chart::ChartEntry* entry;
    int level;
    music::Arrangement arr;
    music::ChartPlan plan;
  };
  std::vector<Planned> planned;
  for (const chart::ChartEntry* e : entries) {
    bool alt = e->id % 2 == 1;
    const music::SongDef& def = alt ? song.alt : song.normal;
    music::PitchSets pitches;
    for (const chart::SoundPair& p : e->sounds) {
      std::string inst;
      int midi;
      music::ParseStem(p.file.substr(0, p.file.size() - 4), inst, midi);
      if (midi >= 0) pitches[inst].push_back(midi);
    }
    for (auto& [inst, list] : pitches) {
      std::sort(list.begin(), list.end());
      list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    int level = LevelOf(e->id);
    planned.push_back({e, level, music::Compose(def, pitches), music::PlanFor(e->id, level, alt)});
  }

  std::vector<std::pair<const chart::ChartEntry*, std::vector<uint8_t>>> charts;
  std::vector<chartkit::Chart> parsedCharts;
  std::vector<std::vector<Use>> uses;
  std::vector<double> goals;
  std::vector<std::string> lines;
  // Cuts every chart with the plans as they stand.
  auto cutAll = [&] {
    charts.clear(), parsedCharts.clear(), uses.clear(), goals.clear(), lines.clear();
    for (const Planned& p : planned) {
      const chart::ChartEntry* e = p.entry;
      music::BuiltChart built = music::BuildChart(p.arr, *e, p.plan, soundMs);
      chartkit::Chart parsed;
      std::string error;
      if (!chartkit::Parse(built.bytes, parsed, error))
        throw std::runtime_error(e->chartFile + ": " + error);
      std::vector<std::string> problems = chartkit::Check(parsed, e->bpm, e);
      if (!problems.empty()) {
        std::string all;
        for (size_t i = 0; i < problems.size() && i < 8; ++i) all += "\n  " + problems[i];
        throw std::runtime_error(e->chartFile + " breaks the chart rules:" + all);
      }
      uses.push_back(UsesOf(parsed, e->bpm, *e));
      // The notes carry at least this much of the energy (with a margin for the meter's
      // gating): enough that missing them all costs 2 LU, 3 LU at levels 6 and 7.
      goals.push_back(p.level >= 6 ? 0.56 : 0.44);
      parsedCharts.push_back(std::move(parsed));
      charts.push_back({e, std::move(built.bytes)});
      char line[200];
      std::snprintf(line, sizeof line,
                    "  chart %2d %-16s level %d  %6.1f s  %4d notes  %.2f/s  %5d events", e->id,
                    e->chartFile.c_str(), p.level, built.lengthMs / 1000.0, built.notes,
                    built.notes * 1000.0 / built.lengthMs, built.events);
      lines.push_back(line);
    }
  };

  // Shapes the sounds for the charts as cut: each sound ends before its slot next restarts in
  // any of the folder's charts, and each instrument gets its balance.
  const std::map<std::string, synth::Buf> rendered = sounds;
  chartkit::Meter meter = chartkit::LoudnessMeter();
  std::map<std::string, double> instGain, shapedEnergy;
  // The energies of each sound as last ended (a sound ends the same way at the same length).
  std::map<std::string, std::pair<size_t, SoundEnergy>> energyOf;
  auto shape = [&] {
    sounds = rendered;
    std::map<std::string, double> restartMs;
    for (const std::vector<Use>& chartUses : uses) {
      std::map<int16_t, double> lastOnSlot;
      for (const Use& u : chartUses) {
        auto last = lastOnSlot.find(u.slot);
        if (last != lastOnSlot.end()) {
          double gap = u.ms - last->second;
          if (gap <= 0) continue;  // a restart on the same tick replaces the sound unheard
          auto it = restartMs.find(u.stem);
          if (it == restartMs.end() || gap < it->second) restartMs[u.stem] = gap;
        }
        lastOnSlot[u.slot] = u.ms;
      }
    }
    for (auto& [stem, buf] : sounds) {
      auto it = restartMs.find(stem);
      if (it != restartMs.end())
        EndBy(buf, static_cast<size_t>(std::max(0.0, it->second - 2.0) * 44.1));
    }
    std::map<std::string, SoundEnergy> energy;
    for (const auto& [stem, buf] : sounds) {
      auto known = energyOf.find(stem);
      if (known != energyOf.end() && known->second.first == buf.size()) {
        energy[stem] = known->second.second;
        continue;
      }
      SoundEnergy& e = energy[stem];
      e.weighted = WeightedEnergy(meter, buf);
      std::vector<float> low = chartkit::LowPass(buf, 250.0);
      for (size_t i = 0; i < buf.size(); ++i) {
        e.plain += static_cast<double>(buf[i]) * buf[i];
        e.low += static_cast<double>(low[i]) * low[i];
      }
      energyOf[stem] = {buf.size(), e};
    }
    instGain = BalanceInstruments(uses, goals, energy);
    for (auto& [stem, buf] : sounds) {
      auto g = instGain.find(InstrumentOf(stem));
      double gain = g == instGain.end() ? 1.0 : g->second;
      for (float& v : buf) v *= static_cast<float>(gain);
      shapedEnergy[stem] = energy[stem].weighted * gain * gain;
    }
  };
  // Raises the note share goal of a chart whose notes, missed, would not cost enough loudness
  // (the meter gates and weighs time unlike the energy sums); a few rounds at most.
  std::vector<PlayLevels> levels;
  std::vector<float> mix, rest;  // reused from chart to chart
  auto meetDrops = [&] {
    for (int round = 0;; ++round) {
      levels.clear();
      bool short_ = false;
      for (size_t c = 0; c < planned.size(); ++c) {
        levels.push_back(MeasurePlay(parsedCharts[c], planned[c].entry->bpm, *planned[c].entry,
                                     sounds, meter, mix, rest));
        double want = (planned[c].level >= 6 ? 3.0 : 2.0) + 0.2;
        if (levels.back().full - levels.back().background < want) {
          goals[c] = std::min(0.9, goals[c] + 0.05);
          short_ = true;
        }
      }
      if (!short_ || round == 3) return;
      shape();
    }
  };
  cutAll();
  shape();

  // A note whose sound starts far under the chart's mix is hardly heard: such sounds become
  // notes only where the chart needs them, and the charts are cut again (until no note is
  // such a sound, three rounds at most).
  for (int round = 0; round < 3; ++round) {
    bool again = false;
    std::map<std::string, double> onsetPower;
    for (size_t c = 0; c < planned.size(); ++c) {
      double total = 0;
      for (const Use& u : uses[c]) total += shapedEnergy.at(u.stem);
      double mixPower = total / (chartkit::MakeTimeline(parsedCharts[c], planned[c].entry->bpm)
                                     .LengthMs(parsedCharts[c]) *
                                 44.1);
      std::set<std::string>& soft = planned[c].plan.softSounds;
      for (const Use& u : uses[c]) {
        if (!u.note || soft.count(u.stem)) continue;
        if (!onsetPower.count(u.stem)) {
          const synth::Buf& b = sounds.at(u.stem);
          constexpr size_t kOnset = 6615;  // 150 ms
          std::vector<float> onset(kOnset, 0.0f);
          std::copy(b.begin(), b.begin() + static_cast<long>(std::min(b.size(), kOnset)),
                    onset.begin());
          onsetPower[u.stem] = meter.power(onset.data(), 0, kOnset);
        }
        if (onsetPower[u.stem] < mixPower * 0.16) {
          soft.insert(u.stem);
          again = true;
        }
      }
    }
    if (!again) break;
    cutAll();
    shape();
  }
  meetDrops();
  double peak = 0, rms = 0;
  std::string report;
  for (size_t c = 0; c < lines.size(); ++c) {
    peak = std::max(peak, levels[c].peak);
    rms = std::max(rms, std::sqrt(levels[c].meanSquare));
    char drop[64];
    std::snprintf(drop, sizeof drop, "  %.1f LU without the notes\n",
                  levels[c].full - levels[c].background);
    report += lines[c] + drop;
  }

  // One gain for the whole song: its loudest chart peaks below full scale and its average
  // loudness sits near the others'. A per-song trim also keeps two songs' files apart even
  // where two voices happen to agree.
  double gain = std::min(0.89 / peak, kTargetRms / rms) * (1.0 - 0.004 * songIndex);
  for (const auto& [stem, buf] : sounds) {
    formats::Pcm pcm;
    synth::Buf scaled = buf;
    for (float& v : scaled) v *= static_cast<float>(gain);
    pcm.samples = synth::ToPcm16(scaled);
    if (!platform::WriteFileAtomic(dir + "/" + stem + ".wav", formats::EncodeWav(pcm)))
      throw std::runtime_error("cannot write " + dir + "/" + stem + ".wav");
  }
  for (const auto& [e, bytes] : charts)
    if (!platform::WriteFileAtomic(dir + "/" + e->chartFile, bytes))
      throw std::runtime_error("cannot write " + dir + "/" + e->chartFile);
  // Files an earlier version of the song left behind would be loaded by nothing but would
  // still count in the content's size: remove them.
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = item.path().filename().string();
    std::string ext = item.path().extension().string();
    bool chartFile = false;
    for (const auto& [e, bytes] : charts) chartFile |= e->chartFile == name;
    if ((ext == ".wav" && !sounds.count(name.substr(0, name.size() - 4))) ||
        (ext == ".kvn" && !chartFile))
      std::filesystem::remove(item.path(), ec);
  }
  char line[120];
  std::snprintf(line, sizeof line, "  %s: %zu sounds, mix gain %.2f\n", folder.c_str(),
                sounds.size(), gain);
  return report + line;
}

}  // namespace

void GenerateMusic(const std::string& outDir) {
  auto started = std::chrono::steady_clock::now();
  chart::ChartTable();  // built once, before the threads read it
  std::vector<music::Song> songs = music::AllSongs();
  std::vector<std::string> reports(songs.size());
  std::atomic<size_t> next{0};
  std::mutex failLock;
  std::string failure;
  auto work = [&] {
    for (size_t i = next++; i < songs.size(); i = next++) {
      try {
        reports[i] = MakeSong(songs[i], static_cast<int>(i), outDir);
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

// music.cpp: writes every song's sounds and charts: renders each WAV file the sound lists
// name, composes each chart's arrangement, cuts the chart, checks it and writes it. Songs are
// shared out over two threads; each song's output depends only on its own description.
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

// Mixes a chart's perfect play from the unscaled sounds; raises the song's peak and the
// loudest chart's average level seen so far.
void MixLevels(const chartkit::Chart& c, int bpm, const chart::ChartEntry& entry,
               const std::map<std::string, synth::Buf>& sounds, double& peak, double& rms) {
  std::vector<const synth::Buf*> slot(256, nullptr);
  std::vector<double> lengths(256, 0.0);
  for (const chart::SoundPair& p : entry.sounds) {
    auto it = sounds.find(p.file.substr(0, p.file.size() - 4));
    if (it == sounds.end()) continue;
    slot[static_cast<size_t>(p.slot)] = &it->second;
    lengths[static_cast<size_t>(p.slot)] = it->second.size() * 1000.0 / 44100.0;
  }
  chartkit::Timeline tl = chartkit::MakeTimeline(c, bpm);
  std::vector<chartkit::Voice> voices = chartkit::Voices(c, tl, lengths);
  std::vector<float> mix(static_cast<size_t>(tl.At(c.EndTick()) * 44.1) + 44100, 0.0f);
  for (const chartkit::Voice& v : voices) {
    const synth::Buf& b = *slot[static_cast<size_t>(v.slot)];
    size_t start = static_cast<size_t>(v.startMs * 44.1);
    size_t n = std::min(b.size(), static_cast<size_t>((v.endMs - v.startMs) * 44.1));
    for (size_t i = 0; i < n && start + i < mix.size(); ++i) mix[start + i] += b[i];
  }
  double sum = 0;
  for (float v : mix) {
    peak = std::max(peak, static_cast<double>(std::fabs(v)));
    sum += static_cast<double>(v) * v;
  }
  rms = std::max(rms, std::sqrt(sum / mix.size()));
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
    // How long it is heard: its tail below about -42 dB (before the song's gain) is not.
    size_t heard = buf.size();
    while (heard > 0 && std::fabs(buf[heard - 1]) < 0.008f) --heard;
    soundMs[stem] = heard * 1000.0 / 44100.0;
    sounds[stem] = std::move(buf);
  }

  std::string report;
  std::vector<std::pair<const chart::ChartEntry*, std::vector<uint8_t>>> charts;
  double peak = 0, rms = 0;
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
    music::Arrangement arr = music::Compose(def, pitches);
    int level = LevelOf(e->id);
    music::BuiltChart built =
        music::BuildChart(arr, *e, music::PlanFor(e->id, level, alt), soundMs);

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
    MixLevels(parsed, e->bpm, *e, sounds, peak, rms);
    charts.push_back({e, std::move(built.bytes)});
    char line[200];
    std::snprintf(line, sizeof line,
                  "  chart %2d %-16s level %d  %6.1f s  %4d notes  %.2f/s  %5d events\n", e->id,
                  e->chartFile.c_str(), level, built.lengthMs / 1000.0, built.notes,
                  built.notes * 1000.0 / built.lengthMs, built.events);
    report += line;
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

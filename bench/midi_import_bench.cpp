// midi_import_bench.cpp: the MIDI importer on its test song (tests/midi/fixture_song.cpp): reading
// and planning, rendering every keysound with FluidSynth (with how many seconds of sound a second
// of work makes), and the whole file rendered by the same synthesizer for comparison.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "midi_file.h"
#include "midi_import.h"
#include "midi_synth.h"
#include "smf_writer.h"

namespace {

// Both render benchmarks open this absolute path; when Open fails they report its error text and
// are skipped, while BM_ReadAndPlan runs without it.
const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Throws the importer's error text when either step fails; PlanSong runs only once ReadSong has
// succeeded.
midiimport::Plan FixturePlan() {
  midi::Song song;
  midiimport::Plan plan;
  std::string error;
  if (!midi::ReadSong(smftest::FixtureSong(), song, error) ||
      !midiimport::PlanSong(song, plan, error))
    throw std::runtime_error(error);
  return plan;
}

void BM_ReadAndPlan(benchmark::State& state) {
  std::vector<uint8_t> bytes = smftest::FixtureSong();
  for (auto _ : state) {
    // Fresh objects on each pass, so no pass starts from an earlier one's results; building and
    // destroying them is timed too.
    midi::Song song;
    midiimport::Plan plan;
    std::string error;
    benchmark::DoNotOptimize(midi::ReadSong(bytes, song, error) &&
                             midiimport::PlanSong(song, plan, error));
  }
}
BENCHMARK(BM_ReadAndPlan)->Unit(benchmark::kMillisecond);

void BM_RenderKeysounds(benchmark::State& state) {
  midiimport::Plan plan = FixturePlan();
  midisynth::Synth synth;
  std::string error;
  if (!synth.Open(kSoundFont, error)) return state.SkipWithError(error.c_str());
  // Summed over all iterations, not per pass, because the rate counter below divides by the time
  // of the whole run.
  double seconds = 0;
  for (auto _ : state)
    for (const midiimport::Sound& s : plan.sounds)
      seconds += synth.Render(s).samples.size() / double(midisynth::kRate);
  state.counters["sounds"] = static_cast<double>(plan.sounds.size());
  // kIsRate divides by the elapsed time, which UseRealTime makes wall time: 120 seconds of sound
  // rendered in 2 seconds shows as 60.
  state.counters["sound_s_per_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderKeysounds)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderWholeFile(benchmark::State& state) {
  std::vector<uint8_t> bytes = smftest::FixtureSong();
  midisynth::Synth synth;
  std::string error;
  if (!synth.Open(kSoundFont, error)) return state.SkipWithError(error.c_str());
  double seconds = 0;
  // Rendered from the raw bytes, without ReadSong or PlanSong, so the importer's own work stays
  // out of the comparison.
  for (auto _ : state) seconds += synth.RenderFile(bytes).samples.size() / double(midisynth::kRate);
  state.counters["sound_s_per_s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// midi_synth.cpp: offline rendering with libfluidsynth.
#include "midi_synth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

namespace midisynth {
namespace {

constexpr int kBlock = 64;                  // the synth's own block: exact note-off times
constexpr double kQuietMs = 200;            // this long below the threshold ends a tail
constexpr double kLongestTailMs = 10000;    // after the last release, whatever rings
constexpr float kSilent = 8.0f / 32768.0f;  // the trim threshold, as a float sample

// Appends frames of the synth's output, mixed to mono.
void Pull(fluid_synth_t* synth, int frames, std::vector<float>& out) {
  float left[kBlock], right[kBlock];
  while (frames > 0) {
    int n = std::min(frames, kBlock);
    fluid_synth_write_float(synth, n, left, 0, 1, right, 0, 1);
    for (int i = 0; i < n; ++i) out.push_back((left[i] + right[i]) * 0.5f);
    frames -= n;
  }
}

// Renders on until nothing sounds: the voices are done and the effects have gone quiet.
void RenderTail(fluid_synth_t* synth, std::vector<float>& out) {
  const size_t quiet = static_cast<size_t>(kQuietMs * kRate / 1000);
  const size_t limit = out.size() + static_cast<size_t>(kLongestTailMs * kRate / 1000);
  size_t lastLoud = out.size();
  while (out.size() < limit) {
    size_t from = out.size();
    Pull(synth, kBlock, out);
    for (size_t i = from; i < out.size(); ++i)
      if (std::fabs(out[i]) >= kSilent) lastLoud = i;
    if (fluid_synth_get_active_voice_count(synth) == 0 && out.size() - lastLoud > quiet) break;
  }
}

formats::Pcm ToPcm(const std::vector<float>& mono) {
  formats::Pcm pcm;
  pcm.rate = kRate;
  pcm.channels = 1;
  pcm.samples.reserve(mono.size());
  for (float x : mono)
    pcm.samples.push_back(
        static_cast<int16_t>(std::lround(std::clamp(x * 32768.0f, -32768.0f, 32767.0f))));
  return pcm;
}

// The channel's controllers as the note found them; those the file never set keep the synth's
// defaults, as they do when it plays the whole file.
void SetPatch(fluid_synth_t* synth, int channel, const midi::Patch& p) {
  auto cc = [&](int number, uint8_t value) {
    if (value != midi::kUnset) fluid_synth_cc(synth, channel, number, value);
  };
  cc(0, p.bankMsb);
  cc(32, p.bankLsb);
  fluid_synth_program_change(synth, channel, p.program);
  cc(7, p.volume);
  cc(11, p.expression);
  cc(10, p.pan);
  cc(91, p.reverb);
  cc(93, p.chorus);
  fluid_synth_pitch_bend(synth, channel, p.bend);
}

// Warnings (a preset the SoundFont lacks, say) would bury the import's own report.
void QuietLog(int, const char*, void*) {}

}  // namespace

const std::vector<std::string>& DefaultSoundFonts() {
  static const std::vector<std::string> kList = {
      "/usr/share/sounds/sf2/FluidR3_GM.sf2",         // fluid-soundfont-gm
      "/usr/share/sounds/sf2/MuseScore_General.sf2",  // musescore-general-soundfont-lossless
      "/usr/share/sounds/sf3/MuseScore_General.sf3",  // musescore-general-soundfont-small
      "/usr/share/sounds/sf2/TimGM6mb.sf2",           // timgm6mb-soundfont
      "/usr/share/sounds/sf2/default-GM.sf2",         // the system's chosen General MIDI set
      "/usr/share/sounds/sf3/default-GM.sf3",
  };
  return kList;
}

std::string FindSoundFont() {
  for (const std::string& path : DefaultSoundFonts())
    if (std::ifstream(path, std::ios::binary).good()) return path;
  return "";
}

struct Synth::State {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};

Synth::Synth() : s_(std::make_unique<State>()) {
  fluid_set_log_function(FLUID_WARN, QuietLog, nullptr);
  fluid_set_log_function(FLUID_INFO, QuietLog, nullptr);
  fluid_set_log_function(FLUID_DBG, QuietLog, nullptr);
  s_->settings = new_fluid_settings();
  fluid_settings_setnum(s_->settings, "synth.sample-rate", kRate);
  fluid_settings_setint(s_->settings, "synth.cpu-cores", 1);
  fluid_settings_setstr(s_->settings, "player.timing-source", "sample");
  s_->synth = new_fluid_synth(s_->settings);
}

Synth::~Synth() {
  if (s_->synth) delete_fluid_synth(s_->synth);
  if (s_->settings) delete_fluid_settings(s_->settings);
}

bool Synth::Open(const std::string& soundfont, std::string& error) {
  if (!s_->synth) return error = "FluidSynth could not start", false;
  if (!std::ifstream(soundfont, std::ios::binary).good())
    return error = "cannot read the SoundFont " + soundfont, false;
  if (fluid_synth_sfload(s_->synth, soundfont.c_str(), 1) == FLUID_FAILED)
    return error = soundfont + " is not a SoundFont FluidSynth can load", false;
  return true;
}

formats::Pcm Synth::Render(const midiimport::Sound& sound) {
  fluid_synth_t* synth = s_->synth;
  fluid_synth_system_reset(synth);
  std::set<int> channels;
  for (const midiimport::Part& p : sound.parts)
    if (channels.insert(p.channel).second) SetPatch(synth, p.channel, p.patch);
  for (const midiimport::Part& p : sound.parts)
    fluid_synth_noteon(synth, p.channel, p.pitch, p.velocity);
  // Release each part at its length, to the sample.
  std::vector<const midiimport::Part*> order;
  for (const midiimport::Part& p : sound.parts) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(),
                   [](auto* a, auto* b) { return a->lengthMs < b->lengthMs; });
  std::vector<float> out;
  for (const midiimport::Part* p : order) {
    size_t at = static_cast<size_t>(std::llround(p->lengthMs * (kRate / 1000.0)));
    if (at > out.size()) Pull(synth, static_cast<int>(at - out.size()), out);
    fluid_synth_noteoff(synth, p->channel, p->pitch);
  }
  RenderTail(synth, out);
  formats::Pcm pcm = ToPcm(out);
  TrimSilence(pcm);
  return pcm;
}

formats::Pcm Synth::RenderFile(const std::vector<uint8_t>& midiBytes) {
  fluid_synth_t* synth = s_->synth;
  fluid_synth_system_reset(synth);
  fluid_player_t* player = new_fluid_player(synth);
  std::vector<float> out;
  if (player && fluid_player_add_mem(player, midiBytes.data(), midiBytes.size()) == FLUID_OK &&
      fluid_player_play(player) == FLUID_OK) {
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) Pull(synth, kBlock, out);
    RenderTail(synth, out);
  }
  if (player) delete_fluid_player(player);
  formats::Pcm pcm = ToPcm(out);
  TrimSilence(pcm);
  return pcm;
}

void TrimSilence(formats::Pcm& pcm, int threshold) {
  size_t keep = pcm.samples.size();
  while (keep > 0 && std::abs(pcm.samples[keep - 1]) < threshold) --keep;
  pcm.samples.resize(std::max<size_t>(keep, 1));
}

}  // namespace midisynth

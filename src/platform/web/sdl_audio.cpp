// sdl_audio.cpp: the browser's sound. Each sound slot is a voice of the browser's own audio
// engine (Web Audio), kept by the page's sound.js: a sound is decoded once, here, by the game's
// own decoders (SDL's WAV reader, stb_vorbis for Ogg Vorbis), so every browser plays the same
// samples whatever formats it decodes itself; its samples go to the page in pieces and live
// there as one buffer. Playing a slot starts a new voice on the browser's audio thread at once:
// nothing is mixed on the page's main thread, which a busy page or a slow phone would delay.
#include <SDL.h>
#include <emscripten.h>

// The decoder's declarations alone: sdl_vorbis.cpp compiles it.
#define STB_VORBIS_HEADER_ONLY 1
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// Sample frames handed to the page at a time: the decoder's buffers stay small whatever the
// sound's length, so a long sound never grows the game's memory.
constexpr int kPieceFrames = 16384;
// The rates a browser's audio buffers take everywhere; a sound at any other rate is resampled to
// 44100 Hz here.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 96000;
constexpr int kResampleRate = 44100;
constexpr int kMostChannels = 8;
constexpr int kChannels = 256;

bool gAudioOpen = false;
int gNextSound = 1;

// A decoded sound: the page's buffer of that number.
struct Sound {
  int id;
};

Sound* AsSound(platform::SoundHandle sound) { return static_cast<Sound*>(sound); }

// The page's side (sound.js through page.js); each does nothing without it. (JavaScript inside:
// clang-format would break its operators.)
// clang-format off
EM_JS(void, kest_sound_open, (), {
  if (Module.kestSound) Module.kestSound.open();
});
EM_JS(void, kest_sound_close, (), {
  if (Module.kestSound) Module.kestSound.close();
});
EM_JS(void, kest_sound_begin, (int id, int channels, int rate, int frames, const char* name), {
  if (Module.kestSound) Module.kestSound.begin(id, channels, rate, frames, UTF8ToString(name));
});
EM_JS(void, kest_sound_piece, (int id, int channel, const float* samples, int frames), {
  if (Module.kestSound)
    Module.kestSound.piece(id, channel, HEAPF32.subarray(samples >> 2, (samples >> 2) + frames));
});
EM_JS(void, kest_sound_end, (int id, int ok), {
  if (Module.kestSound) Module.kestSound.end(id, !!ok);
});
EM_JS(void, kest_sound_free, (int id), {
  if (Module.kestSound) Module.kestSound.free(id);
});
EM_JS(void, kest_sound_play, (int channel, int id), {
  if (Module.kestSound) Module.kestSound.play(channel, id);
});
EM_JS(void, kest_sound_stop, (int channel), {
  if (Module.kestSound) Module.kestSound.stop(channel);
});
EM_JS(void, kest_sound_failed, (const char* name, const char* why), {
  console.warn('Kestrovan: the sound ' + UTF8ToString(name) + ' could not be decoded (' +
               UTF8ToString(why) + '); its slot stays silent');
});
// clang-format on

// Hands the page one piece of planar samples (channels x frames, each channel's frames in a
// row, frames apart).
void Hand(int id, const std::vector<float>& planar, int channels, int frames, int stride) {
  for (int c = 0; c < channels; ++c) kest_sound_piece(id, c, planar.data() + c * stride, frames);
}

// Ogg Vorbis, decoded piece by piece at the file's own rate. False when not a readable stream.
bool DecodeVorbis(int id, const std::vector<uint8_t>& bytes, const std::string& name,
                  std::string& why) {
  int error = 0;
  stb_vorbis* v =
      stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &error, nullptr);
  if (v == nullptr) return why = "not a readable Ogg Vorbis stream", false;
  std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> close(v, stb_vorbis_close);
  stb_vorbis_info info = stb_vorbis_get_info(v);
  if (info.channels < 1 || info.channels > kMostChannels || info.sample_rate < kLowestRate ||
      info.sample_rate > static_cast<unsigned>(kHighestRate))
    return why = "unsupported channels or rate", false;
  // The length the stream's last page gives; the page copes with a stream that turns out
  // longer or shorter.
  int length = static_cast<int>(stb_vorbis_stream_length_in_samples(v));
  kest_sound_begin(id, info.channels, static_cast<int>(info.sample_rate), length, name.c_str());
  std::vector<float> planar(static_cast<size_t>(info.channels) * kPieceFrames);
  std::vector<float*> rows(static_cast<size_t>(info.channels));
  for (int c = 0; c < info.channels; ++c) rows[c] = planar.data() + c * kPieceFrames;
  for (;;) {
    int got = stb_vorbis_get_samples_float(v, info.channels, rows.data(), kPieceFrames);
    if (got <= 0) break;
    Hand(id, planar, info.channels, got, kPieceFrames);
  }
  // A stream damaged part-way plays what came before the damage.
  kest_sound_end(id, 1);
  return true;
}

// Anything else SDL's WAV reader takes (PCM of any width, float, ADPCM), converted to float by
// SDL at the file's own rate (another rate only where a browser may refuse the file's).
bool DecodeWithSdl(int id, const std::vector<uint8_t>& bytes, const std::string& name,
                   std::string& why) {
  SDL_AudioSpec wav;
  Uint8* data = nullptr;
  Uint32 bytesIn = 0;
  if (SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &wav,
                     &data, &bytesIn) == nullptr)
    return why = SDL_GetError(), false;
  std::unique_ptr<Uint8, void (*)(Uint8*)> release(data, SDL_FreeWAV);
  int channels = std::min<int>(wav.channels, 2);
  int rate = wav.freq >= kLowestRate && wav.freq <= kHighestRate ? wav.freq : kResampleRate;
  SDL_AudioStream* stream =
      SDL_NewAudioStream(wav.format, wav.channels, wav.freq, AUDIO_F32SYS, channels, rate);
  if (stream == nullptr) return why = SDL_GetError(), false;
  std::unique_ptr<SDL_AudioStream, void (*)(SDL_AudioStream*)> closeStream(stream,
                                                                           SDL_FreeAudioStream);
  if (SDL_AudioStreamPut(stream, data, static_cast<int>(bytesIn)) != 0 ||
      SDL_AudioStreamFlush(stream) != 0)
    return why = SDL_GetError(), false;
  release.reset();
  int length = SDL_AudioStreamAvailable(stream) / static_cast<int>(channels * sizeof(float));
  kest_sound_begin(id, channels, rate, length, name.c_str());
  std::vector<float> interleaved(static_cast<size_t>(channels) * kPieceFrames);
  std::vector<float> planar(interleaved.size());
  for (;;) {
    int got = SDL_AudioStreamGet(stream, interleaved.data(),
                                 static_cast<int>(interleaved.size() * sizeof(float)));
    int frames = got > 0 ? got / static_cast<int>(channels * sizeof(float)) : 0;
    if (frames <= 0) break;
    for (int f = 0; f < frames; ++f)
      for (int c = 0; c < channels; ++c)
        planar[c * kPieceFrames + f] = interleaved[static_cast<size_t>(f * channels + c)];
    Hand(id, planar, channels, frames, kPieceFrames);
  }
  kest_sound_end(id, 1);
  return true;
}

}  // namespace

namespace platform {

// The page makes the browser's audio context (sound.js); a browser without one leaves the game
// silent and says so once. Nothing here can fail.
void OpenAudio() {
  if (gAudioOpen) return;
  kest_sound_open();
  gAudioOpen = true;
}

void CloseAudio() {
  if (!gAudioOpen) return;
  kest_sound_close();
  gAudioOpen = false;
}

SoundHandle LoadSound(const std::string& path) {
  if (!FileExists(path)) base::Raise(base::kFileNotFound, "File not found: " + path);
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) base::Raise(base::kFileNotFound, "Cannot read " + path);
  int id = gNextSound++;
  std::string why;
  bool vorbis = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
  bool ok = vorbis ? DecodeVorbis(id, bytes, path, why) : DecodeWithSdl(id, bytes, path, why);
  if (!ok) {
    kest_sound_end(id, 0);
    kest_sound_failed(path.c_str(), why.c_str());
    base::Raise(base::kInvalidArgument, "Not a playable sound file: " + path + " (" + why + ")");
  }
  return new Sound{id};
}

void FreeSound(SoundHandle sound) {
  if (sound == nullptr) return;
  kest_sound_free(AsSound(sound)->id);
  delete AsSound(sound);
}

void PlaySound(int channel, SoundHandle sound) {
  if (channel < 0 || channel >= kChannels)
    base::Raise(base::kIndexOutOfRange, "No sound channel " + std::to_string(channel));
  if (sound == nullptr)
    base::Raise(base::kObjectNotSet, "No sound in slot " + std::to_string(channel));
  if (!gAudioOpen) return;
  kest_sound_play(channel, AsSound(sound)->id);
}

void StopChannel(int channel) {
  if (gAudioOpen && channel >= 0 && channel < kChannels) kest_sound_stop(channel);
}

}  // namespace platform

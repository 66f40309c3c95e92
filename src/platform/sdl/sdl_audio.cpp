// sdl_audio.cpp: the sound device and the one-shot sounds of the SDL backend. Every sound slot
// of the game plays on its own mixer channel, so restarting a slot cuts off only that slot.
#include <SDL_mixer.h>

#include <cstring>

#include "base/errors.h"
#include "platform/common/formats.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kRate = 44100;
constexpr int kOutputChannels = 2;
// 256 frames at 44100 Hz is 5.8 ms per mixing period: a key sound is mixed within a third of a
// frame of the frame that starts it, and mixing the densest chart takes a small part of that.
// A device that wants another period gets it: the mixer then works in the device's periods.
constexpr int kChunkFrames = 256;
constexpr int kMixChannels = 256;

bool gAudioOpen = false;

Mix_Chunk* AsChunk(platform::SoundHandle sound) { return static_cast<Mix_Chunk*>(sound); }

}  // namespace

namespace platform {

void OpenAudio() {
  if (gAudioOpen) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    base::Raise(base::kInvalidArgument, std::string("No sound device: ") + SDL_GetError());
  // The mixer runs at 44100 Hz, 16-bit stereo whatever the device prefers (SDL converts at the
  // output), so our own sounds load without any conversion.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kOutputChannels, kChunkFrames, nullptr,
                          SDL_AUDIO_ALLOW_SAMPLES_CHANGE) != 0) {
    std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    base::Raise(base::kInvalidArgument, "No sound device: " + why);
  }
  gAudioOpen = true;
  if (Mix_AllocateChannels(kMixChannels) != kMixChannels)
    base::Raise(base::kInvalidArgument, "Cannot mix 256 sounds at once");
}

void CloseAudio() {
  if (!gAudioOpen) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gAudioOpen = false;
}

namespace {

// A 44100 Hz 16-bit PCM file, the format of all our own content, becomes a chunk by copying its
// samples straight from the file (mono doubled to stereo): far cheaper than the mixer's general
// loader. Anything else goes through the mixer's loader, which converts it.
Mix_Chunk* QuickChunk(const std::vector<uint8_t>& bytes) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency != kRate ||
      format != AUDIO_S16SYS || channels != kOutputChannels)
    return nullptr;
  formats::WavLayout wav;
  if (!formats::ParseWav(bytes, wav) || wav.rate != kRate || wav.bits != 16 || wav.frames == 0)
    return nullptr;
  size_t bytesOut = wav.frames * kOutputChannels * sizeof(int16_t);
  auto* samples = static_cast<uint8_t*>(SDL_malloc(bytesOut));
  auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
  if (samples == nullptr || chunk == nullptr) {
    SDL_free(samples);
    SDL_free(chunk);
    throw std::bad_alloc();
  }
  const uint8_t* from = bytes.data() + wav.dataOffset;
  if (wav.channels == 2) {
    std::memcpy(samples, from, bytesOut);
  } else {
    // Little-endian 16-bit samples, as the file and the mixer both hold them.
    for (size_t i = 0; i < wav.frames; ++i) {
      std::memcpy(samples + 4 * i, from + 2 * i, 2);
      std::memcpy(samples + 4 * i + 2, from + 2 * i, 2);
    }
  }
  chunk->allocated = 1;  // Mix_FreeChunk releases the samples with SDL_free
  chunk->abuf = samples;
  chunk->alen = static_cast<Uint32>(bytesOut);
  chunk->volume = MIX_MAX_VOLUME;
  return chunk;
}

}  // namespace

SoundHandle LoadSound(const std::string& path) {
  if (!FileExists(path)) base::Raise(base::kFileNotFound, "File not found: " + path);
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) base::Raise(base::kFileNotFound, "Cannot read " + path);
  if (Mix_Chunk* quick = QuickChunk(bytes)) return quick;
  // Decoded and converted to the mixer's format here, once, so starting it later costs nothing.
  Mix_Chunk* chunk =
      Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (chunk == nullptr)
    base::Raise(base::kInvalidArgument,
                "Not a playable WAV file: " + path + " (" + Mix_GetError() + ")");
  return chunk;
}

void FreeSound(SoundHandle sound) {
  if (sound == nullptr) return;
  if (gAudioOpen) {
    for (int channel = 0; channel < kMixChannels; ++channel)
      if (Mix_GetChunk(channel) == AsChunk(sound)) Mix_HaltChannel(channel);
  }
  Mix_FreeChunk(AsChunk(sound));
}

void PlaySound(int channel, SoundHandle sound) {
  if (channel < 0 || channel >= kMixChannels)
    base::Raise(base::kIndexOutOfRange, "No sound channel " + std::to_string(channel));
  if (sound == nullptr)
    base::Raise(base::kObjectNotSet, "No sound in slot " + std::to_string(channel));
  if (!gAudioOpen) return;
  Mix_HaltChannel(channel);
  // A sound the mixer refuses stays silent; a missing voice is not worth ending the game for.
  Mix_PlayChannel(channel, AsChunk(sound), 0);
}

void StopChannel(int channel) {
  if (gAudioOpen && channel >= 0 && channel < kMixChannels) Mix_HaltChannel(channel);
}

}  // namespace platform

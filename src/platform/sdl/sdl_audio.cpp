// sdl_audio.cpp: the sound device and the one-shot sounds of the SDL backend. Every sound slot
// of the game plays on its own mixer channel, so restarting a slot cuts off only that slot.
#include <SDL_mixer.h>

#include "app/errors.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kRate = 44100;
constexpr int kOutputChannels = 2;
// 512 frames at 44100 Hz is 11.6 ms per mixing period: a key sound starts within about one
// frame of the press, and the period is still long enough not to starve on a busy machine.
constexpr int kChunkFrames = 512;
constexpr int kMixChannels = 256;

bool gAudioOpen = false;

Mix_Chunk* AsChunk(platform::SoundHandle sound) { return static_cast<Mix_Chunk*>(sound); }

}  // namespace

namespace sdl_backend {

void ShutdownAudio() { platform::CloseAudio(); }

}  // namespace sdl_backend

namespace platform {

void OpenAudio() {
  if (gAudioOpen) return;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    app::Raise(app::kInvalidArgument, std::string("No sound device: ") + SDL_GetError());
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, kOutputChannels, kChunkFrames) != 0) {
    std::string why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    app::Raise(app::kInvalidArgument, "No sound device: " + why);
  }
  gAudioOpen = true;
  if (Mix_AllocateChannels(kMixChannels) != kMixChannels)
    app::Raise(app::kInvalidArgument, "Cannot mix 256 sounds at once");
}

void CloseAudio() {
  if (!gAudioOpen) return;
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gAudioOpen = false;
}

SoundHandle LoadSound(const std::string& path) {
  if (!FileExists(path)) app::Raise(app::kFileNotFound, "File not found: " + path);
  // Decoded and converted to the device's format here, once, so starting it later costs nothing.
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (chunk == nullptr)
    app::Raise(app::kInvalidArgument,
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
    app::Raise(app::kIndexOutOfRange, "No sound channel " + std::to_string(channel));
  if (sound == nullptr)
    app::Raise(app::kObjectNotSet, "No sound in slot " + std::to_string(channel));
  if (!gAudioOpen) return;
  Mix_HaltChannel(channel);
  // A sound the mixer refuses stays silent; a missing voice is not worth ending the game for.
  Mix_PlayChannel(channel, AsChunk(sound), 0);
}

void StopChannel(int channel) {
  if (gAudioOpen && channel >= 0 && channel < kMixChannels) Mix_HaltChannel(channel);
}

}  // namespace platform

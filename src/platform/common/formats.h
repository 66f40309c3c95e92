// formats.h: our own readers and writers of the two file formats the game's content uses,
// uncompressed BMP pictures and PCM WAV sounds. The headless backend, the tools and the content
// generator use them; the SDL backend decodes through SDL.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace formats {

// Decodes an uncompressed BMP (8-bit palette, 24-bit or 32-bit). False when not readable.
bool DecodeBmp(const std::vector<uint8_t>& bytes, platform::Image& out);
// Encodes a 24-bit BMP.
std::vector<uint8_t> EncodeBmp(const platform::Image& image);

// A decoded sound, always 16-bit interleaved.
struct Pcm {
  int rate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // frames * channels
};

// Where the samples of a RIFF WAVE file lie and what they are (8-bit or 16-bit PCM, mono or
// stereo). False when the file is not playable.
struct WavLayout {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  size_t dataOffset = 0;  // first sample byte
  size_t frames = 0;      // whole frames present in the file
};
bool ParseWav(const std::vector<uint8_t>& bytes, WavLayout& out);

// Decodes a RIFF WAVE file with 8-bit or 16-bit PCM, mono or stereo. False when not playable.
bool DecodeWav(const std::vector<uint8_t>& bytes, Pcm& out);
// Encodes 16-bit PCM.
std::vector<uint8_t> EncodeWav(const Pcm& pcm);

}  // namespace formats

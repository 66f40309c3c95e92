// formats.h: the file formats the game reads and writes itself: our own readers and writers of
// uncompressed BMP pictures and PCM WAV sounds (the headless backend, the tools and the content
// generator use them; the SDL backend decodes the content through SDL), the profile (INI) text
// format, the SHA-256 digest, and what a player's song folder holds: the headers of its sounds
// and pictures, and its pictures decoded (PNG or BMP).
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

// ---- profile (INI) text ---------------------------------------------------------------

// One "key=value" line of a profile text, with the section it stands in. Names and value come
// without the blanks around them; a value in double quotes comes without them.
struct IniEntry {
  std::string section;
  std::string key;
  std::string value;
  int line = 0;  // 1-based
};
// Reads a profile text: UTF-8 with or without a byte-order mark, LF or CR LF. Lines that start
// with ';' or '#', lines without '=' and lines before the first section header count as nothing.
std::vector<IniEntry> ParseIni(const std::string& text);
// Whether two section or key names are the same, letter case aside (ASCII letters).
bool SameIniName(const std::string& a, const std::string& b);

// ---- SHA-256 ----------------------------------------------------------------------------

// The SHA-256 digest of bytes, as 64 lowercase hexadecimal digits.
std::string Sha256Hex(const uint8_t* data, size_t size);
inline std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
  return Sha256Hex(bytes.data(), bytes.size());
}

// ---- a player's sounds and pictures -----------------------------------------------------

// Reads size bytes of a file from offset on into bytes (fewer at its end); false when it cannot.
using ReadAt = bool (*)(void* context, uint64_t offset, size_t size, std::vector<uint8_t>& bytes);

// Whether a sound file is one the game plays, from its header alone (no sample is decoded): a
// WAV file of 8 or 16-bit PCM, mono or stereo, with samples in it, or an Ogg Vorbis stream.
// head is the start of the file, fileSize its size; read fetches more of a WAV file whose
// chunks reach past head. "" when it is, else why not.
std::string SoundHeaderProblem(const std::vector<uint8_t>& head, uint64_t fileSize, ReadAt read,
                               void* context);

// The size of a PNG or BMP picture from its first bytes; false when head starts no picture of
// either kind.
bool PictureSize(const std::vector<uint8_t>& head, int& width, int& height);
// Decodes a PNG or BMP picture (any of their usual kinds); false when it is not one.
bool DecodePicture(const std::vector<uint8_t>& bytes, platform::Image& out);

}  // namespace formats

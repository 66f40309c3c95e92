// song_media.cpp: what a player's song folder holds besides its charts: the headers of its
// sounds (WAV or Ogg Vorbis), read without decoding a sample, and its pictures (PNG or BMP).
#include <cstring>

#include "platform/common/formats.h"

// The picture decoder: stb_image from Debian's libstb-dev, PNG and BMP only, kept inside this
// file (static functions), reading from memory.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
// Its inlined code draws GCC's maybe-uninitialized guesses about its own context, in this whole
// file; its unused functions are its own.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wunused-function"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#include <stb_image.h>

namespace formats {

namespace {

uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// A window onto a file: the bytes from offset on, moved further by the reader when needed.
struct Window {
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
  ReadAt read;
  void* context;
  // Makes bytes [at, at + n) of the file available; false when the file has fewer.
  const uint8_t* Get(uint64_t at, size_t n) {
    if (at >= offset && at - offset + n <= bytes.size()) return bytes.data() + (at - offset);
    constexpr size_t kStep = 4096;
    if (read == nullptr || !read(context, at, n > kStep ? n : kStep, bytes)) {
      bytes.clear();
      return nullptr;
    }
    offset = at;
    return bytes.size() >= n ? bytes.data() : nullptr;
  }
};

std::string WavProblem(Window& w, uint64_t fileSize) {
  bool haveFormat = false;
  uint32_t frameBytes = 0;
  uint64_t at = 12;
  // A WAV file names its format and then its samples in the first few chunks; a file that
  // keeps on with other chunks is not read to its end.
  for (int chunk = 0; chunk < 64 && at + 8 <= fileSize; ++chunk) {
    const uint8_t* header = w.Get(at, 8);
    if (header == nullptr) return "cannot be read";
    uint32_t size = Le32(header + 4);
    const uint64_t body = at + 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      const uint8_t* f = size >= 16 ? w.Get(body, 16) : nullptr;
      if (f == nullptr) return "is a WAV file with a damaged format chunk";
      uint16_t format = Le16(f), channels = Le16(f + 2), bits = Le16(f + 14);
      uint32_t rate = Le32(f + 4);
      if (format != 1 || (bits != 8 && bits != 16) || channels < 1 || channels > 2 || rate < 1000 ||
          rate > 384000)
        return "is a WAV file but not 8 or 16-bit PCM, mono or stereo";
      haveFormat = true;
      frameBytes = static_cast<uint32_t>(bits / 8) * channels;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) return "is a WAV file whose samples come before their format";
      uint64_t present = fileSize - body < size ? fileSize - body : size;
      if (present < frameBytes) return "is a WAV file without samples";
      return "";
    }
    at = body + size + (size & 1);
  }
  return haveFormat ? "is a WAV file without samples" : "is a WAV file without a format chunk";
}

std::string OggProblem(const std::vector<uint8_t>& head) {
  // The first page starts the stream and carries the Vorbis identification header whole.
  const char* kNot = "is an Ogg file that starts no Vorbis sound";
  if (head.size() < 27 || head[4] != 0 || (head[5] & 0x02) == 0) return kNot;
  size_t segments = head[26];
  size_t packet = 27 + segments;
  if (head.size() < packet + 30) return kNot;
  const uint8_t* p = head.data() + packet;
  if (p[0] != 1 || std::memcmp(p + 1, "vorbis", 6) != 0 || Le32(p + 7) != 0) return kNot;
  if (p[11] == 0 || Le32(p + 12) == 0) return "is an Ogg Vorbis file without channels or rate";
  return "";
}

}  // namespace

std::string SoundHeaderProblem(const std::vector<uint8_t>& head, uint64_t fileSize, ReadAt read,
                               void* context) {
  if (fileSize == 0) return "is empty";
  if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
      std::memcmp(head.data() + 8, "WAVE", 4) == 0) {
    Window w{0, head, read, context};
    return WavProblem(w, fileSize);
  }
  if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) return OggProblem(head);
  return "is not a WAV or Ogg Vorbis sound";
}

bool PictureSize(const std::vector<uint8_t>& head, int& width, int& height) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (head.size() >= 24 && std::memcmp(head.data(), kPng, 8) == 0 &&
      std::memcmp(head.data() + 12, "IHDR", 4) == 0) {
    uint32_t w = Be32(head.data() + 16), h = Be32(head.data() + 20);
    if (w > 1u << 30 || h > 1u << 30) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
  if (head.size() >= 26 && head[0] == 'B' && head[1] == 'M') {
    int32_t w = static_cast<int32_t>(Le32(head.data() + 18));
    int32_t h = static_cast<int32_t>(Le32(head.data() + 22));
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    width = w;
    height = h < 0 ? -h : h;
    return true;
  }
  return false;
}

bool DecodePicture(const std::vector<uint8_t>& bytes, platform::Image& out) {
  if (bytes.empty() || bytes.size() > 64u << 20) return false;
  int w = 0, h = 0, channels = 0;
  stbi_uc* rgba =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (rgba == nullptr) return false;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < out.pixels.size(); ++i) {
    const stbi_uc* p = rgba + 4 * i;
    // Transparent parts show black, the colour the screens lie on.
    auto over = [&](stbi_uc c) { return static_cast<uint32_t>((c * p[3] + 127) / 255); };
    out.pixels[i] = 0xFF000000u | (over(p[0]) << 16) | (over(p[1]) << 8) | over(p[2]);
  }
  stbi_image_free(rgba);
  return true;
}

}  // namespace formats

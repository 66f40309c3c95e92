// formats.cpp: BMP and WAV decoding and encoding, with every length checked against the data.
#include "platform/common/formats.h"

#include <cstring>

namespace formats {

namespace {
// Little-endian read with no bounds check, so callers first make sure that at + 4 bytes exist. The
// top byte is widened to unsigned before its shift because a promoted int would be shifted into
// its sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
}  // namespace

bool DecodeBmp(const std::vector<uint8_t>& b, platform::Image& out) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t dataOffset = U32(b, 10);
  uint32_t headerSize = U32(b, 14);
  // The sum is made in 64 bits, so a header size near the 32-bit limit cannot wrap round and pass.
  if (headerSize < 40 || 14ull + headerSize > b.size()) return false;
  int32_t width = static_cast<int32_t>(U32(b, 18));
  int32_t height = static_cast<int32_t>(U32(b, 22));
  uint16_t bpp = U16(b, 28);
  uint32_t compression = U32(b, 30);
  // A negative height is legal and means rows stored top first. These limits also keep the
  // negation and the size products below from overflowing.
  if (width <= 0 || width > 16384 || height == 0 || height < -16384 || height > 16384) return false;
  if (compression != 0 && !(compression == 3 && bpp == 32)) return false;
  if (bpp != 8 && bpp != 24 && bpp != 32) return false;
  bool bottomUp = height > 0;
  int32_t h = bottomUp ? height : -height;
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes.
  uint64_t stride = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  // The offset is tested first, so the unsigned subtraction cannot wrap. Passing this check is
  // what lets the pixel loop index b without further tests.
  if (dataOffset > b.size() || stride * h > b.size() - dataOffset) return false;
  std::vector<uint32_t> palette;
  if (bpp == 8) {
    uint32_t colours = U32(b, 46);
    // Zero stands for a full palette, and a one-byte pixel cannot reach past 256 entries.
    if (colours == 0 || colours > 256) colours = 256;
    size_t at = 14 + headerSize;
    if (at + 4ull * colours > b.size()) return false;
    for (uint32_t i = 0; i < colours; ++i, at += 4)
      palette.push_back(0xFF000000u | (b[at + 2] << 16) | (b[at + 1] << 8) | b[at]);
  }
  // out is first touched here, after the last check, so a failed decode leaves the caller's image
  // as it was.
  out.width = width;
  out.height = h;
  out.pixels.assign(static_cast<size_t>(width) * h, 0);
  for (int32_t y = 0; y < h; ++y) {
    size_t row = dataOffset + stride * (bottomUp ? (h - 1 - y) : y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t argb;
      if (bpp == 8) {
        uint8_t i = b[row + x];
        // A palette may hold fewer than 256 colours; an index past its end becomes opaque black.
        argb = i < palette.size() ? palette[i] : 0xFF000000u;
      } else {
        // Bytes lie as blue, green, red. The fourth byte of a 32-bit pixel is skipped, so the
        // result is opaque whatever it holds.
        size_t p = row + static_cast<size_t>(x) * (bpp / 8);
        argb = 0xFF000000u | (b[p + 2] << 16) | (b[p + 1] << 8) | b[p];
      }
      out.pixels[static_cast<size_t>(y) * width + x] = argb;
    }
  }
  return true;
}

std::vector<uint8_t> EncodeBmp(const platform::Image& image) {
  // Same row padding as in DecodeBmp; the file size and the padding loop below both depend on it.
  uint32_t stride = ((image.width * 24 + 31) / 32) * 4;
  uint32_t dataSize = stride * image.height;
  std::vector<uint8_t> b;
  b.reserve(54 + dataSize);
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + dataSize);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, image.width);
  Put32(b, image.height);
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, dataSize);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  // The height is written as positive, which promises the bottom row first.
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      b.push_back(static_cast<uint8_t>(p));
      b.push_back(static_cast<uint8_t>(p >> 8));
      b.push_back(static_cast<uint8_t>(p >> 16));
    }
    for (uint32_t pad = image.width * 3; pad < stride; ++pad) b.push_back(0);
  }
  return b;
}

bool ParseWav(const std::vector<uint8_t>& b, WavLayout& out) {
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return false;
  size_t at = 12;
  bool haveFormat = false;
  while (at + 8 <= b.size()) {
    uint32_t size = U32(b, at + 4);
    size_t body = at + 8;
    // A chunk that claims more than the file holds is cut to what is there, so a truncated sound
    // still plays up to its end.
    if (size > b.size() - body) size = static_cast<uint32_t>(b.size() - body);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16) return false;
      uint16_t format = U16(b, body);
      out.channels = U16(b, body + 2);
      out.rate = static_cast<int>(U32(b, body + 4));
      out.bits = U16(b, body + 14);
      if (format != 1 || (out.bits != 8 && out.bits != 16) || out.channels < 1 ||
          out.channels > 2 || out.rate < 1000 || out.rate > 384000)
        return false;
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The frame size comes from the format chunk, so samples that precede it cannot be measured.
      if (!haveFormat) return false;
      size_t frameBytes = static_cast<size_t>(out.bits / 8) * out.channels;
      out.dataOffset = body;
      // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames of 4
      // bytes.
      out.frames = size / frameBytes;
      return true;
    }
    // Chunks start on even offsets: a 5-byte body is followed by one pad byte that its size does
    // not count.
    at = body + size + (size & 1);
  }
  return false;
}

bool DecodeWav(const std::vector<uint8_t>& b, Pcm& out) {
  WavLayout layout;
  if (!ParseWav(b, layout)) return false;
  out.rate = layout.rate;
  out.channels = layout.channels;
  out.samples.resize(layout.frames * layout.channels);
  size_t body = layout.dataOffset;
  for (size_t i = 0; i < out.samples.size(); ++i) {
    if (layout.bits == 8)
      out.samples[i] = static_cast<int16_t>((b[body + i] - 128) << 8);
    else
      out.samples[i] = static_cast<int16_t>(U16(b, body + 2 * i));
  }
  return true;
}

std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
  std::vector<uint8_t> b;
  uint32_t dataSize = static_cast<uint32_t>(pcm.samples.size() * 2);
  b.reserve(44 + dataSize);
  for (char c : std::string("RIFF")) b.push_back(c);
  // The RIFF size leaves out its own 8-byte chunk header: 44 header bytes less 8 gives 36.
  Put32(b, 36 + dataSize);
  for (char c : std::string("WAVEfmt ")) b.push_back(c);
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(pcm.channels));
  Put32(b, pcm.rate);
  Put32(b, pcm.rate * pcm.channels * 2);
  Put16(b, static_cast<uint16_t>(pcm.channels * 2));
  Put16(b, 16);
  for (char c : std::string("data")) b.push_back(c);
  Put32(b, dataSize);
  for (int16_t s : pcm.samples) Put16(b, static_cast<uint16_t>(s));
  return b;
}

}  // namespace formats

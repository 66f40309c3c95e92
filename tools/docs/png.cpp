// png.cpp: PNG encoding with a small fixed-code deflate of our own (no compression library).
#include "png.h"

#include <algorithm>
#include <array>
#include <string>

namespace docs {

namespace {

// The table is built once, on the first call, with the remainder of each byte value. The
// complement on the way in undoes the one on the way out, so passing an earlier result as crc
// carries on that checksum.
uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 255] ^ (crc >> 8);
  return ~crc;
}

void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length field counts data alone, while the checksum covers the four type letters as well, so
// type and data are joined first.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBe32(out, Crc32(body.data(), body.size()));
}

// Writes bits least significant first, as deflate packs them.
struct BitWriter {
  std::vector<uint8_t>& out;
  uint32_t acc = 0;
  int n = 0;
  void Bits(uint32_t v, int count) {
    for (int i = 0; i < count; ++i) {
      // Fills each byte from its lowest bit: Bits(1, 1) then Bits(1, 2) leaves acc at 3 and n at
      // 3.
      acc |= ((v >> i) & 1u) << n;
      if (++n == 8) {
        out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
      }
    }
  }
  // Huffman codes go most significant bit first.
  void Code(uint32_t code, int len) {
    for (int i = len - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  }
  // Pads the last partial byte with zero bits. Without this call after the end symbol, up to seven
  // bits would be lost.
  void Flush() {
    if (n > 0) out.push_back(static_cast<uint8_t>(acc));
    acc = 0;
    n = 0;
  }
};

// Deflate's fixed code: 0..255 are literal bytes, 256 ends the block and 257 up are match lengths.
// Symbol 256 goes out as seven zero bits.
void Symbol(BitWriter& w, int s) {
  if (s < 144)
    w.Code(0x30 + s, 8);
  else if (s < 256)
    w.Code(0x190 + s - 144, 9);
  else if (s < 280)
    w.Code(s - 256, 7);
  else
    w.Code(0xC0 + s - 280, 8);
}

// Needs len in 3..258 and dist in 1..32768, or the searches below run off their tables. Length 20
// becomes symbol 269 (base 19) with 1 in two extra bits; distance 364 becomes code 16 (base 257)
// with 107 in seven.
void Match(BitWriter& w, int len, int dist) {
  static const int lenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int lenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int distBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                 33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  // Searching from the top gives 258 its own code without extra bits.
  int li = 28;
  while (lenBase[li] > len) --li;
  Symbol(w, 257 + li);
  w.Bits(static_cast<uint32_t>(len - lenBase[li]), lenExtra[li]);
  int di = 29;
  while (distBase[di] > dist) --di;
  w.Code(static_cast<uint32_t>(di), 5);
  w.Bits(static_cast<uint32_t>(dist - distBase[di]), distExtra[di]);
}

// One fixed-code deflate block. Matches are looked for only one pixel back and one row up,
// which is where an enlarged pixel-art picture repeats itself.
void Deflate(const std::vector<uint8_t>& raw, size_t rowBytes, std::vector<uint8_t>& out) {
  BitWriter w{out};
  // Marks the block as the last one; the two bits after it select the fixed codes.
  w.Bits(1, 1);
  w.Bits(1, 2);
  size_t i = 0;
  while (i < raw.size()) {
    int bestLen = 0, bestDist = 0;
    for (size_t dist : {rowBytes, size_t{3}}) {
      // A match may not reach back before the data or beyond deflate's 32768-byte window.
      if (dist > i || dist > 32768) continue;
      int len = 0;
      while (len < 258 && i + len < raw.size() && raw[i + len] == raw[i + len - dist]) ++len;
      // On a tie the row distance, tried first, stays.
      if (len > bestLen) {
        bestLen = len;
        bestDist = static_cast<int>(dist);
      }
    }
    // Deflate cannot express a match shorter than three bytes.
    if (bestLen >= 3) {
      Match(w, bestLen, bestDist);
      i += static_cast<size_t>(bestLen);
    } else {
      Symbol(w, raw[i++]);
    }
  }
  Symbol(w, 256);
  w.Flush();
}

}  // namespace

std::vector<uint8_t> EncodePng(const platform::Image& image, bool withAlpha) {
  const int channels = withAlpha ? 4 : 3;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(image.height) * (1 + channels * image.width));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no row filter
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
      raw.push_back(static_cast<uint8_t>(p >> 16));
      raw.push_back(static_cast<uint8_t>(p >> 8));
      raw.push_back(static_cast<uint8_t>(p));
      if (withAlpha) raw.push_back(static_cast<uint8_t>(p >> 24));
    }
  }
  // The two-byte zlib header; the deflate data and a checksum of the unpacked bytes follow it.
  std::vector<uint8_t> z = {0x78, 0x01};
  uint32_t a = 1, b = 0;
  // Adler-32 over the filter bytes too. Reducing at every step keeps both sums within 32 bits.
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  // The filter byte counts in the row length, so one row back is the same pixel of the row above:
  // 361 bytes for 120 RGB pixels.
  Deflate(raw, static_cast<size_t>(1 + channels * image.width), z);
  PutBe32(z, (b << 16) | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  PutBe32(ihdr, static_cast<uint32_t>(image.width));
  PutBe32(ihdr, static_cast<uint32_t>(image.height));
  // Eight bits per channel, colour type 6 (RGBA) or 2 (RGB), then standard compression, standard
  // filtering and no interlace.
  ihdr.insert(ihdr.end(), {8, static_cast<uint8_t>(withAlpha ? 6 : 2), 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

}  // namespace docs

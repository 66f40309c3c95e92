// sound_loader.cpp: the WAV and BMP decoders on arbitrary bytes: decoded sizes always match
// what was read, and nothing is read past the end.
#include <cstdint>
#include <vector>

#include "platform/common/formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  formats::Pcm pcm;
  if (formats::DecodeWav(bytes, pcm)) {
    if (pcm.channels < 1 || pcm.channels > 2) __builtin_trap();
    if (pcm.samples.size() % pcm.channels != 0) __builtin_trap();
    if (pcm.samples.size() > size) __builtin_trap();
  }
  platform::Image image;
  if (formats::DecodeBmp(bytes, image)) {
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) __builtin_trap();
  }
  return 0;
}

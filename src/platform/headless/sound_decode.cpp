// sound_decode.cpp: the sounds the headless backend and the tools decode: WAV with our own
// reader, Ogg Vorbis with stb_vorbis (Debian's libstb-dev). The game's own backend decodes
// through SDL_mixer, which brings its own Vorbis decoder; this one lives only here.
#include <cstdlib>
#include <cstring>

#include "platform/common/formats.h"
#include "platform/headless/headless.h"

#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#endif
#include <stb_vorbis.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace headless {

bool DecodeSound(const std::vector<uint8_t>& bytes, formats::Pcm& out) {
  if (formats::DecodeWav(bytes, out)) return true;
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes.size() > (1u << 30))
    return false;
  int channels = 0, rate = 0;
  short* samples = nullptr;
  int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels,
                                        &rate, &samples);
  if (frames < 0 || samples == nullptr || channels < 1 || rate < 1) {
    std::free(samples);
    return false;
  }
  // Mono and stereo, as the WAV sounds; more channels keep their first two.
  const int keep = channels >= 2 ? 2 : 1;
  out.rate = rate;
  out.channels = keep;
  out.samples.resize(static_cast<size_t>(frames) * keep);
  for (size_t f = 0; f < static_cast<size_t>(frames); ++f)
    for (int c = 0; c < keep; ++c)
      out.samples[f * keep + c] = samples[f * static_cast<size_t>(channels) + c];
  std::free(samples);
  return true;
}

}  // namespace headless

// loudness.cpp: libebur128 behind the mix report's meter. The weighted power of a long stretch
// is summed from 400 ms blocks, so no state has to hold the whole signal.
#include "loudness.h"

#include <ebur128.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace chartkit {

namespace {

using State = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

State Open(int mode, unsigned long maxWindowMs) {
  ebur128_state* st = ebur128_init(1, kMixRate, mode);
  if (!st) throw std::runtime_error("libebur128: cannot create a meter");
  int set = maxWindowMs ? ebur128_set_max_window(st, maxWindowMs) : EBUR128_SUCCESS;
  if (set != EBUR128_SUCCESS && set != EBUR128_ERROR_NO_CHANGE)
    throw std::runtime_error("libebur128: cannot set the window");
  return State(st, [](ebur128_state* s) { ebur128_destroy(&s); });
}

void Feed(ebur128_state* st, const float* x, size_t n) {
  if (n && ebur128_add_frames_float(st, x, n) != EBUR128_SUCCESS)
    throw std::runtime_error("libebur128: cannot add frames");
}

// Mean square of the weighted signal from a loudness reading (the inverse of its formula).
double PowerOf(double lufs) {
  return std::isfinite(lufs) ? std::pow(10.0, (lufs + 0.691) / 10) : 0;
}

double Integrated(const std::vector<float>& x) {
  State st = Open(EBUR128_MODE_I, 0);
  Feed(st.get(), x.data(), x.size());
  double out = -std::numeric_limits<double>::infinity();
  ebur128_loudness_global(st.get(), &out);
  return out;
}

double Range(const std::vector<float>& x) {
  State st = Open(EBUR128_MODE_LRA, 0);
  Feed(st.get(), x.data(), x.size());
  double out = 0;
  ebur128_loudness_range(st.get(), &out);
  return out;
}

double Power(const float* x, size_t preroll, size_t n) {
  constexpr size_t kBlock = kMixRate * 2 / 5;  // 400 ms
  State st = Open(EBUR128_MODE_M, 400);
  Feed(st.get(), x, preroll);
  static const std::vector<float> kSilence(kBlock, 0.0f);
  double energy = 0;
  for (size_t at = 0; at < n; at += kBlock) {
    size_t take = std::min(kBlock, n - at);
    // The last short block is weighted with silence after it.
    Feed(st.get(), x + preroll + at, take);
    Feed(st.get(), kSilence.data(), kBlock - take);
    double lufs = 0;
    ebur128_loudness_window(st.get(), 400, &lufs);
    energy += PowerOf(lufs) * kBlock;
  }
  return n ? energy / n : 0;
}

}  // namespace

Meter LoudnessMeter() { return Meter{Integrated, Range, Power}; }

}  // namespace chartkit

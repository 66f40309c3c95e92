// checked.cpp: the checked arithmetic helpers; each raises error 6, 9 or 11 instead of
// overflowing, indexing outside or dividing by zero.
#include "base/checked.h"

#include <cmath>
#include <limits>

#include "base/errors.h"

namespace base {

// Integer operations compute in int64_t, where two 32-bit operands cannot overflow, and then pass
// through RangeChecked, which returns the value unchanged or throws. Doubles go through
// RoundChecked instead, which rounds before it compares. Nothing here keeps state, so calls may
// come in any order.
double RoundHalfEven(double value) {
  // nearbyint rounds with the current mode, which is round-to-nearest-even by default.
  return std::nearbyint(value);
}

namespace {
int64_t RoundChecked(double value, int64_t lo, int64_t hi) {
  // NaN compares false with both bounds, so without this test it would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) Raise(kOverflow);
  double r = RoundHalfEven(value);
  // The rounded value is what counts: for int16_t, 32767.4 becomes 32767 and passes, while 32767.5
  // becomes 32768 and raises.
  if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) Raise(kOverflow);
  return static_cast<int64_t>(r);
}
int64_t RangeChecked(int64_t value, int64_t lo, int64_t hi) {
  if (value < lo || value > hi) Raise(kOverflow);
  return value;
}
constexpr int64_t kMin32 = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int64_t kMin16 = std::numeric_limits<int16_t>::min();
constexpr int64_t kMax16 = std::numeric_limits<int16_t>::max();
}  // namespace

int16_t ToInt16(double value) { return static_cast<int16_t>(RoundChecked(value, kMin16, kMax16)); }
int32_t ToInt32(double value) { return static_cast<int32_t>(RoundChecked(value, kMin32, kMax32)); }
int16_t ToInt16(int64_t value) { return static_cast<int16_t>(RangeChecked(value, kMin16, kMax16)); }
int32_t ToInt32(int64_t value) { return static_cast<int32_t>(RangeChecked(value, kMin32, kMax32)); }

int32_t Add32(int32_t a, int32_t b) { return ToInt32(static_cast<int64_t>(a) + b); }
int32_t Sub32(int32_t a, int32_t b) { return ToInt32(static_cast<int64_t>(a) - b); }
int32_t Mul32(int32_t a, int32_t b) { return ToInt32(static_cast<int64_t>(a) * b); }
int16_t Add16(int16_t a, int16_t b) { return ToInt16(static_cast<int64_t>(a) + b); }
int16_t Sub16(int16_t a, int16_t b) { return ToInt16(static_cast<int64_t>(a) - b); }

int32_t Div32(int32_t a, int32_t b) {
  if (b == 0) Raise(kDivisionByZero);
  // Dividing in 64 bits matters for -2147483648 / -1: the quotient 2147483648 exists there and
  // raises overflow.
  return ToInt32(static_cast<int64_t>(a) / b);
}

double Divide(double a, double b) {
  if (b == 0.0) Raise(kDivisionByZero);
  return a / b;
}

int32_t CheckIndex(int64_t index, int64_t lo, int64_t hi) {
  // Both bounds are inclusive, so an empty range (hi below lo) rejects every index.
  if (index < lo || index > hi) Raise(kIndexOutOfRange);
  return static_cast<int32_t>(index);
}

}  // namespace base

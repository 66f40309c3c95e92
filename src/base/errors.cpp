// errors.cpp: numbered run-time errors and the checked arithmetic helpers.
#include "base/errors.h"

#include <limits>

namespace app {

RuntimeError::RuntimeError(int32_t n, std::string d)
    : number(n), description(d.empty() ? StandardErrorText(n) : std::move(d)) {}

std::string StandardErrorText(int32_t number) {
  switch (number) {
    case kInvalidArgument: return "Invalid procedure call or argument";
    case kOverflow: return "Overflow";
    case kOutOfMemory: return "Out of memory";
    case kIndexOutOfRange: return "Subscript out of range";
    case kDivisionByZero: return "Division by zero";
    case kFileNotFound: return "File not found";
    case kObjectNotSet: return "Object variable not set";
    case kFileNameNotFound: return "File name or class name not found";
    default: return "Application-defined or object-defined error";
  }
}

void Raise(int32_t number, const std::string& description) {
  throw RuntimeError(number, description);
}

double RoundHalfEven(double value) {
  // nearbyint rounds with the current mode, which is round-to-nearest-even by default.
  return std::nearbyint(value);
}

namespace {
int64_t RoundChecked(double value, int64_t lo, int64_t hi) {
  if (std::isnan(value)) Raise(kOverflow);
  double r = RoundHalfEven(value);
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
  return ToInt32(static_cast<int64_t>(a) / b);
}

double Divide(double a, double b) {
  if (b == 0.0) Raise(kDivisionByZero);
  return a / b;
}

int32_t CheckIndex(int64_t index, int64_t lo, int64_t hi) {
  if (index < lo || index > hi) Raise(kIndexOutOfRange);
  return static_cast<int32_t>(index);
}

}  // namespace app

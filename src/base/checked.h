// checked.h: checked arithmetic: rounding, conversions, sums, differences, products, quotients
// and index checks that raise a numbered error (errors.h) instead of ever overflowing.
#pragma once

#include <cstdint>

namespace base {

// Rounds to the nearest integer, halves to even (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Checked conversions: round half to even, then error 6 when outside the target range.
int16_t ToInt16(double value);
int32_t ToInt32(double value);
int16_t ToInt16(int64_t value);
int32_t ToInt32(int64_t value);
inline int16_t ToInt16(int32_t value) { return ToInt16(static_cast<int64_t>(value)); }

// Checked 32-bit and 16-bit arithmetic: error 6 on overflow.
int32_t Add32(int32_t a, int32_t b);
int32_t Sub32(int32_t a, int32_t b);
int32_t Mul32(int32_t a, int32_t b);
int16_t Add16(int16_t a, int16_t b);
int16_t Sub16(int16_t a, int16_t b);
// Integer division truncating toward zero; error 11 for a zero divisor, error 6 on overflow.
int32_t Div32(int32_t a, int32_t b);
// Floating division; error 11 for a zero divisor (a double division by zero is an error here).
double Divide(double a, double b);

// Checks lo <= index <= hi and returns it; error 9 otherwise.
int32_t CheckIndex(int64_t index, int64_t lo, int64_t hi);

}  // namespace base

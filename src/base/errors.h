// errors.h: the game's run-time error model: numbered errors, the one-line trap, and checked
// integer helpers that raise a numbered error instead of ever overflowing.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <new>
#include <string>

namespace app {

// The error numbers the game uses.
enum ErrorNumber : int32_t {
  kInvalidArgument = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kIndexOutOfRange = 9,
  kDivisionByZero = 11,
  kFileNotFound = 53,
  kObjectNotSet = 91,
  kFileNameNotFound = 432,
};

// A run-time error: a number and a description that is never empty.
struct RuntimeError : std::exception {
  int32_t number;
  std::string description;
  RuntimeError(int32_t n, std::string d);
  const char* what() const noexcept override { return description.c_str(); }
};

// The standard description of an error number ("Overflow", "Subscript out of range", ...).
std::string StandardErrorText(int32_t number);

// Raises error number with the description (the standard text when description is empty).
[[noreturn]] void Raise(int32_t number, const std::string& description = "");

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

// The program's one exit: releases everything, saves, reports the error and ends the process.
// The shell defines it (app.cpp); the platform layer only raises errors and never traps them.
[[noreturn]] void ErrorExit(int32_t number, const std::string& description,
                            const std::string& procedure);

// Runs body; any run-time error escaping it ends the program through ErrorExit with the
// procedure's name. Out of memory becomes error 7. Used as the error trap of a procedure.
template <class F>
void Trap(const char* procedure, F&& body) {
  try {
    body();
  } catch (const RuntimeError& e) {
    ErrorExit(e.number, e.description, procedure);
  } catch (const std::bad_alloc&) {
    ErrorExit(kOutOfMemory, StandardErrorText(kOutOfMemory), procedure);
  } catch (const std::exception& e) {
    std::string what = e.what();
    ErrorExit(kInvalidArgument, what.empty() ? StandardErrorText(kInvalidArgument) : what,
              procedure);
  }
}

}  // namespace app

// errors.h: the game's run-time error model: numbered errors raised anywhere, the one-line trap
// that ends the program through its one exit, and the quiet way out a player takes.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>

namespace base {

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

// The program's one exit: runs the exit body, which releases everything, saves, reports the
// error and ends the process. Number 0 with an empty description and procedure is an ordinary
// end, with no report. The platform layer only raises errors and never traps them.
[[noreturn]] void ErrorExit(int32_t number, const std::string& description,
                            const std::string& procedure);

// What the exit does: only the game's shell knows what there is to release and save, so it sets
// the body when it starts (and when a test or tool resets the game). Until then, a program that
// never set the game up (a command-line tool) has its error written to standard error and ends
// with status 1 (0 for an ordinary end). A body ends the process; should it return, so does the
// exit, the same way.
using ExitBody = void (*)(int32_t number, const std::string& description,
                          const std::string& procedure);
void SetExitBody(ExitBody body);

// The ordinary end a player asks for (the title's QUIT, a close request): saves and leaves,
// reporting nothing.
[[noreturn]] inline void Quit() { ErrorExit(0, "", ""); }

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

}  // namespace base

// errors.cpp: numbered run-time errors, their standard descriptions, and the one exit.
#include "base/errors.h"

#include <cstdio>
#include <cstdlib>

namespace base {

// A failure travels as a thrown RuntimeError until a Trap catches it and passes its number and
// text to ErrorExit. That hands them to the installed body, or prints them itself when none is
// set. The body pointer is the only shared state.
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
    // Unlisted numbers still get a text, which keeps a description from ever being empty.
    default: return "Application-defined or object-defined error";
  }
}

void Raise(int32_t number, const std::string& description) {
  throw RuntimeError(number, description);
}

namespace {

ExitBody exitBody = nullptr;

}  // namespace

void SetExitBody(ExitBody body) { exitBody = body; }

void ErrorExit(int32_t number, const std::string& description, const std::string& procedure) {
  if (exitBody != nullptr) exitBody(number, description, procedure);
  if (number != 0)
    std::fprintf(stderr, "error %d in %s: %s\n", static_cast<int>(number), procedure.c_str(),
                 description.c_str());
  // std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
  std::exit(number != 0 ? 1 : 0);
}

}  // namespace base

// errors.cpp: numbered run-time errors and their standard descriptions.
#include "base/errors.h"

namespace base {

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

}  // namespace base

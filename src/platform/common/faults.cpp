// faults.cpp: the failure injection the file operations of every system consult.
#include "platform/platform.h"

namespace platform {

FileFaults& Faults() {
  static FileFaults faults;
  return faults;
}

}  // namespace platform

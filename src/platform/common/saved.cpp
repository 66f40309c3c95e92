// saved.cpp: the hook the file operations call after a save (see saved.h).
#include "platform/common/saved.h"

namespace platform_saved {

void (*AfterSave)() = nullptr;

void Notify() {
  if (AfterSave != nullptr) AfterSave();
}

}  // namespace platform_saved

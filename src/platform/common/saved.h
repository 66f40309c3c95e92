// saved.h: tells the platform's own parts that a file was written. The browser keeps the data
// folder in memory and copies it to the browser's storage after every save; other systems need
// no notice and leave the hook empty.
#pragma once

namespace platform_saved {

// Called after every successful WriteFileAtomic and AppendFile; null when nobody listens.
extern void (*AfterSave)();

// Calls AfterSave when set.
void Notify();

}  // namespace platform_saved

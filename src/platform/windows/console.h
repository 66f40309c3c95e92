// console.h: the console control handler of the Windows SDL backend, open to its tests.
#pragma once

namespace win {

// Handles one console control event (CTRL_C_EVENT ... CTRL_SHUTDOWN_EVENT) as the handler the
// backend installs does: every one asks the game to close; close, logoff and shutdown also hold
// the calling thread a few seconds so the frame loop can save first. False for unknown events.
bool HandleConsoleEvent(unsigned long type);

}  // namespace win

// sdl_content.cpp: on the desktop the program runs its own frame loop and finds all its content
// beside it from the start. (The browser's page drives the frames and fetches the songs after
// the start: its own file of this name takes this one's place there.)
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

bool HandFrameLoopToHost(int32_t (*)(bool&)) { return false; }

void ExpectContent(const std::vector<std::string>&) {}
bool ContentArrived(const std::string&) { return true; }

}  // namespace platform

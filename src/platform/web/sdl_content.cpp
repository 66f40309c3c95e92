// sdl_content.cpp: the songs' sounds in the browser. The page starts with the pictures and the
// charts; it fetches each song's sounds after the title is shown, in the order the game gives,
// and a song the player chose before its turn first (content.js). The game asks here whether a
// song has arrived before it loads it.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The page's side; a page without it (everything in one package) has every song from the start.
// (JavaScript inside: clang-format would break its operators.)
// clang-format off
EM_JS(void, kest_page_expect, (const char* folders), {
  if (Module.kestContent) Module.kestContent.expect(UTF8ToString(folders).split('\n'));
});
EM_JS(int, kest_page_arrived, (const char* folder), {
  return Module.kestContent ? (Module.kestContent.arrived(UTF8ToString(folder)) ? 1 : 0) : 1;
});
// clang-format on

}  // namespace

namespace platform {

void ExpectContent(const std::vector<std::string>& folders) {
  std::string lines;
  for (const std::string& folder : folders) lines += (lines.empty() ? "" : "\n") + folder;
  kest_page_expect(lines.c_str());
}

bool ContentArrived(const std::string& folder) { return kest_page_arrived(folder.c_str()) != 0; }

}  // namespace platform

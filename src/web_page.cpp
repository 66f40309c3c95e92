// web_page.cpp: what the page around the game needs to know from it, handed over as JSON: the
// lanes' key bindings (the page leaves a browser key such as F5 to the game when a lane is bound
// to it), the scan codes of those browser keys, the touch buttons' numbers, the picture's size
// and the folders the page writes into. The page asks when the frames start and after every
// save, which is the only way the bindings change; nothing of the game is restated in the page.
#include <SDL.h>
#include <emscripten.h>

#include <string>

#include "chart/chart.h"
#include "layout/layout.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_maps.h"
#include "records/store.h"

namespace {

// A JSON string of text, which here is a folder path of the game's own making.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

extern "C" {

// The settings as JSON text, valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kest_page_settings() {
  static std::string json;
  json = "{\"laneKeys\":[";
  for (int slot = 0; slot < app::kBindingSlots; ++slot) {
    if (app::IsButtonSlot(slot)) continue;
    json += (slot > 0 ? "," : "") + std::to_string(app::store.KeyConfig[slot]);
  }
  json += "],\"browserKeys\":{";
  const struct {
    const char* code;  // the browser's name of the key (KeyboardEvent.code)
    int scancode;
  } kBrowserKeys[] = {
      {"F5", SDL_SCANCODE_F5}, {"F11", SDL_SCANCODE_F11}, {"F12", SDL_SCANCODE_F12}};
  bool first = true;
  for (const auto& key : kBrowserKeys) {
    json += std::string(first ? "" : ",") + "\"" + key.code +
            "\":" + std::to_string(sdl_maps::PcScanCode(key.scancode));
    first = false;
  }
  const struct {
    const char* name;
    platform::TouchButton button;
  } kButtons[] = {
      {"wideLane", platform::kTouchWideLane},   {"middleLane", platform::kTouchMiddleLane},
      {"rightLane", platform::kTouchRightLane}, {"previous", platform::kTouchPrevious},
      {"next", platform::kTouchNext},           {"confirm", platform::kTouchConfirm},
      {"back", platform::kTouchBack},           {"alternative", platform::kTouchAlternative}};
  json += "},\"touchButtons\":{";
  first = true;
  for (const auto& b : kButtons) {
    json += std::string(first ? "" : ",") + "\"" + b.name + "\":" + std::to_string(b.button);
    first = false;
  }
  json += "},\"picture\":{\"width\":" + std::to_string(layout::kScreenWidth) +
          ",\"height\":" + std::to_string(layout::kScreenHeight) + "}";
  json += ",\"dataDir\":" + Quoted(platform::folders.DataDir);
  json += ",\"songsDir\":" + Quoted(platform::folders.DataDir + chart::kSongsFolder + "/");
  json += ",\"badSongsFile\":" + Quoted(platform::folders.DataDir + chart::kBadSongsFile);
  json += ",\"soundDir\":" + Quoted(platform::folders.AppDir + "sound/") + "}";
  return json.c_str();
}
}

// sdl_maps_test.cpp: the SDL backend's scan code table, stick axis scaling and message text.
#include "platform/sdl/sdl_maps.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using sdl_maps::PcScanCode;
using sdl_maps::ScaleAxis;

TEST(SdlMaps, ScancodesGiveThePcCodesTheGameReads) {
  struct Row {
    // A plain int, since the table also holds -1 and SDL_NUM_SCANCODES, which name no key.
    int sdl;
    int pc;
  };
  // Several pairs of keys differ only by 128: Return is 28 and keypad Enter 156, left Ctrl 29 and
  // right Ctrl 157, keypad 7 is 71 and Home 199. A mapping that drops the 128 would merge them.
  // Backslash and NONUSHASH share 43.
  const Row rows[] = {
      {SDL_SCANCODE_ESCAPE, 1},
      {SDL_SCANCODE_1, 2},
      {SDL_SCANCODE_0, 11},
      {SDL_SCANCODE_BACKSPACE, 14},
      {SDL_SCANCODE_Q, 16},
      {SDL_SCANCODE_W, 17},
      {SDL_SCANCODE_RETURN, 28},
      {SDL_SCANCODE_LCTRL, 29},
      {SDL_SCANCODE_A, 30},
      {SDL_SCANCODE_GRAVE, 41},
      {SDL_SCANCODE_LSHIFT, 42},
      {SDL_SCANCODE_BACKSLASH, 43},
      {SDL_SCANCODE_NONUSHASH, 43},
      {SDL_SCANCODE_Z, 44},
      {SDL_SCANCODE_X, 45},
      {SDL_SCANCODE_SLASH, 53},
      {SDL_SCANCODE_RSHIFT, 54},
      {SDL_SCANCODE_KP_MULTIPLY, 55},
      {SDL_SCANCODE_LALT, 56},
      {SDL_SCANCODE_SPACE, 57},
      {SDL_SCANCODE_CAPSLOCK, 58},
      {SDL_SCANCODE_F1, 59},
      {SDL_SCANCODE_F10, 68},
      {SDL_SCANCODE_NUMLOCKCLEAR, 69},
      {SDL_SCANCODE_SCROLLLOCK, 70},
      {SDL_SCANCODE_KP_7, 71},
      {SDL_SCANCODE_KP_MINUS, 74},
      {SDL_SCANCODE_KP_PLUS, 78},
      {SDL_SCANCODE_KP_0, 82},
      {SDL_SCANCODE_KP_PERIOD, 83},
      {SDL_SCANCODE_NONUSBACKSLASH, 86},
      {SDL_SCANCODE_F11, 87},
      {SDL_SCANCODE_F12, 88},
      {SDL_SCANCODE_KP_ENTER, 156},
      {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_KP_DIVIDE, 181},
      {SDL_SCANCODE_PRINTSCREEN, 183},
      {SDL_SCANCODE_RALT, 184},
      {SDL_SCANCODE_PAUSE, 197},
      {SDL_SCANCODE_HOME, 199},
      {SDL_SCANCODE_UP, 200},
      {SDL_SCANCODE_PAGEUP, 201},
      {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RIGHT, 205},
      {SDL_SCANCODE_END, 207},
      {SDL_SCANCODE_DOWN, 208},
      {SDL_SCANCODE_PAGEDOWN, 209},
      {SDL_SCANCODE_INSERT, 210},
      {SDL_SCANCODE_DELETE, 211},
      {SDL_SCANCODE_LGUI, 219},
      {SDL_SCANCODE_RGUI, 220},
      {SDL_SCANCODE_APPLICATION, 221},
      {SDL_SCANCODE_INTERNATIONAL3, 125},
      // No code: unknown, SDL-only keys, and values outside SDL's range.
      {SDL_SCANCODE_UNKNOWN, 0},
      {SDL_SCANCODE_AGAIN, 0},
      {-1, 0},
      {SDL_NUM_SCANCODES, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(PcScanCode(row.sdl), row.pc) << "SDL scancode " << row.sdl;
}

TEST(SdlMaps, EveryKeyOfA105KeyKeyboardHasItsOwnCode) {
  std::vector<int> keys;
  // SDL numbers the digits 1 to 9 and then 0, right after Z, so this one range takes in all 36
  // keys.
  for (int k = SDL_SCANCODE_A; k <= SDL_SCANCODE_0; ++k) keys.push_back(k);  // letters, digits
  // This range also holds NONUSHASH. With Backslash left in, both would give 43 and the uniqueness
  // check at the end would fail.
  for (int k = SDL_SCANCODE_RETURN; k <= SDL_SCANCODE_SLASH; ++k)
    if (k != SDL_SCANCODE_BACKSLASH) keys.push_back(k);  // the ISO board has # there instead
  for (int k = SDL_SCANCODE_CAPSLOCK; k <= SDL_SCANCODE_KP_PERIOD; ++k) keys.push_back(k);
  for (int k : {SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_APPLICATION}) keys.push_back(k);
  for (int k = SDL_SCANCODE_LCTRL; k <= SDL_SCANCODE_RGUI; ++k) keys.push_back(k);
  // The ranges add up as 36 + 16 + 43 + 2 + 8. Checked first, so that a slip in the list is not
  // taken for a fault in the mapping.
  ASSERT_EQ(keys.size(), 105u);
  std::set<int> codes;
  for (int k : keys) {
    // The set alone would miss a single unmapped key, because one 0 counts as a distinct code like
    // any other.
    EXPECT_NE(PcScanCode(k), 0) << "SDL scancode " << k;
    codes.insert(PcScanCode(k));
  }
  EXPECT_EQ(codes.size(), keys.size()) << "two keys of the board share a code";
}

TEST(SdlMaps, AxisScalesToThousandthsWithADeadZone) {
  struct Row {
    int32_t raw;
    int32_t scaled;
  };
  // The expected values are raw * 1000 / 32767 rounded to nearest: 344 gives 10.498, so 10, which
  // the dead zone turns into 0, while 345 gives 10.529, so 11. Likewise 32750 gives 999.48 and
  // 32751 gives 999.51, hence 999 and 1000.
  const Row rows[] = {
      {-32768, -1000}, {-32767, -1000}, {32767, 1000}, {0, 0},         {344, 0},     {-344, 0},
      {345, 11},       {-345, -11},  // edge of the dead zone
      {1000, 31},      {-1000, -31},    {16384, 500},  {-16384, -500}, {32750, 999}, {32751, 1000},
  };
  for (const Row& row : rows) EXPECT_EQ(ScaleAxis(row.raw), row.scaled) << "raw " << row.raw;
}

TEST(SdlMaps, AxisIsSymmetricMonotonicAndInRange) {
  int32_t previous = ScaleAxis(-32768);
  // Starts at -32767 because -32768 has no positive counterpart in the 16-bit range for the
  // symmetry check; it serves only as the first previous value.
  for (int32_t raw = -32767; raw <= 32767; ++raw) {
    int32_t scaled = ScaleAxis(raw);
    ASSERT_GE(scaled, previous) << "raw " << raw;
    ASSERT_LE(std::abs(scaled), 1000) << "raw " << raw;
    ASSERT_EQ(ScaleAxis(-raw), -scaled) << "raw " << raw;
    if (scaled != 0) {
      // The output jumps from 0 straight past the dead zone, with no small values in between.
      ASSERT_GT(std::abs(scaled), sdl_maps::kAxisDeadZone) << "raw " << raw;
    }
    previous = scaled;
  }
}

TEST(SdlMaps, LineBreaksBecomeSingleLineFeeds) {
  struct Row {
    const char* text;
    const char* expected;
  };
  // A pair of \r\n counts as one break, but \r\r as two, and a \r at the very end must convert
  // with no character after it.
  const Row rows[] = {
      {"one\rtwo", "one\ntwo"}, {"one\r\ntwo", "one\ntwo"}, {"one\ntwo", "one\ntwo"},
      {"a\r\rb", "a\n\nb"},     {"end\r", "end\n"},         {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(sdl_maps::LineBreaks(row.text), row.expected);
}

}  // namespace

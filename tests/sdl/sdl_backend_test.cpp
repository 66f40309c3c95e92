// sdl_backend_test.cpp: the SDL backend on SDL's dummy video and audio drivers: sound slots and
// the WAV files people have, bitmaps, the stretched present, the window size, key taps and close
// requests.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/common/formats.h"
#include "platform/platform.h"
#ifdef _WIN32
#include <SDL_syswm.h>

#include "platform/windows/console.h"
#include "platform/windows/win.h"
#endif

namespace {

// A fresh folder in the system's temporary folder, removed with everything in it at the end of
// the test.
struct Folder {
  std::string path;
  Folder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
      fs::path candidate = base / ("kest-sdl-" + std::to_string(random() % 100000000));
      if (fs::create_directory(candidate, ec)) path = candidate.generic_string();
    }
  }
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string file = path + "/" + name;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (f) {
      if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    return file;
  }
};

void Put(std::vector<uint8_t>& b, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A PCM WAV file: the first half silent, the second half a steady level of +half scale, so a
// wrong sign or width of the samples shows as a wrong level after decoding.
std::vector<uint8_t> HalfStepWav(int bits, int channels, int rate, double seconds) {
  int frames = static_cast<int>(rate * seconds);
  int frameBytes = bits / 8 * channels;
  std::vector<uint8_t> b;
  for (char c : std::string("RIFF")) b.push_back(c);
  Put(b, 36 + frames * frameBytes, 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(c);
  Put(b, 16, 4);
  Put(b, 1, 2);
  Put(b, channels, 2);
  Put(b, rate, 4);
  Put(b, rate * frameBytes, 4);
  Put(b, frameBytes, 2);
  Put(b, bits, 2);
  for (char c : std::string("data")) b.push_back(c);
  Put(b, frames * frameBytes, 4);
  for (int i = 0; i < frames; ++i) {
    bool loud = i >= frames / 2;
    for (int c = 0; c < channels; ++c) {
      if (bits == 8)
        Put(b, loud ? 128 + 64 : 128, 1);
      else
        Put(b, loud ? 16384 : 0, 2);
    }
  }
  return b;
}

int ErrorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const base::RuntimeError& e) {
    return e.number;
  }
  return 0;
}

class SdlBackend : public ::testing::Test {
 protected:
  // SDL's dummy drivers: no X server and no sound card needed, and the same result everywhere.
  void SetUp() override {
#ifndef _WIN32
    // Nor the caller's desktop: with a display named (a desktop terminal, ssh -X, one left over
    // from a closed X server) the system's D-Bus library, which SDL starts, launches a session
    // bus of its own for it and leaks a buffer doing so, and the verdict would depend on who ran
    // the tests.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
#endif
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Reading back a presented frame works on the software renderer; on Windows SDL would
    // otherwise pick Direct3D even for the dummy driver's window.
    SDL_setenv("SDL_RENDER_DRIVER", "software", 1);
  }
  void TearDown() override { sdl_backend::Shutdown(); }
  Folder folder;
};

// ---- sound ----------------------------------------------------------------------------------

TEST_F(SdlBackend, OpensTheDeviceWith256Channels) {
  platform::OpenAudio();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
  EXPECT_EQ(rate, 44100);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(format, AUDIO_S16SYS);
  EXPECT_EQ(Mix_AllocateChannels(-1), 256);
}

TEST_F(SdlBackend, LoadsTheKindsOfWavPeopleHave) {
  platform::OpenAudio();
  int deviceRate = 0, deviceChannels = 0;
  Uint16 format = 0;
  ASSERT_EQ(Mix_QuerySpec(&deviceRate, &format, &deviceChannels), 1);
  ASSERT_EQ(format, AUDIO_S16SYS);
  const double seconds = 0.5;
  for (int bits : {8, 16})
    for (int channels : {1, 2})
      for (int rate : {11025, 22050, 44100, 48000}) {
        SCOPED_TRACE(std::to_string(bits) + " bit, " + std::to_string(channels) + " channels, " +
                     std::to_string(rate) + " Hz");
        std::string file = folder.Write("kind.wav", HalfStepWav(bits, channels, rate, seconds));
        auto* chunk = static_cast<Mix_Chunk*>(platform::LoadSound(file));
        ASSERT_NE(chunk, nullptr);
        auto* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
        size_t count = chunk->alen / sizeof(int16_t);
        double duration = static_cast<double>(count / deviceChannels) / deviceRate;
        EXPECT_NEAR(duration, seconds, 0.01);
        // Away from the step and the end (the resampler rings there): silence, then +half scale.
        for (size_t i = 0; i < count / 4; ++i) ASSERT_LT(std::abs(samples[i]), 200) << i;
        for (size_t i = count * 5 / 8; i < count * 7 / 8; ++i)
          ASSERT_NEAR(samples[i], 16384, 400) << i;
        platform::FreeSound(chunk);
      }
}

TEST_F(SdlBackend, UnloadableSoundsRaiseFileNotFoundOrInvalid) {
  platform::OpenAudio();
  std::vector<uint8_t> unknownCodec = HalfStepWav(16, 1, 22050, 0.1);
  unknownCodec[20] = 0x34;  // format tag 0x1234: no decoder knows it
  unknownCodec[21] = 0x12;
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;  // empty name: the file is not written at all
    int error;
  };
  const std::string text = "not a sound at all";
  const Row rows[] = {
      {"", {}, base::kFileNotFound},
      {"empty.wav", {}, base::kInvalidArgument},
      {"text.wav", std::vector<uint8_t>(text.begin(), text.end()), base::kInvalidArgument},
      {"header.wav", std::vector<uint8_t>(unknownCodec.begin(), unknownCodec.begin() + 12),
       base::kInvalidArgument},
      {"codec.wav", unknownCodec, base::kInvalidArgument},
  };
  for (const Row& row : rows) {
    std::string name = *row.name ? row.name : "missing.wav";
    std::string file = *row.name ? folder.Write(name, row.bytes) : folder.path + "/" + name;
    EXPECT_EQ(ErrorOf([&] { platform::FreeSound(platform::LoadSound(file)); }), row.error) << name;
  }
}

// Channels whose sound was cut off or ended, as the mixer reports them.
std::mutex gFinishedLock;
std::vector<int> gFinished;
void OnChannelFinished(int channel) {
  std::lock_guard<std::mutex> lock(gFinishedLock);
  gFinished.push_back(channel);
}
std::vector<int> Finished() {
  std::lock_guard<std::mutex> lock(gFinishedLock);
  return gFinished;
}

TEST_F(SdlBackend, RestartingASlotCutsOffOnlyThatSlot) {
  platform::OpenAudio();
  Mix_ChannelFinished(OnChannelFinished);
  // Long enough that nothing ends by itself while the test runs.
  std::string file = folder.Write("long.wav", HalfStepWav(16, 2, 44100, 5.0));
  platform::SoundHandle a = platform::LoadSound(file);
  platform::SoundHandle b = platform::LoadSound(file);

  platform::PlaySound(3, a);
  platform::PlaySound(255, b);
  EXPECT_TRUE(Mix_Playing(3));
  EXPECT_TRUE(Mix_Playing(255));
  EXPECT_TRUE(Finished().empty());

  platform::PlaySound(3, a);  // restart: slot 3 is cut off and starts again, 255 plays on
  EXPECT_EQ(Finished(), std::vector<int>{3});
  EXPECT_TRUE(Mix_Playing(3));
  EXPECT_TRUE(Mix_Playing(255));

  platform::PlaySound(4, a);  // the same sound on a second slot sounds twice
  EXPECT_TRUE(Mix_Playing(3));
  EXPECT_TRUE(Mix_Playing(4));

  platform::StopChannel(255);
  EXPECT_FALSE(Mix_Playing(255));
  EXPECT_TRUE(Mix_Playing(3));

  platform::FreeSound(a);  // freeing a sound silences every slot still playing it
  EXPECT_FALSE(Mix_Playing(3));
  EXPECT_FALSE(Mix_Playing(4));
  platform::FreeSound(b);
  Mix_ChannelFinished(nullptr);
}

TEST_F(SdlBackend, PlayingOutsideTheSlotsOrNothingRaises) {
  platform::OpenAudio();
  std::string file = folder.Write("short.wav", HalfStepWav(16, 1, 22050, 0.2));
  platform::SoundHandle sound = platform::LoadSound(file);
  EXPECT_EQ(ErrorOf([&] { platform::PlaySound(-1, sound); }), base::kIndexOutOfRange);
  EXPECT_EQ(ErrorOf([&] { platform::PlaySound(256, sound); }), base::kIndexOutOfRange);
  EXPECT_EQ(ErrorOf([&] { platform::PlaySound(7, nullptr); }), base::kObjectNotSet);
  platform::FreeSound(sound);
}

// ---- bitmaps --------------------------------------------------------------------------------

// A 32-bit top-down BMP whose fourth bytes are all 0, as many painting programs write them.
std::vector<uint8_t> TopDown32Bmp(const platform::Image& image) {
  std::vector<uint8_t> b = {'B', 'M'};
  uint32_t data = static_cast<uint32_t>(image.pixels.size() * 4);
  Put(b, 54 + data, 4);
  Put(b, 0, 4);
  Put(b, 54, 4);
  Put(b, 40, 4);
  Put(b, image.width, 4);
  Put(b, static_cast<uint32_t>(-image.height), 4);
  Put(b, 1, 2);
  Put(b, 32, 2);
  Put(b, 0, 4);
  Put(b, data, 4);
  for (int i = 0; i < 4; ++i) Put(b, 0, 4);
  for (uint32_t p : image.pixels) Put(b, p & 0x00FFFFFFu, 4);
  return b;
}

TEST_F(SdlBackend, LoadsBitmapsAsOpaqueArgbTopRowFirst) {
  platform::Image image;
  image.width = 3;
  image.height = 2;
  image.pixels = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 0xFFFFFFFF};
  struct Row {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Row rows[] = {
      {"bottom-up 24-bit", formats::EncodeBmp(image)},
      {"top-down 32-bit, alpha 0", TopDown32Bmp(image)},
  };
  for (const Row& row : rows) {
    platform::Image loaded = platform::LoadBitmap(folder.Write("sheet.bmp", row.bytes));
    EXPECT_EQ(loaded.width, 3) << row.name;
    EXPECT_EQ(loaded.height, 2) << row.name;
    EXPECT_EQ(loaded.pixels, image.pixels) << row.name;
  }
}

TEST_F(SdlBackend, UnloadableBitmapsRaiseFileNotFoundOrInvalid) {
  platform::Image image;
  image.width = image.height = 4;
  image.pixels.assign(16, 0xFF808080);
  std::vector<uint8_t> truncated = formats::EncodeBmp(image);
  truncated.resize(40);
  const std::string text = "BM but nothing else";
  EXPECT_EQ(ErrorOf([&] { platform::LoadBitmap(folder.path + "/missing.bmp"); }),
            base::kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { platform::LoadBitmap(folder.Write("truncated.bmp", truncated)); }),
            base::kInvalidArgument);
  EXPECT_EQ(ErrorOf([&] {
              platform::LoadBitmap(
                  folder.Write("text.bmp", std::vector<uint8_t>(text.begin(), text.end())));
            }),
            base::kInvalidArgument);
}

// ---- window and present ---------------------------------------------------------------------

TEST_F(SdlBackend, WindowStartsHiddenFixedAt120By160AndResizesItsClientArea) {
  platform::Init();
  platform::CreateWindow("Kestrovan VANTREL");
  SDL_Window* window = sdl_backend::Window();
  ASSERT_NE(window, nullptr);
  Uint32 flags = SDL_GetWindowFlags(window);
  EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Kestrovan VANTREL");
  int width = 0, height = 0;
  platform::GetClientSize(width, height);
  EXPECT_EQ(width, 120);
  EXPECT_EQ(height, 160);
  platform::SetClientSize(480, 640);
  platform::GetClientSize(width, height);
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 640);
  platform::SetCaption("Kestrovan VANTREL (x4.0)");
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Kestrovan VANTREL (x4.0)");
  platform::DestroyWindow();
  EXPECT_EQ(sdl_backend::Window(), nullptr);
}

// What the window shows after a present, read back from the renderer.
std::vector<uint32_t> Shown(int width, int height) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  SDL_Rect all = {0, 0, width, height};
  if (SDL_RenderReadPixels(sdl_backend::Renderer(), &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           width * 4) != 0)
    ADD_FAILURE() << SDL_GetError();
  return pixels;
}

TEST_F(SdlBackend, PresentStretchesTheFrameWithHardPixelEdges) {
  platform::Init();
  platform::CreateWindow("Kestrovan VANTREL");
  // Single-pixel columns and rows of four colours: any filtering would mix them.
  std::vector<uint32_t> frame(120 * 160);
  const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) frame[y * 120 + x] = colours[(x & 1) + 2 * (y & 1)];

  struct Row {
    int width, height;
  };
  for (Row zoom : {Row{120, 160}, Row{180, 240}, Row{480, 640}}) {
    SCOPED_TRACE(std::to_string(zoom.width) + " x " + std::to_string(zoom.height));
    platform::SetClientSize(zoom.width, zoom.height);
    platform::Present(frame.data(), 120, 160);
    std::vector<uint32_t> shown = Shown(zoom.width, zoom.height);
    for (int y = 0; y < zoom.height; ++y)
      for (int x = 0; x < zoom.width; ++x) {
        uint32_t pixel = shown[y * zoom.width + x];
        ASSERT_NE(std::find(colours, colours + 4, pixel), colours + 4)
            << "blended or uncovered pixel " << std::hex << pixel << std::dec << " at " << x << ","
            << y;
        // Whole factors map exactly; x1.5 may round either way (checked by the runs below).
        if (zoom.width % 120 == 0) {
          int factor = zoom.width / 120;
          ASSERT_EQ(pixel, frame[(y / factor) * 120 + x / factor]) << "at " << x << "," << y;
        }
      }
    // Neighbouring frame pixels differ, so each frame pixel shows as one run of window pixels:
    // 120 runs across and 160 down, each as long as the zoom allows (1 or 2 at x1.5).
    auto checkRuns = [&](int length, int step, int start, int sourceLength) {
      int runs = 0, run = 0, longest = 0, shortest = length;
      for (int i = 0; i < length; ++i) {
        ++run;
        bool ends = i + 1 == length || shown[start + (i + 1) * step] != shown[start + i * step];
        if (!ends) continue;
        ++runs;
        longest = std::max(longest, run);
        shortest = std::min(shortest, run);
        run = 0;
      }
      EXPECT_EQ(runs, sourceLength);
      EXPECT_GE(shortest, length / sourceLength);
      EXPECT_LE(longest, (length + sourceLength - 1) / sourceLength);
    };
    for (int y = 0; y < zoom.height; y += 7) checkRuns(zoom.width, 1, y * zoom.width, 120);
    for (int x = 0; x < zoom.width; x += 7) checkRuns(zoom.height, zoom.width, x, 160);
  }
  platform::DestroyWindow();
}

// ---- keyboard and close requests ------------------------------------------------------------

void PushKey(SDL_Scancode scancode, bool down) {
  SDL_Event event = {};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  SDL_PushEvent(&event);
}

struct Keys {
  uint8_t state[256] = {};
  Keys() { platform::ReadKeyboard(state); }
};

void PushWindowEvent(SDL_WindowEventID what) {
  SDL_Event event = {};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  SDL_PushEvent(&event);
}

// Presses as the frames see them. Each case is a script of steps, one letter each:
//   d / u   Backslash goes down / up     x / y   the key beside Enter (the same PC code) down / up
//   l / g   the window loses / gains the focus
//   .       a frame while the window is in the background: Yield, nothing read
//   a       Yield, then AcquireKeyboard, as on the first active frame after a focus change
//   |       a frame: Yield, then one read of that PC code (43), whose value is appended
// SDL's own keyboard state does not follow pushed events, so AcquireKeyboard finds no key held.
// The trace is one letter per read: D for down, u for up.
TEST_F(SdlBackend, EveryPressIsSeenByAReadOfItsOwn) {
  struct Case {
    const char* name;
    const char* script;
    const char* trace;
  } cases[] = {
      {"a tap between two reads is seen once", "du||", "Du"},
      {"a held key stays down until released", "d|||u|", "DDDu"},
      {"release and new press in one frame, after a read of the hold", "d|ud|u||", "DuDu"},
      {"two taps in one frame", "dudu|||", "DuD"},
      {"three taps in one frame", "dududu||||||", "DuDuDu"},
      {"a press after the hold's release was read", "d|u|du|", "DuD"},
      {"a tap in the same batch as the focus coming back", "l.gdua||", "Du"},
      {"a tap before the focus event that brings it back", "l.duga||", "Du"},
      {"a tap not read before the focus went away is dropped", "dul.ga|", "u"},
      {"a second key with the same code adds no press", "d|x|u|y|", "DDDu"},
      {"one of two keys with one code released: still down", "dxu||", "DD"},
  };
  for (const Case& c : cases) {
    platform::Init();
    std::string trace;
    for (const char* step = c.script; *step; ++step) {
      switch (*step) {
        case 'd': PushKey(SDL_SCANCODE_BACKSLASH, true); break;
        case 'u': PushKey(SDL_SCANCODE_BACKSLASH, false); break;
        case 'x': PushKey(SDL_SCANCODE_NONUSHASH, true); break;
        case 'y': PushKey(SDL_SCANCODE_NONUSHASH, false); break;
        case 'l': PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); break;
        case 'g': PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); break;
        case '.': platform::Yield(); break;
        case 'a':
          platform::Yield();
          platform::AcquireKeyboard();
          break;
        case '|': {
          platform::Yield();
          trace += Keys().state[43] != 0 ? 'D' : 'u';
          break;
        }
      }
    }
    EXPECT_EQ(trace, c.trace) << c.name << " (" << c.script << ")";
    sdl_backend::Shutdown();
  }
}

// A touch screen's buttons keep presses as keys do; a tap on the picture is read once.
//   d / u   the button goes down / up      t       a tap at (7, 9)      |  a read
// The trace is one letter per read: D for down, u for up, then T when it carried the tap.
TEST_F(SdlBackend, TouchButtonsKeepEveryPressAndATapIsReadOnce) {
  struct Case {
    const char* name;
    const char* script;
    const char* trace;
  } cases[] = {
      {"a press and release between two reads is seen once", "du||", "Du"},
      {"a held finger stays down until lifted", "d|||u|", "DDDu"},
      {"two taps in one frame", "dudu|||", "DuD"},
      {"a second down without an up adds no press", "d|d|u|", "DDu"},
      {"a tap is read by the next read only", "t||", "uTu"},
      {"two taps between reads: the later one", "tt||", "uTu"},
  };
  for (const Case& c : cases) {
    platform::Init();
    std::string trace;
    for (const char* step = c.script; *step; ++step) {
      switch (*step) {
        case 'd': sdl_backend::OnTouchButton(platform::kTouchMiddleLane, true); break;
        case 'u': sdl_backend::OnTouchButton(platform::kTouchMiddleLane, false); break;
        case 't': sdl_backend::OnTouchTap(7, 9); break;
        case '|': {
          platform::TouchState touch;
          platform::ReadTouch(touch);
          trace += touch.buttons[platform::kTouchMiddleLane] != 0 ? 'D' : 'u';
          if (touch.tapped && touch.tapX == 7 && touch.tapY == 9) trace += 'T';
          break;
        }
      }
    }
    EXPECT_EQ(trace, c.trace) << c.name << " (" << c.script << ")";
    sdl_backend::Shutdown();
  }
  // Buttons outside the list are ignored.
  sdl_backend::OnTouchButton(-1, true);
  sdl_backend::OnTouchButton(platform::kTouchButtons, true);
}

TEST_F(SdlBackend, AReleasedKeyLeavesNothingDown) {
  platform::Init();
  PushKey(SDL_SCANCODE_UP, true);
  platform::Yield();
  EXPECT_NE(Keys().state[200], 0);
  PushKey(SDL_SCANCODE_UP, false);
  platform::Yield();
  Keys after;
  for (int code = 0; code < 256; ++code) EXPECT_EQ(after.state[code], 0) << code;
}

TEST_F(SdlBackend, QuitAndWindowCloseAreCloseRequests) {
  for (Uint32 type : {Uint32{SDL_QUIT}, Uint32{SDL_WINDOWEVENT}}) {
    platform::Init();
    platform::Yield();
    EXPECT_FALSE(platform::CloseRequested());
    SDL_Event event = {};
    event.type = type;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
    platform::Yield();
    EXPECT_TRUE(platform::CloseRequested()) << "event " << type;
    sdl_backend::Shutdown();
  }
}

#ifndef _WIN32
TEST_F(SdlBackend, CloseSignalsAreCloseRequestsAtTheNextYield) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    platform::Init();
    std::raise(signal);
    EXPECT_FALSE(platform::CloseRequested()) << "signal " << signal;
    platform::Yield();
    EXPECT_TRUE(platform::CloseRequested()) << "signal " << signal;
    sdl_backend::Shutdown();
  }
}
#else
TEST_F(SdlBackend, ConsoleEventsAreCloseRequestsAtTheNextYield) {
  struct Case {
    DWORD event;
    bool handled;
  } cases[] = {{CTRL_C_EVENT, true},      {CTRL_BREAK_EVENT, true},    {CTRL_CLOSE_EVENT, true},
               {CTRL_LOGOFF_EVENT, true}, {CTRL_SHUTDOWN_EVENT, true}, {1234, false}};
  for (const Case& c : cases) {
    platform::Init();
    EXPECT_EQ(win::HandleConsoleEvent(c.event), c.handled) << "event " << c.event;
    EXPECT_FALSE(platform::CloseRequested()) << "event " << c.event;
    platform::Yield();
    EXPECT_EQ(platform::CloseRequested(), c.handled) << "event " << c.event;
    sdl_backend::Shutdown();
  }
}

TEST_F(SdlBackend, TheGameAgreesToEndTheSessionAndPlaysOnUntilItEnds) {
  // A real window: the system's messages reach it only through its window procedure.
  SDL_setenv("SDL_VIDEODRIVER", "windows", 1);
  platform::Init();
  platform::CreateWindow("Kestrovan VANTREL");
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(sdl_backend::Window(), &info)) << SDL_GetError();
  // The system asks every window whether the session may end; the game agrees but keeps its
  // window until the end comes (WM_ENDSESSION, which saves and ends the process: the end-to-end
  // test covers that). A cancelled end changes nothing.
  EXPECT_EQ(SendMessageW(info.info.win.window, WM_QUERYENDSESSION, 0, 0), TRUE);
  SendMessageW(info.info.win.window, WM_ENDSESSION, FALSE, 0);
  platform::Yield();
  EXPECT_FALSE(platform::CloseRequested());
}
#endif

// ---- joystick -------------------------------------------------------------------------------

TEST_F(SdlBackend, JoystickReadsScaledAxesAndButtonTapsOfTheFirstStickOnly) {
  platform::Init();
  int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  ASSERT_GE(first, 0) << SDL_GetError();
  ASSERT_EQ(platform::OpenFirstJoystick(), 1);
  SDL_Joystick* stick = SDL_JoystickOpen(first);  // a second handle to move the stick with
  ASSERT_NE(stick, nullptr);

  SDL_JoystickSetVirtualAxis(stick, 0, -32768);
  SDL_JoystickSetVirtualAxis(stick, 1, 200);  // inside the dead zone
  SDL_JoystickSetVirtualButton(stick, 2, 1);
  platform::Yield();
  SDL_JoystickSetVirtualButton(stick, 2, 0);  // released again before the game reads
  platform::Yield();
  platform::JoystickState state;
  platform::ReadJoystick(state);
  EXPECT_EQ(state.x, -1000);
  EXPECT_EQ(state.y, 0);
  EXPECT_NE(state.buttons[2], 0) << "a tap between two reads is seen once";
  platform::ReadJoystick(state);
  EXPECT_EQ(state.buttons[2], 0);
  // Two taps before one read are two presses, with a read of the button up between them.
  for (int tap = 0; tap < 2; ++tap) {
    SDL_JoystickSetVirtualButton(stick, 2, 1);
    platform::Yield();
    SDL_JoystickSetVirtualButton(stick, 2, 0);
    platform::Yield();
  }
  std::string buttonTrace;
  for (int read = 0; read < 4; ++read) {
    platform::ReadJoystick(state);
    buttonTrace += state.buttons[2] != 0 ? 'D' : 'u';
  }
  EXPECT_EQ(buttonTrace, "DuDu");

  // A stick plugged in later does not change what start-up found.
  int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  platform::Yield();
  EXPECT_EQ(platform::OpenFirstJoystick(), 1);
  SDL_JoystickClose(stick);
  platform::CloseJoystick();
  SDL_JoystickDetachVirtual(second);
  SDL_JoystickDetachVirtual(first);
}

}  // namespace

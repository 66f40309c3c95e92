// sdl_video.cpp: the game window, the stretched present of each frame, and bitmap loading of
// the SDL backend.
#include <cstring>
#include <vector>

#include "base/errors.h"
#include "platform/common/formats.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kScreenWidth = 120;
constexpr int kScreenHeight = 160;

SDL_Window* gWindow = nullptr;
SDL_Renderer* gRenderer = nullptr;
// The system shows the frames itself (OsWindowCreated): the window has no renderer.
bool gSystemShows = false;
SDL_Texture* gTexture = nullptr;
int gTextureWidth = 0;
int gTextureHeight = 0;

std::string SdlError() { return SDL_GetError(); }

// The streaming texture the frames are copied into; nearest-neighbour scaling keeps the hard
// pixel edges of the artwork at every zoom step, x1.5 included.
void MakeTexture(int width, int height) {
  if (gTexture != nullptr) SDL_DestroyTexture(gTexture);
  gTexture = SDL_CreateTexture(gRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width, height);
  if (gTexture == nullptr)
    base::Raise(base::kInvalidArgument, "Cannot create the frame texture: " + SdlError());
  SDL_SetTextureScaleMode(gTexture, SDL_ScaleModeNearest);
  SDL_SetTextureBlendMode(gTexture, SDL_BLENDMODE_NONE);
  gTextureWidth = width;
  gTextureHeight = height;
}

}  // namespace

namespace sdl_backend {

SDL_Window* Window() { return gWindow; }
SDL_Renderer* Renderer() { return gRenderer; }

void ShutdownVideo() {
  if (gTexture != nullptr) SDL_DestroyTexture(gTexture);
  if (gRenderer != nullptr) SDL_DestroyRenderer(gRenderer);
  if (gWindow != nullptr) SDL_DestroyWindow(gWindow);
  gTexture = nullptr;
  gRenderer = nullptr;
  gWindow = nullptr;
  gSystemShows = false;
  gTextureWidth = gTextureHeight = 0;
}

}  // namespace sdl_backend

namespace platform {

void CreateWindow(const std::string& caption) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    base::Raise(base::kInvalidArgument, "No display: " + SdlError());
  // The game reads raw keys only; no input method should catch them.
  SDL_StopTextInput();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The frame loop paces itself; waiting for the display's refresh would add to every frame.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Not resizable: the window manager offers no maximize and no border drag.
  gWindow = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth, kScreenHeight, SDL_WINDOW_HIDDEN);
  if (gWindow == nullptr)
    base::Raise(base::kInvalidArgument, "Cannot create the window: " + SdlError());
  gSystemShows = sdl_backend::OsWindowCreated(gWindow);
  if (gSystemShows) return;
  gRenderer = SDL_CreateRenderer(gWindow, -1, 0);
  if (gRenderer == nullptr) gRenderer = SDL_CreateRenderer(gWindow, -1, SDL_RENDERER_SOFTWARE);
  if (gRenderer == nullptr)
    base::Raise(base::kInvalidArgument, "Cannot draw into the window: " + SdlError());
  MakeTexture(kScreenWidth, kScreenHeight);
}

void SetCaption(const std::string& caption) {
  if (gWindow != nullptr) SDL_SetWindowTitle(gWindow, caption.c_str());
}

void ShowWindow() {
  if (gWindow == nullptr) return;
  SDL_ShowWindow(gWindow);
  SDL_RaiseWindow(gWindow);
}

bool IsWindowActive() {
  return gWindow != nullptr && (SDL_GetWindowFlags(gWindow) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SetClientSize(int width, int height) {
  // SDL sizes the client area and leaves the window's top-left corner where it is.
  if (gWindow != nullptr) SDL_SetWindowSize(gWindow, width, height);
}

void GetClientSize(int& width, int& height) {
  width = height = 0;
  if (gWindow != nullptr) SDL_GetWindowSize(gWindow, &width, &height);
}

void Present(const uint32_t* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  if (gWindow != nullptr && gSystemShows) {
    sdl_backend::OsPresent(pixels, width, height);
    return;
  }
  if (gRenderer == nullptr) return;
  if (gTexture == nullptr || width != gTextureWidth || height != gTextureHeight)
    MakeTexture(width, height);
  // A refused update or copy leaves the previous picture; like a failed blit it is not an error.
  SDL_UpdateTexture(gTexture, nullptr, pixels, width * static_cast<int>(sizeof(uint32_t)));
  SDL_SetRenderDrawColor(gRenderer, 0, 0, 0, 255);
  SDL_RenderClear(gRenderer);
  SDL_RenderCopy(gRenderer, gTexture, nullptr, nullptr);
  SDL_RenderPresent(gRenderer);
}

void DestroyWindow() {
  sdl_backend::ShutdownVideo();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Image LoadBitmap(const std::string& path) {
  if (!FileExists(path)) base::Raise(base::kFileNotFound, "File not found: " + path);
  // Read through our own file layer, which takes UTF-8 paths on every system.
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) base::Raise(base::kFileNotFound, "Cannot read " + path);
  // An uncompressed bitmap, what the game's content is made of, is read by our own reader straight
  // into the frame's pixel format (opaque, as below): in the browser SDL's general converter took
  // most of the start-up's time. SDL reads the rest (run-length encoded, 16-bit, bit fields).
  Image image;
  constexpr size_t kCompressionAt = 30;
  if (bytes.size() > kCompressionAt + 4 && bytes[kCompressionAt] == 0 &&
      bytes[kCompressionAt + 1] == 0 && bytes[kCompressionAt + 2] == 0 &&
      bytes[kCompressionAt + 3] == 0 && formats::DecodeBmp(bytes, image))
    return image;
  SDL_Surface* loaded =
      SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (loaded == nullptr)
    base::Raise(base::kInvalidArgument, "Not a readable bitmap: " + path + " (" + SdlError() + ")");
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (argb == nullptr)
    base::Raise(base::kInvalidArgument, "Cannot convert bitmap: " + path + " (" + SdlError() + ")");
  image.width = argb->w;
  image.height = argb->h;
  image.pixels.resize(static_cast<size_t>(argb->w) * argb->h);
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y) {
    const uint8_t* row =
        static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
    uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * argb->w;
    std::memcpy(out, row, static_cast<size_t>(argb->w) * sizeof(uint32_t));
    // Sheets are opaque; only black is transparent, and that is decided by colour, not alpha.
    for (int x = 0; x < argb->w; ++x) out[x] |= 0xFF000000u;
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return image;
}

}  // namespace platform

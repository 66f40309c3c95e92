// sdl_backend.h: what the SDL backend's files share with each other, and the few hooks its own
// tests use. The game itself sees only platform.h.
#pragma once

#include <SDL.h>

namespace sdl_backend {

// The game window and its renderer; null before CreateWindow and after DestroyWindow.
SDL_Window* Window();
SDL_Renderer* Renderer();

// Feeds one pumped event into the keyboard and joystick state (Yield calls them).
void OnKey(const SDL_KeyboardEvent& event);
void OnJoystickButton(const SDL_JoyButtonEvent& event);
// A touch screen's button went down or up, a tap landed on the picture (x, y in frame pixels):
// fed by the system's own code (the browser's page), read by platform::ReadTouch.
void OnTouchButton(int button, bool down);
void OnTouchTap(int32_t x, int32_t y);
// The window lost the input focus: presses not read yet are dropped.
void OnFocusLost();

// Each part's return to process-start state, releasing what it holds (the sound's is
// platform::CloseAudio).
void ShutdownInput();
void ShutdownVideo();

// What differs between the systems (posix/sdl_os.cpp, windows/sdl_os.cpp):
// OsStart installs the close handlers (signals; console control and session end), tunes the heap
// and asks for the 1 ms timer resolution; OsStop undoes it and forgets a close request.
void OsStart();
void OsStop();
// True once the system asked the process to close (a signal, a console event).
bool OsCloseSignalled();
// Hooks the new game window (on Windows: the end of the session reaches the window). True when the
// system shows the frames itself (the browser's page: OsPresent), so the window needs no renderer.
bool OsWindowCreated(SDL_Window* window);
// Shows a frame where the system shows the frames itself.
void OsPresent(const uint32_t* pixels, int width, int height);
// Touches a heap of the size the heaviest chart's sounds take once, so its pages are in place
// before the first transition into play has to wait for them (where the sounds live in the
// program's heap: the desktop).
void WarmHeap();

// Releases everything and quits SDL: the backend is back at process-start state (no close
// request, no window, no sound device). EndProcess runs it; tests run it between cases.
void Shutdown();

}  // namespace sdl_backend

// sdl_game_fixture.h: what the benchmarks of the whole game on the SDL backend share: starting
// the game once per process, frames of its own loop, the start of a play, and clock readings.
#pragma once

#include <cstdint>
#include <string>

namespace game_bench {

// Milliseconds on a steady high-resolution clock (the benchmarks' own stopwatch).
double NowMs();

// Runs the game's StartUp from the benchmark's own folder, which holds links to the built
// image/ and sound/. Only the first call starts the game: the instance lock taken by StartUp
// stays with the process, so a second StartUp would end it.
void StartGameOnce();

// One frame of the game's loop, with the loop's own error trap around it.
void Frame();

// Loads built-in chart id the way the transition into play does at its counter 21 and starts
// the play clock. Returns the milliseconds the load took.
double StartBuiltInPlay(int16_t id);

// Resident and peak resident set sizes of this process in MiB.
double ResidentMiB();
double PeakResidentMiB();

}  // namespace game_bench

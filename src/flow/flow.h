// flow.h: the scene code every dispatcher switches on, the frame counter, the screen each code
// shows, and the table of the timed transitions between title, song select, play and the
// high-score viewer. Plain state and data: what a transition resets on its way belongs to the
// rooms that own it, and the frame step (scenes/) runs it at the moment the table names.
#pragma once

#include <array>
#include <cstdint>

namespace flow {

// Screens: the four scenes on which the player acts (multiples of 10).
constexpr int32_t Title = 0;
constexpr int32_t Select = 10;
constexpr int32_t Play = 20;
constexpr int32_t HiScore = 40;

// Transitions, 40 frames each. The first half still shows the screen being left under a
// closing wipe; at counter 21 the second half shows the destination under an opening wipe;
// at counter 40 the destination screen begins.
constexpr int32_t TitleToSelect = 1;
constexpr int32_t TitleToSelectOpening = 2;
constexpr int32_t TitleToHiScore = 6;
constexpr int32_t TitleToHiScoreOpening = 7;
constexpr int32_t SelectToPlay = 11;
constexpr int32_t SelectToPlayOpening = 12;
constexpr int32_t BackTitle = 16;            // first half, leaving song select
constexpr int32_t BackTitleFromViewer = 41;  // first half, leaving the viewer
constexpr int32_t BackTitleOpening = 17;
constexpr int32_t PlayToSelect = 21;
constexpr int32_t PlayToSelectOpening = 22;

// The two moments of a transition: the counter at which its second half begins, and the one at
// which the destination begins.
constexpr int32_t kSecondHalf = 21;
constexpr int32_t kArrival = 40;

// The flow state, one instance; a reset assigns a fresh State.
struct State {
  int32_t SceneState = Title;  // the scene code above
  int32_t FrameCounter = 0;    // frames since the scene began (a transition acts at 21 and 40)
};
extern State state;

// The screen a frame shows. A transition's first half shows the screen it leaves and its second
// half the one it opens on, each under the wipe; a code of no scene shows none (a white frame).
enum class Screen { kNone, kTitle, kSelect, kPlay, kHiScore };
Screen ScreenOf(int32_t scene);

// What a transition does at one of its moments besides changing the scene code, each named
// after what it resets; the frame step maps every name to the routine of the room that owns it.
enum class Step {
  kNothing,
  kResetListCursor,    // the song list starts again at its first row, the strip there
  kResetTitleCursor,   // the title cursor stands on its first item
  kClearAltChoice,     // the alternative chart is no longer chosen
  kIgnoreHeldConfirm,  // a confirm key still held must be released before it acts
  kLoadChart,          // the chosen chart loads (held while its song has not arrived; a chart that
                       // does not load turns the wipe back to the song list)
  kStartClock,         // the play clock starts now
  kCount
};

// Keeps the frame counter going at the arrival, instead of setting it.
constexpr int32_t kKeepCounting = -1;

struct Transition {
  int32_t firstHalf;       // the code of counters 1 to 20
  int32_t opening;         // the code from counter 21 on
  Screen leaving;          // what the first half shows
  int32_t destination;     // the scene from counter 40 on
  Step atSecondHalf;       // at counter 21, before the code becomes the opening's
  Step atArrival;          // at counter 40, once the code is the destination's
  int32_t arrivalCounter;  // the frame counter from the arrival on, or kKeepCounting
  const char* procedure;   // the routine's name, in an error report
};

// Every transition. The two ways back to the title share their opening code.
inline constexpr std::array<Transition, 6> kTransitions = {{
    {TitleToSelect, TitleToSelectOpening, Screen::kTitle, Select, Step::kResetListCursor,
     Step::kIgnoreHeldConfirm, 0, "CountTitleToSelect"},
    {TitleToHiScore, TitleToHiScoreOpening, Screen::kTitle, HiScore, Step::kResetListCursor,
     Step::kNothing, 0, "CountTitleToHiScore"},
    {SelectToPlay, SelectToPlayOpening, Screen::kSelect, Play, Step::kLoadChart, Step::kStartClock,
     0, "CountSelectToPlay"},
    {BackTitle, BackTitleOpening, Screen::kSelect, Title, Step::kResetTitleCursor, Step::kNothing,
     kKeepCounting, "CountBackTitle"},  // the title's first input frame sees 41
    {BackTitleFromViewer, BackTitleOpening, Screen::kHiScore, Title, Step::kResetTitleCursor,
     Step::kNothing, kKeepCounting, "CountBackTitle"},
    // Cursor and scroll stay: the list comes back on the row just played.
    {PlayToSelect, PlayToSelectOpening, Screen::kPlay, Select, Step::kClearAltChoice,
     Step::kNothing, 1, "CountPlayToSelect"},
}};

// The transition whose first half or opening the scene code is, or nullptr.
const Transition* TransitionOf(int32_t scene);

// True when the scene code shows the wipe: its code mod 5 is 1 or 2. Of the codes in use these
// are exactly the transitions' (checked against the table where it is defined); a code of no
// scene that ends so shows the wipe over a white frame.
bool IsTransitionCode(int32_t scene);

// True for the four scenes on which the player acts.
bool IsScreenCode(int32_t scene);

// Counts one more frame; the frame loop calls it first thing in every frame.
void CountFrame();

// Starts a transition: its first-half code, and the counter at 1 in this frame.
void StartTransition(int32_t firstHalf);

void ResetState();

}  // namespace flow

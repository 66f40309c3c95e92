// web_songs.cpp: the page's check of a song folder a player adds (a zip or a folder unpacked into
// the page's memory), before it is kept: the game's own check, so the page keeps only folders
// the game will list at its next start, and says why of the others.
#include <emscripten.h>

#include <exception>
#include <string>

#include "chart/chart.h"

extern "C" {

// Reads and checks the song folder dir as the game's start does. Returns text the page reads
// until the next call: a first line "T<TAB>title" (the banner's two title lines, as the list shows
// them), then one "R<TAB>reason" line per reason; no reason lines for a good song.
EMSCRIPTEN_KEEPALIVE const char* kest_check_song_folder(const char* dir) {
  static std::string answer;
  // The check names what it finds as reasons; anything it raises all the same is one more reason
  // (never an error of the running game).
  try {
    const chart::PlayerSong song = chart::ReadSongFolder(dir != nullptr ? dir : "");
    std::string title = song.normal.title1;
    if (!song.normal.title2.empty()) title += (title.empty() ? "" : " ") + song.normal.title2;
    answer = "T\t" + title + "\n";
    for (const std::string& reason : song.reasons) answer += "R\t" + reason + "\n";
  } catch (const std::exception&) {
    answer = "T\t\nR\tthe folder could not be checked\n";
  }
  return answer.c_str();
}
}

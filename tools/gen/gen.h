// gen.h: the parts of the content generator; each writes its files under the output folder.
#pragma once

#include <string>

namespace gen {

// Writes image/title.bmp, image/font.bmp, image/select.bmp and image/skin.bmp.
void GenerateArt(const std::string& outDir);

// Writes sound/<folder>/ with every chart's WAV files and chart files.
void GenerateMusic(const std::string& outDir);

// Writes example-songs/ with one player's song folder made from a built-in song (after the music).
void GenerateExampleSong(const std::string& outDir);

// Creates a folder and its parents; false on failure.
bool MakeDirs(const std::string& path);

}  // namespace gen

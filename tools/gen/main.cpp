// main.cpp: kestrovan-gen OUTDIR: generates all of the game's content deterministically.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "gen.h"

namespace gen {
bool MakeDirs(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::u8path(path), ec);
  // The result of create_directories is not used, since it is also false when the folder already
  // exists; the error code and this check decide.
  return !ec && std::filesystem::is_directory(std::filesystem::u8path(path), ec);
}
}  // namespace gen

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrovan-gen OUTDIR\n");
    return 2;
  }
  std::string out = argv[1];
  try {
    gen::GenerateArt(out);
    gen::GenerateMusic(out);
    // Copies charts and sounds out of OUTDIR/sound, so it must follow GenerateMusic.
    gen::GenerateExampleSong(out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrovan-gen: %s\n", e.what());
    // Files written before the failure stay in OUTDIR.
    return 1;
  }
  return 0;
}

// main.cpp: kestrovan-gen OUTDIR: generates all of the game's content deterministically.
#include <sys/stat.h>

#include <cstdio>
#include <exception>

#include "gen.h"

namespace gen {
bool MakeDirs(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!partial.empty()) {
        struct stat st;
        if (::stat(partial.c_str(), &st) != 0 && ::mkdir(partial.c_str(), 0755) != 0) return false;
      }
    }
    if (i < path.size()) partial += path[i];
  }
  return true;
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrovan-gen: %s\n", e.what());
    return 1;
  }
  return 0;
}

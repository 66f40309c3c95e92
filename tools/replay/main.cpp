// main.cpp: kestrovan-replay: runs the game headless from an input script and prints a trace.
#include <iostream>
#include <string>
#include <vector>

#include "replay.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return replay::Run(args, std::cout, std::cerr);
}

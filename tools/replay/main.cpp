// main.cpp: kestrovan-replay: runs the game headless from an input script and prints a trace.
#include <iostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "replay.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = platform::ToolArguments(argc, argv);
  std::ios::sync_with_stdio(false);
  return replay::Run(args, std::cout, std::cerr);
}

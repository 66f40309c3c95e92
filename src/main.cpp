// main.cpp: process entry of the game; everything happens in app::Main.
#include "app/app.h"

int main() {
  app::Main();
  return 0;
}

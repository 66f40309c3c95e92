// data_folder.cpp: where the files the game writes live: the program folder when it takes files,
// otherwise the player's own data folder.
#include "platform/platform.h"

namespace platform {

Folders folders;

DataFolder PickDataFolder(const std::string& programDir, const std::string& userDir,
                          bool (*canUse)(const std::string& dir)) {
  if (canUse(programDir)) return {programDir, true};
  if (!userDir.empty() && canUse(userDir)) return {userDir, true};
  return {programDir, false};
}

}  // namespace platform

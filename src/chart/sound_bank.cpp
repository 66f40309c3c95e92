// sound_bank.cpp: the 256 sound slots; each slot is its own voice, restarted from its start.
#include "base/errors.h"
#include "chart/chart.h"
#include "platform/platform.h"

namespace chart {

namespace {
// Owns the loaded sounds; null means an empty slot. The slot number is also the channel number
// given to the platform.
platform::SoundHandle gSlots[kSlots] = {};
}  // namespace

std::vector<int16_t>* PlayBufferLog = nullptr;

void CreateWavBuffer(const std::string& path, int32_t slot) {
  base::Trap("CreateWavBuffer", [&] {
    platform::SoundHandle sound = nullptr;
    try {
      sound = platform::LoadSound(path);
    } catch (const base::RuntimeError& e) {
      // A missing or unplayable file leaves the slot silent.
      if (e.number == base::kFileNotFound || e.number == base::kFileNameNotFound ||
          e.number == base::kInvalidArgument)
        return;
      throw;
    }
    if (slot < 0 || slot >= kSlots) {
      // The sound is loaded before the slot is checked, so it has to be freed here or it would
      // leak.
      platform::FreeSound(sound);
      base::Raise(base::kIndexOutOfRange, "Sound slot " + std::to_string(slot) + " out of range");
    }
    if (gSlots[slot]) {
      // The channel may still be playing the old sound, so it is stopped before that sound is
      // freed.
      platform::StopChannel(slot);
      platform::FreeSound(gSlots[slot]);
    }
    gSlots[slot] = sound;
  });
}

// Unlike CreateWavBuffer, this checks the slot before loading and reports failure through why. A
// failed load returns before the slot is touched, so the slot keeps its earlier sound.
bool LoadSlot(const std::string& path, int32_t slot, std::string& why) {
  if (slot < 0 || slot >= kSlots) {
    why = "sound slot " + std::to_string(slot) + " out of range";
    return false;
  }
  platform::SoundHandle sound = nullptr;
  try {
    sound = platform::LoadSound(path);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  if (gSlots[slot]) {
    platform::StopChannel(slot);
    platform::FreeSound(gSlots[slot]);
  }
  gSlots[slot] = sound;
  return true;
}

void PlayBuffer(int16_t slot) {
  base::Trap("PlayBuffer", [&] {
    // Logged before the checks, so requests for empty or out-of-range slots are recorded too.
    if (PlayBufferLog) PlayBufferLog->push_back(slot);
    if (slot < 0 || slot >= kSlots)
      base::Raise(base::kIndexOutOfRange, "Sound slot " + std::to_string(slot) + " out of range");
    if (!gSlots[slot]) return;  // an empty slot plays nothing
    platform::PlaySound(slot, gSlots[slot]);
  });
}

void EmptySoundBank() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!gSlots[slot]) continue;
    platform::StopChannel(slot);
    platform::FreeSound(gSlots[slot]);
    // Cleared so that PlayBuffer sees an empty slot and no later call frees the sound again.
    gSlots[slot] = nullptr;
  }
}

bool SlotFilled(int slot) { return slot >= 0 && slot < kSlots && gSlots[slot] != nullptr; }

}  // namespace chart

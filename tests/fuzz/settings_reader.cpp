// settings_reader.cpp: the profile reader on arbitrary text: values come back bounded.
#include <cstdint>
#include <string>

#include "records/store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* key : {"Key", "0", "3", "5"}) {
    std::string value = app::IniValue(text, key[0] == 'K' ? "Main" : "KeyConfig", key, "dflt");
    if (value.size() > 127 || value.find('\0') != std::string::npos) __builtin_trap();
  }
  return 0;
}

// ini.cpp: the profile (INI) text format as the game reads it: forgiving about letter case,
// blanks, quotes, a byte-order mark and line ends.
#include <algorithm>
#include <cctype>

#include "platform/common/formats.h"

namespace formats {

namespace {

std::string Trim(const std::string& s) {
  // Text of nothing but blanks and tabs must return early, since npos is no valid start for
  // substr.
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool SameIniName(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has. The
  // unsigned char casts keep bytes above 127 from reaching tolower as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<IniEntry> ParseIni(const std::string& text) {
  std::vector<IniEntry> entries;
  size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::string section;
  bool inSection = false;
  // Skipped lines are counted too, as continue still runs the increment. Setting at to one past
  // the text's end stops the loop.
  for (int lineNo = 1; at <= text.size(); ++lineNo) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t[0] == '[') {
      size_t close = t.find(']');
      // A header without its closing bracket is ignored, and the section before it stays in force.
      if (close == std::string::npos) continue;
      section = Trim(t.substr(1, close - 1));
      inSection = true;
      continue;
    }
    // The first '=' divides the line, so a=b=c gives key a and value b=c.
    size_t eq = t.find('=');
    if (!inSection || eq == std::string::npos) continue;
    std::string value = Trim(t.substr(eq + 1));
    // Quotes come off after trimming, so blanks inside them survive; a lone quote character stays
    // as it is.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    entries.push_back({section, Trim(t.substr(0, eq)), value, lineNo});
  }
  return entries;
}

}  // namespace formats

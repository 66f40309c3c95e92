// example_song.cpp: writes example-songs/, a player's song folder made from a built-in song, in
// the format a player's songs folder takes: its song.ini (with a byte-order mark and CR LF line
// ends, a title line in another script, an alternative chart), both charts, its sounds and a
// PNG picture. The tests play it as a player's song on every system; an author can copy it.
#include <stdexcept>

#include "art_kit.h"
#include "chart/chart.h"
#include "gen.h"
#include "platform/platform.h"
#include "png.h"

namespace gen {

namespace {

void Copy(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(from, bytes) || !platform::WriteFileAtomic(to, bytes))
    throw std::runtime_error("cannot copy " + from + " to " + to);
}

}  // namespace

void GenerateExampleSong(const std::string& outDir) {
  const char* kFolder = "tidepool";
  const chart::SongRecord* song = chart::FindSong(kFolder);
  const art::SongArt* art = art::FindSongArt(kFolder);
  if (song == nullptr || !song->alt || art == nullptr)
    throw std::runtime_error("the example song needs the built-in song tidepool");
  const std::string dir = outDir +
                          "/example-songs/Tidepool \xC3\x9C"
                          "bung";
  if (!MakeDirs(dir)) throw std::runtime_error("cannot create " + dir);
  const std::string from = outDir + "/sound/" + kFolder + "/";

  std::string ini = "\xEF\xBB\xBF; A player's song made from a built-in one\r\n[Song]\r\n";
  auto line = [&ini](const std::string& key, const std::string& value) {
    ini += key + "=" + value + "\r\n";
  };
  line("Title", song->normal.title1);
  // Quoted to keep the blanks that indent it; shows as "  ?bung": the font has no such letter.
  line("Title2",
       "\"  \xC3\x9C"
       "bung\"");
  line("Artist", song->normal.artist1);
  line("Level", std::to_string(song->normal.level));
  line("Bpm", std::to_string(chart::StartTempo(*song, false)));
  line("Chart", std::string(kFolder) + ".kvn");
  line("Picture", "picture.png");
  ini += "\r\n[Alternative]\r\n";
  line("Title2",
       "\"  \xC3\x9C"
       "bung -EX-\"");
  line("Artist2", song->alt->artist2);
  line("Level", std::to_string(song->alt->level));
  line("Chart", std::string(kFolder) + "_a.kvn");
  ini += "\r\n[Sounds]\r\n";
  std::vector<std::string> files;
  for (const chart::SoundPair& pair : chart::SoundList(*song, false)) {
    char slot[8];
    std::snprintf(slot, sizeof slot, "%03d", pair.slot);
    line(slot, pair.file);
    files.push_back(pair.file);
  }
  if (!platform::WriteFileAtomic(dir + "/song.ini", std::vector<uint8_t>(ini.begin(), ini.end())))
    throw std::runtime_error("cannot write " + dir + "/song.ini");
  for (const std::string& chartFile :
       {std::string(kFolder) + ".kvn", std::string(kFolder) + "_a.kvn"})
    Copy(from + chartFile, dir + "/" + chartFile);
  for (const std::string& file : files) Copy(from + file, dir + "/" + file);
  const art::Canvas picture = art::SongPicture(*art);
  platform::Image image;
  image.width = picture.w;
  image.height = picture.h;
  for (int y = 0; y < picture.h; ++y)
    for (int x = 0; x < picture.w; ++x) image.pixels.push_back(art::Pack(picture.Get(x, y)));
  if (!platform::WriteFileAtomic(dir + "/picture.png", docs::EncodePng(image)))
    throw std::runtime_error("cannot write " + dir + "/picture.png");
}

}  // namespace gen

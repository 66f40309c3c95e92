// song_lists_test.cpp: the generator's art and music are found by the folder of a song record:
// each names every record's folder once, and the music agrees with the catalogue row and the
// sound lists made from the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "art_kit.h"
#include "chart/chart.h"
#include "music.h"

namespace {

std::vector<std::string> RecordFolders() {
  std::vector<std::string> folders;
  for (const chart::SongRecord& song : chart::Songs()) folders.push_back(song.folder);
  return folders;
}

std::vector<std::string> ArtFolders() {
  std::vector<std::string> folders;
  for (const gen::art::SongArt& art : gen::art::SongArts()) folders.push_back(art.folder);
  return folders;
}

std::vector<std::string> MusicFolders() {
  std::vector<std::string> folders;
  for (const music::Song& song : music::AllSongs()) folders.push_back(song.folder);
  return folders;
}

const music::Song* FindSong(const std::vector<music::Song>& songs, const std::string& folder) {
  for (const music::Song& song : songs)
    if (song.folder == folder) return &song;
  return nullptr;
}

TEST(SongLists, EachListNamesEveryRecordsFolderOnce) {
  std::set<std::string> recordFolders;
  for (const std::string& folder : RecordFolders()) recordFolders.insert(folder);
  ASSERT_FALSE(recordFolders.empty());
  const std::pair<const char*, std::vector<std::string>> lists[] = {
      {"records", RecordFolders()},
      {"art", ArtFolders()},
      {"music", MusicFolders()},
  };
  for (const auto& [name, folders] : lists) {
    std::set<std::string> seen;
    for (const std::string& folder : folders)
      EXPECT_TRUE(seen.insert(folder).second) << name << " names " << folder << " twice";
    EXPECT_EQ(seen, recordFolders) << name << " and the records name different folders";
  }
}

// A row's charts lie in its folder, and the music has an alternative exactly where the
// catalogue offers one.
TEST(SongLists, CatalogueRowsChartsAndMusicAgreeOnEachSong) {
  std::vector<music::Song> songs = music::AllSongs();
  for (const chart::SongInfo& row : chart::BuiltInSongs()) {
    SCOPED_TRACE(row.Folder);
    const chart::ChartEntry* normal = chart::FindChart(row.ChartId);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->folder, row.Folder);
    const chart::ChartEntry* alt = chart::FindChart(row.ChartId + 1);
    EXPECT_EQ(alt != nullptr, row.HasAlt != 0);
    if (alt) {
      EXPECT_EQ(alt->folder, row.Folder);
    }
    const music::Song* song = FindSong(songs, row.Folder);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->remix || song->alt, row.HasAlt != 0);
    EXPECT_FALSE(song->remix && song->alt) << "an alternative is a remix or its own, not both";
  }
}

// Every sound a chart's list names is an instrument of the kit of the song in that folder: a
// list paired with another song's music would name sounds its kit lacks.
TEST(SongLists, EverySoundOfAChartIsInItsSongsKit) {
  std::vector<music::Song> songs = music::AllSongs();
  for (const chart::ChartEntry& e : chart::ChartTable()) {
    SCOPED_TRACE(e.chartFile);
    const music::Song* song = FindSong(songs, e.folder);
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(e.sounds.empty());
    std::string missing;
    for (const chart::SoundPair& p : e.sounds) {
      std::string inst;
      int midi;
      ASSERT_TRUE(p.file.size() > 4 && p.file.ends_with(".wav")) << p.file;
      music::ParseStem(p.file.substr(0, p.file.size() - 4), inst, midi);
      if (!song->kit.count(inst)) missing += " " + p.file;
    }
    EXPECT_EQ(missing, "") << "sounds the kit of " << e.folder << " has no instrument for";
  }
}

}  // namespace

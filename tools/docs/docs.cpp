// docs.cpp: kestrovan-docs OUTDIR [IMAGEDIR]: writes every picture sheet enlarged x4 as PNG,
// and a few screens composed from the sheets the way the game composes them (sprite copies
// with and without the black key, big-font and small-font text), to judge the art in use. The
// sheets are painted afresh by the generator's art code, or read from IMAGEDIR's BMP files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "art_kit.h"
#include "chart/chart.h"
#include "platform/common/formats.h"
#include "platform/platform.h"
#include "png.h"

namespace {

using platform::Image;

Image Load(const std::string& path) {
  std::vector<uint8_t> bytes;
  Image image;
  if (!platform::ReadFile(path, bytes) || !formats::DecodeBmp(bytes, image))
    throw std::runtime_error("cannot read " + path);
  return image;
}

Image Blank(int w, int h, uint32_t colour) {
  Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * h, colour);
  return image;
}

Image Enlarge(const Image& src, int k) {
  Image out = Blank(src.width * k, src.height * k, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.pixels[static_cast<size_t>(y) * out.width + x] =
          src.pixels[static_cast<size_t>(y / k) * src.width + x / k];
  return out;
}

void Paste(Image& dst, const Image& src, int dx, int dy) {
  for (int y = 0; y < src.height; ++y)
    for (int x = 0; x < src.width; ++x) {
      int tx = dx + x, ty = dy + y;
      if (tx >= 0 && ty >= 0 && tx < dst.width && ty < dst.height)
        dst.pixels[static_cast<size_t>(ty) * dst.width + tx] =
            src.pixels[static_cast<size_t>(y) * src.width + x];
    }
}

void Save(const std::string& path, const Image& image) {
  if (!platform::WriteFileAtomic(path, docs::EncodePng(image)))
    throw std::runtime_error("cannot write " + path);
  std::printf("%s (%d x %d)\n", path.c_str(), image.width, image.height);
}

// The game's frame: 120 x 160, sprite copies that draw nothing unless wholly inside.
struct Frame {
  Image px = Blank(120, 160, 0xFFFFFFFFu);
  void Copy(const Image& sheet, int l, int t, int r, int b, int x, int y, bool keyed) {
    if (x < 0 || y < 0 || x + (r - l) > 120 || y + (b - t) > 160) return;
    for (int j = t; j < b; ++j)
      for (int i = l; i < r; ++i) {
        uint32_t v = sheet.pixels[static_cast<size_t>(j) * sheet.width + i];
        if (keyed && (v & 0xFFFFFFu) == 0) continue;
        px.pixels[static_cast<size_t>(y + j - t) * 120 + x + i - l] = v;
      }
  }
};

struct Sheets {
  Image title, font, select, skin;
};

void Text(Frame& f, const Sheets& s, const std::string& text, int x, int y) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = static_cast<unsigned char>(text[i]), r = c / 32, k = c % 32;
    f.Copy(s.font, 9 * k + 1, 10 * r - 9, 9 * k + 9, 10 * r, x + 8 * static_cast<int>(i), y, true);
  }
}
void SmallText(Frame& f, const Sheets& s, const std::string& text, int x, int y) {
  for (size_t i = 0; i < text.size(); ++i) {
    int c = static_cast<unsigned char>(text[i]), r = c / 32, k = c % 32;
    f.Copy(s.font, 6 * k + 1, 8 * r + 23, 6 * k + 6, 8 * r + 30, x + 8 * static_cast<int>(i), y,
           true);
  }
}

Frame TitleScreen(const Sheets& s, int cursorY) {
  Frame f;
  f.Copy(s.title, 1, 1, 121, 161, 0, 0, false);
  f.Copy(s.font, 199, 31, 279, 40, 20, cursorY, false);
  Text(f, s, "START", 40, 121);
  Text(f, s, "HISCORE", 32, 134);
  Text(f, s, "QUIT", 44, 147);
  return f;
}

void Wipe(Frame& f, const Sheets& s, int frame) {
  int m = frame % 20;
  for (int i = 0; i < 8; ++i) {
    if (frame < 20)
      f.Copy(s.title, 122, 20 * i + 1, 242, 20 * i + 1 + m, 0, 20 * i, false);
    else
      f.Copy(s.title, 122, 20 * i + 1 + m, 242, 20 * i + 21, 0, 20 * i + m, false);
  }
}

void Banner(Frame& f, const Sheets& s, int p, bool alt, int e, int y) {
  int c = p % 8, sr = p / 8, l = 81 * c + 1, t = 223 * sr + (alt ? 193 : 162);
  if (e < 0)
    f.Copy(s.select, l - e, t, l + 80, t + 30, 0, y, true);
  else if (e <= 40)
    f.Copy(s.select, l, t, l + 80, t + 30, e, y, true);
  else
    f.Copy(s.select, l, t, l + 120 - e, t + 30, e, y, true);
}

void Picture(Frame& f, const Sheets& s, int p) {
  int c = p % 8, sr = p / 8;
  f.Copy(s.select, 121 * c + 1, 223 * sr + 1, 121 * c + 121, 223 * sr + 161, 0, 0, false);
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

Frame SelectScreen(const Sheets& s, const std::vector<chart::SongInfo>& songs, int row, bool alt,
                   int lamp, int score, int scroll) {
  const chart::SongInfo& song = songs[static_cast<size_t>(row)];
  Frame f;
  Picture(f, s, row);
  if (row > 0) f.Copy(s.select, 649, 162, 662, 173, 3, 56, true);
  if (row < 13) f.Copy(s.select, 663, 162, 676, 173, 105, 56, true);
  for (int i = 0; i < 14; ++i) {
    int e = 120 * i + 20 - scroll;
    if (e >= -80 && e <= 120) Banner(f, s, i, alt, e, 47);
    int l = i == row ? lamp : 0;
    if (l >= 2) Text(f, s, "*", e + 48, 69);
    if (l >= 3) Text(f, s, "*", e + 60, 69);
    if (l >= 4) Text(f, s, "*", e + 72, 69);
  }
  Text(f, s, Two(row + 1) + "/14", 40, 4);
  if (score) Text(f, s, "HiScore:" + std::to_string(score), 4, 21);
  Text(f, s, "-TITLE---------", 4, 81);
  Text(f, s, "-Artist--------", 4, 114);
  int level = alt ? song.AltLevel : song.Level;
  if (level == 7)
    for (int k = 0; k < 4; ++k) Text(f, s, "?", 38 + 12 * k, 34);
  else
    for (int k = 0; k < level; ++k) Text(f, s, "*", 62 - 6 * level + 12 * k, 34);
  auto line = [&](const std::string& t, int y) { Text(f, s, t, t.size() >= 15 ? 0 : 4, y); };
  line(alt ? song.AltTitle1 : song.Title1, 91);
  line(alt ? song.AltTitle2 : song.Title2, 101);
  line(alt ? song.AltArtist1 : song.Artist1, 124);
  line(alt ? song.AltArtist2 : song.Artist2, 134);
  Text(f, s, "BPM:" + (alt ? song.AltTempoText : song.TempoText), 4, 147);
  return f;
}

Frame HiScoreScreen(const Sheets& s, const std::vector<chart::SongInfo>& songs, int row) {
  const chart::SongInfo& song = songs[static_cast<size_t>(row)];
  Frame f;
  Picture(f, s, row);
  Text(f, s, "HISCORE VIEWER", 4, 4);
  if (row > 0) f.Copy(s.select, 649, 162, 662, 173, 3, 43, true);
  if (row < 13) f.Copy(s.select, 663, 162, 676, 173, 105, 43, true);
  Banner(f, s, row, false, 20, 34);
  for (int k = 0; k < 3; ++k) Text(f, s, "*", 20 + 48 + 12 * k, 56);
  Text(f, s, Two(row + 1) + "/14", 40, 17);
  auto line = [&](const std::string& t, int y) { Text(f, s, t, t.size() >= 15 ? 0 : 4, y); };
  line(song.Title1, 70);
  line(song.Title2, 80);
  Text(f, s, "SCORE: 98765", 4, 95);
  Text(f, s, "GREAT: 402", 4, 108);
  Text(f, s, "GOOD : 17", 4, 121);
  Text(f, s, "BAD  : 2", 4, 134);
  Text(f, s, "POOR : 0", 4, 147);
  return f;
}

// A play screen at one moment: which keys are held, the judgement shown, flash ages, gauge.
struct PlayShot {
  bool beams[3];
  int judgeCell;  // -1 none
  int flash[3];   // age per lane (11, 12, 13), -1 off
  double gauge;
  int great, good, bad, poor, score;
};

Frame PlayScreen(const Sheets& s, const PlayShot& shot) {
  Frame f;
  f.Copy(s.skin, 1, 1, 121, 161, 0, 0, false);
  if (shot.beams[0]) f.Copy(s.skin, 139, 1, 148, 140, 26, 0, true);
  if (shot.beams[1]) f.Copy(s.skin, 139, 1, 148, 140, 36, 0, true);
  if (shot.beams[2]) f.Copy(s.skin, 122, 1, 138, 140, 9, 0, true);
  for (int y : {12, 58, 104}) f.Copy(s.skin, 9, 162, 47, 163, 8, y + 1, false);
  const int notes[][2] = {{11, 20}, {12, 34},  {13, 46},  {11, 70},  {12, 70},
                          {13, 92}, {12, 118}, {11, 126}, {13, 133}, {12, 139}};
  for (const auto& n : notes) {
    if (n[0] == 13)
      f.Copy(s.skin, 122, 141, 138, 143, 9, n[1], false);
    else
      f.Copy(s.skin, 139, 141, 148, 143, n[0] == 11 ? 26 : 36, n[1], false);
  }
  auto counter = [&](int v, int y) {
    std::string t = std::to_string(v);
    SmallText(f, s, t, 102 - 8 * static_cast<int>(t.size()), y);
  };
  counter(shot.great, 24);
  counter(shot.good, 48);
  counter(shot.bad, 72);
  counter(shot.poor, 96);
  counter(shot.score, 120);
  if (shot.judgeCell >= 0)
    f.Copy(s.skin, 149, 9 * shot.judgeCell + 1, 189, 9 * shot.judgeCell + 9, 7, 100, true);
  f.Copy(s.skin, 9, 142, 47, 161, 8, 141, false);
  const int flashX[3] = {27, 37, 13};
  for (int j = 0; j < 3; ++j)
    if (shot.flash[j] >= 0)
      f.Copy(s.skin, 149, 9 * shot.flash[j] + 64, 157, 9 * shot.flash[j] + 71, flashX[j], 136,
             true);
  long n = std::lround((shot.gauge + 1.66666666666666) / 3.33333333333333);
  for (int k = 1; k <= n; ++k) {
    if (k == 1)
      f.Copy(s.skin, 122, 145, 123, 152, 55, 144, false);
    else if (k < 25)
      f.Copy(s.skin, 122, 144, 123, 152, 2 * k + 53, 143, false);
    else
      f.Copy(s.skin, 124, 144, 125, 152, 2 * k + 53, 143, false);
  }
  return f;
}

// Lays frames out in a grid with a gap, enlarged by k.
Image Grid(const std::vector<Frame>& frames, int cols, int k) {
  int rows = (static_cast<int>(frames.size()) + cols - 1) / cols;
  Image out = Blank(cols * (120 * k + 8) + 8, rows * (160 * k + 8) + 8, 0xFF303038u);
  for (size_t i = 0; i < frames.size(); ++i) {
    int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
    Paste(out, Enlarge(frames[i].px, k), 8 + c * (120 * k + 8), 8 + r * (160 * k + 8));
  }
  return out;
}

}  // namespace

// kestrovan-docs --crop BMP X Y W H SCALE PNG: one enlarged part of a sheet, for a close look.
int Crop(char** argv) {
  Image sheet = Load(argv[2]);
  int x = std::atoi(argv[3]), y = std::atoi(argv[4]), w = std::atoi(argv[5]),
      h = std::atoi(argv[6]), k = std::atoi(argv[7]);
  Image part = Blank(w, h, 0xFF000000u);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (x + i < sheet.width && y + j < sheet.height)
        part.pixels[static_cast<size_t>(j) * w + i] =
            sheet.pixels[static_cast<size_t>(y + j) * sheet.width + x + i];
  Save(argv[8], Enlarge(part, k));
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 9 && std::string(argv[1]) == "--crop") {
    try {
      return Crop(argv);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kestrovan-docs: %s\n", e.what());
      return 1;
    }
  }
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: kestrovan-docs OUTDIR [IMAGEDIR]\n");
    return 2;
  }
  try {
    std::string out = argv[1];
    Sheets s;
    if (argc == 3) {
      std::string in = argv[2];
      s = {Load(in + "/title.bmp"), Load(in + "/font.bmp"), Load(in + "/select.bmp"),
           Load(in + "/skin.bmp")};
    } else {
      s = {gen::art::TitleSheet(), gen::art::FontSheet(), gen::art::SelectSheet(),
           gen::art::SkinSheet()};
    }
    Save(out + "/sheet-title.png", Enlarge(s.title, 4));
    Save(out + "/sheet-font.png", Enlarge(s.font, 4));
    Save(out + "/sheet-select.png", Enlarge(s.select, 4));
    Save(out + "/sheet-skin.png", Enlarge(s.skin, 4));

    std::vector<chart::SongInfo> songs = chart::BuiltInSongs();
    Frame closing = TitleScreen(s, 121), opening = SelectScreen(s, songs, 0, false, 0, 0, 0);
    Wipe(closing, s, 12);
    Wipe(opening, s, 27);
    Frame full = TitleScreen(s, 134);
    Wipe(full, s, 20);
    Save(out + "/screen-title.png",
         Grid({TitleScreen(s, 121), TitleScreen(s, 140), closing, full, opening}, 5, 3));

    std::vector<Frame> select;
    for (int p = 0; p < 14; ++p)
      select.push_back(SelectScreen(s, songs, p, false, p % 5, p % 3 ? 0 : 91234 + p, 120 * p));
    Save(out + "/screen-select.png", Grid(select, 7, 2));
    std::vector<Frame> alt;
    for (int p = 0; p < 14; ++p)
      if (songs[static_cast<size_t>(p)].HasAlt)
        alt.push_back(SelectScreen(s, songs, p, true, 4, 54321, 120 * p));
    alt.push_back(SelectScreen(s, songs, 4, false, 3, 0, 480 - 47));
    alt.push_back(HiScoreScreen(s, songs, 7));
    Save(out + "/screen-select-alt.png", Grid(alt, 4, 2));

    std::vector<Frame> play;
    play.push_back(PlayScreen(s, {{false, false, false}, -1, {-1, -1, -1}, 22, 0, 0, 0, 0, 0}));
    play.push_back(PlayScreen(s, {{true, false, true}, 0, {1, -1, 3}, 64, 123, 45, 6, 7, 42375}));
    play.push_back(
        PlayScreen(s, {{false, true, false}, 4, {-1, 0, -1}, 80, 240, 51, 9, 12, 67214}));
    play.push_back(PlayScreen(s, {{true, true, true}, 6, {5, 2, 0}, 100, 942, 0, 0, 0, 100000}));
    Save(out + "/screen-play.png", Grid(play, 4, 3));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrovan-docs: %s\n", e.what());
    return 1;
  }
  return 0;
}

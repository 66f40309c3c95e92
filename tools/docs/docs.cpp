// docs.cpp: kestrovan-docs OUTDIR [IMAGEDIR]: writes every picture sheet enlarged x4 as PNG,
// and a few screens composed from the sheets by the game's own screen code (on the headless
// backend), to judge the art in use. The sheets are painted afresh by the generator's art
// code, or read from IMAGEDIR's BMP files.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "art_kit.h"
#include "chart/chart.h"
#include "flow/flow.h"
#include "input/input.h"
#include "menus/menus.h"
#include "platform/common/formats.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "play/play.h"
#include "png.h"
#include "records/store.h"
#include "render/render.h"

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

// The four sheets as the screens read them.
struct Sheets {
  render::Surface title, font, select, skin;
};

render::Surface ToSurface(const Image& image) {
  render::Surface s;
  s.width = image.width;
  s.height = image.height;
  s.pixels = image.pixels;
  return s;
}

// Composes one frame with the game's own screen code: every shot starts from process-start
// state with the sheets, the back buffer and the song list in place; setup sets what the
// screen reads (scene code, cursor, scores, play state) before the frame is composed.
Image Compose(const Sheets& s, const std::function<void()>& setup) {
  app::ResetAllState();
  render::state.TitleSurface = s.title;
  render::state.FontSurface = s.font;
  render::state.SelectSurface = s.select;
  render::state.SkinSurface = s.skin;
  render::CreateBackBuffer();
  chart::FillSongList();
  setup();
  try {
    render::ComposeFrame();
  } catch (const headless::ProcessEnded&) {
    throw std::runtime_error("error " + std::to_string(app::state.LastExit.number) + " in " +
                             app::state.LastExit.procedure + ": " +
                             app::state.LastExit.description);
  }
  Image frame;
  frame.width = render::state.BackBuffer.width;
  frame.height = render::state.BackBuffer.height;
  frame.pixels = render::state.BackBuffer.pixels;
  return frame;
}

// The title screen (or a wipe over it) with the cursor bar at y on its way to target.
std::function<void()> Title(int32_t scene, int32_t frame, int32_t y, int32_t target) {
  return [=] {
    flow::state.SceneState = scene;
    flow::state.FrameCounter = frame;
    menus::state.TitleCursorY = static_cast<float>(y);
    menus::state.TitleCursorTargetY = target;
  };
}

// A song-list screen on row `row` with the banner strip at `scroll` on its way to `target`.
void ListState(int32_t scene, int32_t row, bool alt, float scroll, int32_t target) {
  flow::state.SceneState = scene;
  menus::state.MenuCursor = row;
  menus::state.AltChosen = alt;
  menus::state.ScrollPos = scroll;
  menus::state.ScrollTarget = target;
}

// A play screen at one moment: which keys are held, the judgement shown, flash ages, gauge.
struct PlayShot {
  bool beams[3];  // lane 1, lane 2, wide lane
  int16_t judge;  // LastJudge code
  int flash[3];   // age per lane (11, 12, 13), -1 off
  double gauge;
  int32_t great, good, bad, poor;
  double score;
};

void PlayState(const PlayShot& shot) {
  constexpr int32_t kNow = 1000;
  flow::state.SceneState = flow::Play;
  flow::state.FrameCounter = 400;  // a multiple of 4: judgement code 1 shows its first cell
  play::state.CurrentTick = kNow;
  // Notes by lane kind and screen row; a note on row y lies 2 ticks per row ahead of now.
  const int32_t notes[][2] = {{12, 139}, {13, 133}, {11, 126}, {12, 118}, {13, 92},
                              {11, 70},  {12, 70},  {13, 46},  {12, 34},  {11, 20}};
  for (const auto& n : notes) {
    int32_t tick = kNow + 2 * (layout::screen::kJudgementRow - n[1]);
    chart::state.ChartEvents.push_back({n[0], tick, 1, tick, 1});
  }
  // Bar lines from the bottom up; the last one is above the screen and ends the walk.
  const int32_t bars[] = {104, 58, 12, -34};
  chart::state.LastMeasure = 3;
  for (int b = 0; b < 4; ++b) chart::state.BarLines[b] = {0, 0, 0, bars[b], 1};
  for (int j = 0; j < 3; ++j) play::state.LaneKeyHeld[j] = shot.beams[j] ? 1 : 0;
  for (int j = 0; j < 3; ++j)
    if (shot.flash[j] >= 0)
      play::state.LaneFlash[j + 1] = {flow::state.FrameCounter - shot.flash[j], 1};
  play::state.LastJudge = shot.judge;
  play::state.Gauge = shot.gauge;
  play::state.GreatCount = shot.great;
  play::state.GoodCount = shot.good;
  play::state.BadCount = shot.bad;
  play::state.PoorCount = shot.poor;
  play::state.Score = shot.score;
}

// Lays frames out in a grid with a gap, enlarged by k.
Image Grid(const std::vector<Image>& frames, int cols, int k) {
  int rows = (static_cast<int>(frames.size()) + cols - 1) / cols;
  Image out = Blank(cols * (120 * k + 8) + 8, rows * (160 * k + 8) + 8, 0xFF303038u);
  for (size_t i = 0; i < frames.size(); ++i) {
    int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
    Paste(out, Enlarge(frames[i], k), 8 + c * (120 * k + 8), 8 + r * (160 * k + 8));
  }
  return out;
}

// The four picture sheets: read from a folder of built pictures, or painted here.
struct SheetImages {
  Image title, font, select, skin;
};

SheetImages LoadSheets(const std::string& in) {
  return {Load(in + "/title.bmp"), Load(in + "/font.bmp"), Load(in + "/select.bmp"),
          Load(in + "/skin.bmp")};
}

SheetImages PaintSheets() {
  SheetImages images;
  images.title = gen::art::TitleSheet();
  images.font = gen::art::FontSheet();
  images.select = gen::art::SelectSheet();
  images.skin = gen::art::SkinSheet();
  return images;
}

// Each sheet enlarged four times.
void SaveSheets(const SheetImages& images, const std::string& out) {
  Save(out + "/sheet-title.png", Enlarge(images.title, 4));
  Save(out + "/sheet-font.png", Enlarge(images.font, 4));
  Save(out + "/sheet-select.png", Enlarge(images.select, 4));
  Save(out + "/sheet-skin.png", Enlarge(images.skin, 4));
}

// Title at rest on START, the cursor gliding toward QUIT, the wipe closing over it, the wipe
// shut, and the wipe opening on the song select.
void SaveTitleScreens(const Sheets& s, const std::string& out) {
  auto opening = [] {
    ListState(flow::TitleToSelectOpening, 0, false, 0, 0);
    flow::state.FrameCounter = 27;
  };
  Save(out + "/screen-title.png",
       Grid({Compose(s, Title(flow::Title, 0, 121, 121)),
             Compose(s, Title(flow::Title, 0, 140, 147)),
             Compose(s, Title(flow::TitleToSelect, 12, 121, 121)),
             Compose(s, Title(flow::TitleToHiScore, 20, 134, 134)), Compose(s, opening)},
            5, 3));
}

// Every row at rest, with clear lamps 0..4 across the rows and a best score on some.
void SaveSelectScreens(const Sheets& s, const std::string& out, int rows) {
  std::vector<Image> list;
  for (int p = 0; p < rows; ++p)
    list.push_back(Compose(s, [p, rows] {
      for (int i = 0; i < rows; ++i)
        app::store.ScoreTable[chart::ChartIdOf(i, false)].ClearLamp = static_cast<int16_t>(i % 5);
      if (p % 3 == 0) app::store.ScoreTable[chart::ChartIdOf(p, false)].BestScore = 91234 + p;
      ListState(flow::Select, p, false, 120.0f * p, 120 * p);
    }));
  Save(out + "/screen-select.png", Grid(list, 7, 2));
}

// The alternative charts, a strip halfway through a slide, and the high-score viewer.
void SaveAltScreens(const Sheets& s, const std::string& out,
                    const std::vector<chart::SongInfo>& songs) {
  const int rows = static_cast<int>(songs.size());
  std::vector<Image> alt;
  for (int p = 0; p < rows; ++p)
    if (songs[static_cast<size_t>(p)].HasAlt)
      alt.push_back(Compose(s, [p, rows] {
        for (int i = 0; i < rows; ++i)
          app::store.ScoreTable[chart::ChartIdOf(i, true)].ClearLamp = app::kLampAllGreat;
        app::store.ScoreTable[chart::ChartIdOf(p, true)].BestScore = 54321;
        ListState(flow::Select, p, true, 120.0f * p, 120 * p);
      }));
  alt.push_back(Compose(s, [] {
    app::store.ScoreTable[chart::ChartIdOf(4, false)].ClearLamp = app::kLampNoMiss;
    ListState(flow::Select, 4, false, 438.875f, 480);
  }));
  alt.push_back(Compose(s, [] {
    app::store.ScoreTable[chart::ChartIdOf(7, false)] = {98765, 402, 17, 2,
                                                         0,     {},  {}, app::kLampNoMiss};
    ListState(flow::HiScore, 7, false, 840, 840);
  }));
  Save(out + "/screen-select-alt.png", Grid(alt, 4, 2));
}

// Play: at rest; two keys held mid-flash; one key held; everything lit at a full gauge.
void SavePlayScreens(const Sheets& s, const std::string& out) {
  const PlayShot shots[] = {
      {{false, false, false}, chart::kJudgeNone, {-1, -1, -1}, 22, 0, 0, 0, 0, 0},
      {{true, false, true}, chart::kJudgeTightGreat, {1, -1, 3}, 64, 123, 45, 6, 7, 42375},
      {{false, true, false}, chart::kJudgeGood, {-1, 0, -1}, 80, 240, 51, 9, 12, 67214},
      {{true, true, true}, chart::kJudgePoor, {5, 2, 0}, 100, 942, 0, 0, 0, 100000},
  };
  std::vector<Image> play;
  for (const PlayShot& shot : shots) play.push_back(Compose(s, [&shot] { PlayState(shot); }));
  Save(out + "/screen-play.png", Grid(play, 4, 3));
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
    const std::string out = argv[1];
    const SheetImages images = argc == 3 ? LoadSheets(argv[2]) : PaintSheets();
    SaveSheets(images, out);
    const Sheets s{ToSurface(images.title), ToSurface(images.font), ToSurface(images.select),
                   ToSurface(images.skin)};
    SaveTitleScreens(s, out);
    const std::vector<chart::SongInfo> songs = chart::BuiltInSongs();
    SaveSelectScreens(s, out, static_cast<int>(songs.size()));
    SaveAltScreens(s, out, songs);
    SavePlayScreens(s, out);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrovan-docs: %s\n", e.what());
    return 1;
  }
  return 0;
}

// art_skin.cpp: every part of the play screen: background with lanes, counter panel and gauge
// frame, key beams, notes, gauge segments, judgement words, hit flashes, bottom panel, bar line.
#include <algorithm>
#include <cmath>
#include <string>

#include "art_kit.h"
#include "layout/layout.h"

namespace gen::art {

namespace {

namespace screen = layout::screen;
namespace sprites = layout::sheet;

// Lane geometry on the screen (the background is drawn at (0,0)).
constexpr int kWideX = screen::kWideLaneX, kWideW = screen::kWideLaneWidth;
constexpr int kNarrowAX = screen::kLane1X, kNarrowBX = screen::kLane2X;
constexpr int kNarrowW = screen::kNarrowLaneWidth;
constexpr int kJudgeRow = screen::kJudgementRow;  // rows 139 and 140
constexpr int kPanelTop = screen::kPanelTop;      // bottom panel rows 141..159, x 8..45

// Places a sprite's canvas at its rectangle in the sheet.
void Place(platform::Image& sheet, const Canvas& c, const layout::Rect& at) {
  Blit(sheet, c, at.left, at.top, true);
}

const Rgb kWideTint = Hex(0xFF5A3C);
const Rgb kNarrowTint = Hex(0x5AB4FF);

void LaneColumn(Canvas& c, int x0, int w, Rgb tint) {
  for (int y = 0; y < kJudgeRow; ++y) {
    float t = static_cast<float>(y) / kJudgeRow;
    Rgb base = Mix(Hex(0x0A0A18), Hex(0x141428), t);
    base = Mix(base, tint, 0.04f + 0.10f * t * t * t);
    for (int x = x0; x < x0 + w; ++x) {
      float edge = std::min(x - x0, x0 + w - 1 - x) == 0 ? 0.85f : 1.0f;
      c.Put(x, y, Scale(base, edge));
    }
  }
}

// Counter box: a dark plate with a coloured rim, its label in small letters at the top left.
void CounterBox(Canvas& c, int valueY, const std::string& label, Rgb rim, bool big) {
  int top = valueY - 11, bottom = valueY + 8 + (big ? 2 : 0);
  int left = 50, right = 109;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      bool border = y == top || y == bottom || x == left || x == right;
      float t = static_cast<float>(y - top) / static_cast<float>(bottom - top);
      Rgb p =
          border ? Mix(rim, Hex(0x101020), 0.35f + 0.3f * t) : Mix(Hex(0x1C1E3A), Hex(0x0E0E1E), t);
      c.Put(x, y, p);
    }
  // Corner notches round the plate.
  for (auto [x, y] : {std::pair{left, top}, {right, top}, {left, bottom}, {right, bottom}})
    c.Put(x, y, Hex(0x121426));
  // A bright tab behind the label.
  for (int x = left + 1; x <= left + 3; ++x)
    for (int y = top + 2; y <= top + 7; ++y) c.Put(x, y, Mix(rim, Hex(0xFFFFFF), 0.2f));
  DrawTinyText(c, label, left + 6, top + 2, Mix(rim, Hex(0xFFFFFF), 0.45f), Hex(0x0A0A14));
  // The value sits on a slightly darker inset where the small font writes it.
  for (int y = valueY - 1; y <= valueY + 7; ++y)
    for (int x = 52; x <= 107; ++x) c.At(x, y) = Scale(c.At(x, y), 0.75f);
}

// Backdrop: a deep night blue with a faint diagonal weave.
void PaintBackdrop(Canvas& c) {
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 120; ++x) {
      float t = static_cast<float>(y) / 159.0f;
      Rgb p = Mix(Hex(0x1A1838), Hex(0x0E0C20), t);
      if (((x + y) / 3) % 4 == 0) p = Scale(p, 1.12f);
      p = Scale(p, 0.92f + 0.16f * Fbm(x * 0.08f, y * 0.05f, 71));
      c.Put(x, y, p);
    }
}

// Left rail: a steel pillar with rivets.
void PaintLeftRail(Canvas& c) {
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 8; ++x) {
      float shade = 0.55f + 0.45f * std::sin((static_cast<float>(x) + 1.0f) / 8.0f * 3.14159f);
      Rgb p = Scale(Hex(0x4A5270), shade);
      if (x == 7) p = Hex(0x12142A);
      if ((y % 20) == 10 && (x == 3 || x == 4)) p = Hex(0xB8C0E0);
      if ((y % 20) == 11 && (x == 3 || x == 4)) p = Hex(0x262A44);
      c.Put(x, y, p);
    }
}

// Play field: lanes, separators and frame.
void PaintPlayField(Canvas& c) {
  LaneColumn(c, kWideX, kWideW, kWideTint);
  LaneColumn(c, kNarrowAX, kNarrowW, kNarrowTint);
  LaneColumn(c, kNarrowBX, kNarrowW, kNarrowTint);
  for (int y = 0; y < kPanelTop; ++y) {
    c.Put(8, y, Hex(0x8890C0));
    c.Put(45, y, Hex(0x8890C0));
    c.Put(25, y, Hex(0x2E3052));
    c.Put(35, y, Hex(0x2E3052));
  }
}

// Glow above the judgement line, then the line itself.
void PaintJudgementLine(Canvas& c) {
  for (int y = kJudgeRow - 8; y < kJudgeRow; ++y) {
    float k = static_cast<float>(y - (kJudgeRow - 8)) / 8.0f;
    for (int x = 9; x <= 44; ++x)
      if (x != 25 && x != 35) c.Light(x, y, Hex(0xFF3050), 0.10f * k * k);
  }
  for (int x = 8; x <= 45; ++x) {
    c.Put(x, kJudgeRow, Hex(0xFF6A7A));
    c.Put(x, kJudgeRow + 1, Hex(0xB01E3A));
  }
}

// Bottom panel: a console plate with the three keys.
void PaintBottomPanel(Canvas& c) {
  for (int y = kPanelTop; y < 160; ++y)
    for (int x = 8; x <= 45; ++x) {
      float t = static_cast<float>(y - kPanelTop) / 18.0f;
      Rgb p = Mix(Hex(0x3C4266), Hex(0x1C1E36), t);
      if (y == kPanelTop) p = Hex(0x12121E);
      if (y == kPanelTop + 1) p = Hex(0x7880A8);
      if (x == 8 || x == 45) p = Hex(0x2A2E4C);
      c.Put(x, y, p);
    }
  FillEllipse(c, 17.0f, 151.5f, 6.0f, 5.5f, Hex(0x14101C));
  FillEllipse(c, 17.0f, 151.0f, 5.0f, 4.5f, Hex(0xB02838));
  FillEllipse(c, 16.2f, 149.8f, 3.0f, 2.4f, Hex(0xF0606A));
  c.Put(15, 148, Hex(0xFFC8C8));
  for (int k = 0; k < 2; ++k) {
    int x0 = k == 0 ? 27 : 37;
    FillRect(c, x0, 146, 7, 11, Hex(0x14101C));
    FillRect(c, x0 + 1, 146, 5, 10, Hex(0xC8D0F0));
    FillRect(c, x0 + 1, 153, 5, 3, Hex(0x8890B8));
    FillRect(c, x0 + 1, 146, 5, 1, Hex(0xFFFFFF));
  }
  for (int x : {10, 43})
    for (int y : {144, 157}) c.Put(x, y, Hex(0x9AA2C8));
}

// Right panel: counter plates.
void PaintCounterPlates(Canvas& c) {
  CounterBox(c, screen::kCounterRows[0], "GREAT", Hex(0xFFCC44), false);
  CounterBox(c, screen::kCounterRows[1], "GOOD", Hex(0x44E088), false);
  CounterBox(c, screen::kCounterRows[2], "BAD", Hex(0xA070FF), false);
  CounterBox(c, screen::kCounterRows[3], "POOR", Hex(0xE05A5A), false);
  CounterBox(c, screen::kCounterRows[4], "SCORE", Hex(0x8CC8FF), true);
}

// Gauge: frame, groove with empty slots, the clear zone and its mark.
void PaintGauge(Canvas& c) {
  for (int y = 141; y <= 152; ++y)
    for (int x = 53; x <= 117; ++x) {
      bool border = y == 141 || y == 152 || x == 53 || x == 117;
      c.Put(x, y, border ? Hex(0x6A7098) : Hex(0x0C0C18));
    }
  // An empty slot under every segment the gauge can show within the frame (1..31).
  const int clearX = screen::GaugeSegmentX(screen::kGaugeUpperFrom);
  for (int k = 1; k <= 31; ++k) {
    int x = screen::GaugeSegmentX(k);
    bool upper = x >= clearX;
    for (int y = screen::kGaugeY; y < screen::kGaugeY + sprites::kGaugeSegmentHeight; ++y)
      c.Put(x, y, upper ? Hex(0x3A1420) : Hex(0x14203A));
  }
  // The clear mark: a gold tick over the segment where the upper colour starts.
  for (int y = 139; y <= 141; ++y) c.Put(clearX, y, Hex(0xFFD060));
  c.Put(clearX - 1, 139, Hex(0xFFD060));
  c.Put(clearX + 1, 139, Hex(0xFFD060));
  c.Put(clearX, 152, Hex(0xFFD060));
  DrawTinyText(c, "GAUGE", 53, 132, Hex(0xA8B0D8), Hex(0x0A0A14));
  DrawTinyText(c, "CLEAR", 91, 132, Hex(0xFFD060), Hex(0x0A0A14));
}

Canvas PlayBackground() {
  Canvas c(layout::kScreenWidth, layout::kScreenHeight);
  PaintBackdrop(c);
  PaintLeftRail(c);
  PaintPlayField(c);
  PaintJudgementLine(c);
  PaintBottomPanel(c);
  PaintCounterPlates(c);
  PaintGauge(c);
  // Maker's plate under the gauge.
  DrawTinyText(c, "KESTROVAN", 62, 153, Hex(0x50587C), Hex(0x0A0A14));
  return c;
}

Canvas Beam(int w, Rgb tint) {
  Canvas c(w, sprites::kBeamHeight, {}, false);
  for (int y = 0; y < 139; ++y) {
    float t = static_cast<float>(y) / 138.0f;
    float density = std::pow(t, 1.6f) * 1.15f;
    for (int x = 0; x < w; ++x) {
      float centre = 1.0f - std::fabs((static_cast<float>(x) + 0.5f) / w * 2 - 1) * 0.45f;
      float d = std::min(1.0f, density * centre);
      if (d <= Bayer(x, y) + 0.5f) continue;
      Rgb p = Mix(Scale(tint, 0.35f), Mix(tint, Hex(0xFFFFFF), 0.55f), d);
      c.Put(x, y, p);
    }
  }
  return c;
}

Canvas Note(int w, Rgb face, Rgb rim) {
  Canvas c(w, 2);
  for (int x = 0; x < w; ++x) {
    bool end = x == 0 || x == w - 1;
    c.Put(x, 0, end ? Mix(face, rim, 0.6f) : face);
    c.Put(x, 1, end ? Scale(rim, 0.6f) : rim);
  }
  return c;
}

// The judgement words are set in a bold 6 x 6 face, 8 pixels apart, with an outline.
const char* const kJudgeFace[][6] = {
    {".#####", "##....", "##.###", "##..##", "##..##", ".####."},  // G
    {"#####.", "##..##", "##..##", "#####.", "##.##.", "##..##"},  // R
    {"######", "##....", "#####.", "##....", "##....", "######"},  // E
    {".####.", "##..##", "##..##", "######", "##..##", "##..##"},  // A
    {"######", "..##..", "..##..", "..##..", "..##..", "..##.."},  // T
    {".####.", "##..##", "##..##", "##..##", "##..##", ".####."},  // O
    {"#####.", "##..##", "##..##", "##..##", "##..##", "#####."},  // D
    {"#####.", "##..##", "#####.", "##..##", "##..##", "#####."},  // B
    {"#####.", "##..##", "##..##", "#####.", "##....", "##...."},  // P
};
int JudgeLetter(char ch) {
  const std::string order = "GREATODBP";
  return static_cast<int>(order.find(ch));
}

// colour(x, y) gives the body colour of a pixel of the 40 x 8 cell.
template <typename Paint>
Canvas JudgeCell(const std::string& word, Paint colour) {
  Canvas c(sprites::JudgementCell(0).Width(), sprites::JudgementCell(0).Height(), {}, false);
  int x0 = (40 - 8 * static_cast<int>(word.size())) / 2;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < word.size(); ++i) {
      const auto& g = kJudgeFace[JudgeLetter(word[i])];
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
          if (g[y][x] != '#') continue;
          int px = x0 + 8 * static_cast<int>(i) + 1 + x, py = 1 + y;
          if (pass == 1) {
            c.Put(px, py, colour(px, py));
            continue;
          }
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) c.Put(px + dx, py + dy, Hex(kInk));
        }
    }
  return c;
}

Rgb Hue(float h) {
  h = h - std::floor(h);
  float r = std::clamp(std::fabs(h * 6 - 3) - 1, 0.0f, 1.0f);
  float g = std::clamp(2 - std::fabs(h * 6 - 2), 0.0f, 1.0f);
  float b = std::clamp(2 - std::fabs(h * 6 - 4), 0.0f, 1.0f);
  return {r * 255, g * 255, b * 255};
}

std::vector<Canvas> JudgeCells() {
  std::vector<Canvas> cells;
  // Three rainbow looks of GREAT, a third of the spectrum apart, for the flicker of a tight hit.
  for (int k = 0; k < 3; ++k)
    cells.push_back(JudgeCell("GREAT", [k](int x, int y) {
      Rgb hue = Hue(static_cast<float>(x) / 40.0f + static_cast<float>(k) / 3.0f);
      return Mix(Mix(hue, Hex(0xFFFFFF), 0.55f), hue, static_cast<float>(y - 1) / 6.0f);
    }));
  auto vertical = [](Rgb top, Rgb mid, Rgb bottom) {
    return [=](int, int y) { return Ramp({top, mid, bottom}, static_cast<float>(y - 1) / 5.0f); };
  };
  cells.push_back(JudgeCell("GREAT", vertical(Hex(0xFFFBE0), Hex(0xFFD040), Hex(0xE87818))));
  cells.push_back(JudgeCell("GOOD", vertical(Hex(0xE8FFE8), Hex(0x6CEB8C), Hex(0x1E9E5A))));
  cells.push_back(JudgeCell("BAD", vertical(Hex(0xF0E4FF), Hex(0xA880FF), Hex(0x6A3CC8))));
  cells.push_back(JudgeCell("POOR", vertical(Hex(0xE8D8D8), Hex(0xB08080), Hex(0x7A4048))));
  return cells;
}

// Hit flash frame a (0..6): a white-hot core bursts into a ring of sparks that cools and fades.
Canvas Flash(int a) {
  Canvas c(sprites::HitFlash(0).Width(), sprites::HitFlash(0).Height(), {}, false);
  const float cx = 3.5f, cy = 3.0f;
  float radius = 0.8f + 0.55f * static_cast<float>(a);
  float heat = 1.0f - static_cast<float>(a) / 8.0f;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x) {
      float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      float d = std::sqrt(dx * dx + dy * dy);
      float ring = 1.0f - std::fabs(d - radius) / 1.1f;
      float core = a < 3 ? 1.0f - d / (2.2f - 0.5f * static_cast<float>(a)) : 0.0f;
      bool axis = (std::fabs(dx) < 0.6f || std::fabs(dy) < 0.6f) && d < radius + 1.2f && a < 4;
      float v = std::max({ring * heat, core, axis ? 0.7f * heat : 0.0f});
      // Later frames thin out into scattered sparks.
      float keep =
          a >= 3 ? (Hash01(x, y, 900 + static_cast<uint32_t>(a)) < heat * 1.6f ? 1 : 0) : 1;
      if (v * keep <= 0.18f) continue;
      Rgb col = Ramp({Hex(0x601020), Hex(0xE04020), Hex(0xFFB030), Hex(0xFFF4C0), Hex(0xFFFFFF)},
                     std::min(1.0f, v * (0.55f + heat * 0.6f)));
      c.Put(x, y, col);
    }
  return c;
}

}  // namespace

platform::Image SkinSheet() {
  platform::Image sheet =
      BlankSheet(sprites::kSkinSheetWidth, sprites::kSkinSheetHeight, 0xFF000000u);

  Canvas bg = PlayBackground();
  Quantize(bg, 0.6f);
  Place(sheet, bg, sprites::PlayBackground());

  Canvas wideBeam = Beam(kWideW, kWideTint), narrowBeam = Beam(kNarrowW, kNarrowTint);
  Quantize(wideBeam, 0.0f);
  Quantize(narrowBeam, 0.0f);
  Place(sheet, wideBeam, sprites::WideBeam());
  Place(sheet, narrowBeam, sprites::NarrowBeam());
  Place(sheet, Note(kWideW, Hex(0xFFD8D0), Hex(0xFF4A3A)), sprites::WideNote());
  Place(sheet, Note(kNarrowW, Hex(0xFFFFFF), Hex(0x68B8FF)), sprites::NarrowNote());

  // Gauge segments: the lower part cool, the upper (cleared) part hot. The first segment is the
  // lower one without its top pixel, so both share column 122.
  for (int y = 0; y < sprites::kGaugeSegmentHeight; ++y) {
    float t = static_cast<float>(y) / 7.0f;
    Canvas lower(1, 1, Mix(Hex(0xC8F4FF), Hex(0x2A78E8), t));
    Canvas upper(1, 1, Mix(Hex(0xFFF0C0), Hex(0xF03C28), t));
    Blit(sheet, lower, sprites::GaugeLower().left, sprites::GaugeLower().top + y, true);
    Blit(sheet, upper, sprites::GaugeUpper().left, sprites::GaugeUpper().top + y, true);
  }

  std::vector<Canvas> cells = JudgeCells();
  for (size_t j = 0; j < cells.size(); ++j) {
    Quantize(cells[j], 0.0f);
    Place(sheet, cells[j], sprites::JudgementCell(static_cast<int>(j)));
  }
  for (int a = 0; a < sprites::kFlashFrames; ++a) {
    Canvas f = Flash(a);
    Quantize(f, 0.0f);
    Place(sheet, f, sprites::HitFlash(a));
  }

  // Bar line: dim across the lanes, brighter where it crosses the frame and separators.
  Canvas bar(sprites::BarLineSprite().Width(), 1);
  for (int x = 0; x < bar.w; ++x) {
    int sx = screen::kBarLineX + x;
    bool post = sx == 8 || sx == 45 || sx == 25 || sx == 35;
    bar.Put(x, 0, post ? Hex(0xA0A8D0) : Hex(0x5A5E84));
  }
  Place(sheet, bar, sprites::BarLineSprite());
  return sheet;
}

}  // namespace gen::art

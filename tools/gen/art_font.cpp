// art_font.cpp: the two bitmap fonts, drawn here pixel by pixel, and the font sheet.
//
// Big font: bodies of at most 6 x 8 (capitals and digits 5 x 7, lower case with x-height 5 and
// one-row descenders) set at (1,1) of an 8 x 9 cell and ringed by a near-black outline, so that
// text stays readable over any picture. Small font: bodies of at most 4 x 6 (plus a descender
// row) in a 5 x 7 cell with a near-black shadow to the right and below.
#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "art_kit.h"
#include "render/layout.h"

namespace gen::art {

namespace {

// Glyphs in blocks of eight codes side by side, one text row per pixel row.
const char* const kBigRows[] = {
    // ' '    !      "      #      $      %      &      '
    "...... ..#... .#.#.. .#.#.. ..#... ##..#. .##... ..#...",
    "...... ..#... .#.#.. .#.#.. .####. ##..#. #..#.. ..#...",
    "...... ..#... .#.#.. #####. #.#... ...#.. #.#... .#....",
    "...... ..#... ...... .#.#.. .###.. ..#... .#.... ......",
    "...... ..#... ...... #####. ..#.#. .#.... #.#.#. ......",
    "...... ...... ...... .#.#.. ####.. #..##. #..#.. ......",
    "...... ..#... ...... .#.#.. ..#... #..##. .##.#. ......",
    "...... ...... ...... ...... ...... ...... ...... ......",
    // (      )      *      +      ,      -      .      /
    "...#.. .#.... ...... ...... ...... ...... ...... ....#.",
    "..#... ..#... ..#... ..#... ...... ...... ...... ....#.",
    ".#.... ...#.. ..#... ..#... ...... ...... ...... ...#..",
    ".#.... ...#.. #####. #####. ...... #####. ...... ..#...",
    ".#.... ...#.. .###.. ..#... ...... ...... ...... .#....",
    "..#... ..#... .#.#.. ..#... .##... ...... .##... #.....",
    "...#.. .#.... #...#. ...... ..#... ...... .##... #.....",
    "...... ...... ...... ...... .#.... ...... ...... ......",
    // 0      1      2      3      4      5      6      7
    ".###.. ..#... .###.. #####. ...#.. #####. ..##.. #####.",
    "#...#. .##... #...#. ...#.. ..##.. #..... .#.... ....#.",
    "#..##. #.#... ....#. ..#... .#.#.. ####.. #..... ...#..",
    "#.#.#. ..#... ..##.. ...#.. #..#.. ....#. ####.. ..#...",
    "##..#. ..#... .#.... ....#. #####. ....#. #...#. .#....",
    "#...#. ..#... #..... #...#. ...#.. #...#. #...#. .#....",
    ".###.. #####. #####. .###.. ...#.. .###.. .###.. .#....",
    "...... ...... ...... ...... ...... ...... ...... ......",
    // 8      9      :      ;      <      =      >      ?
    ".###.. .###.. ...... ...... ...#.. ...... .#.... .###..",
    "#...#. #...#. .##... .##... ..#... ...... ..#... #...#.",
    "#...#. #...#. .##... .##... .#.... #####. ...#.. ....#.",
    ".###.. .####. ...... ...... #..... ...... ....#. ...#..",
    "#...#. ....#. .##... .##... .#.... #####. ...#.. ..#...",
    "#...#. ...#.. .##... ..#... ..#... ...... ..#... ......",
    ".###.. .##... ...... .#.... ...#.. ...... .#.... ..#...",
    "...... ...... ...... ...... ...... ...... ...... ......",
    // @      A      B      C      D      E      F      G
    ".###.. .###.. ####.. .###.. ###... #####. #####. .###..",
    "#...#. #...#. #...#. #...#. #..#.. #..... #..... #...#.",
    "#.###. #...#. #..#.. #..... #...#. #..... #..... #.....",
    "#.#.#. #####. ####.. #..... #...#. ####.. ####.. #.###.",
    "#.###. #...#. #...#. #..... #...#. #..... #..... #...#.",
    "#..... #...#. #...#. #...#. #..#.. #..... #..... #...#.",
    ".####. #...#. ####.. .###.. ###... #####. #..... .####.",
    "...... ...... ...... ...... ...... ...... ...... ......",
    // H      I      J      K      L      M      N      O
    "#...#. .###.. ..###. #...#. #..... #...#. #...#. .###..",
    "#...#. ..#... ...#.. #..#.. #..... ##.##. #...#. #...#.",
    "#...#. ..#... ...#.. #.#... #..... #.#.#. ##..#. #...#.",
    "#####. ..#... ...#.. ##.... #..... #.#.#. #.#.#. #...#.",
    "#...#. ..#... ...#.. #.#... #..... #...#. #..##. #...#.",
    "#...#. ..#... #..#.. #..#.. #..... #...#. #...#. #...#.",
    "#...#. .###.. .##... #...#. #####. #...#. #...#. .###..",
    "...... ...... ...... ...... ...... ...... ...... ......",
    // P      Q      R      S      T      U      V      W
    "####.. .###.. ####.. .###.. #####. #...#. #...#. #...#.",
    "#...#. #...#. #...#. #...#. ..#... #...#. #...#. #...#.",
    "#...#. #...#. #...#. #..... ..#... #...#. #...#. #...#.",
    "####.. #...#. ####.. .###.. ..#... #...#. #...#. #.#.#.",
    "#..... #.#.#. #.#... ....#. ..#... #...#. #...#. #.#.#.",
    "#..... #..#.. #..#.. #...#. ..#... #...#. .#.#.. #.#.#.",
    "#..... .##.#. #...#. .###.. ..#... .###.. ..#... .#.#..",
    "...... ...... ...... ...... ...... ...... ...... ......",
    // X      Y      Z      [      \      ]      ^      _
    "#...#. #...#. #####. .###.. #..... .###.. ..#... ......",
    "#...#. #...#. ....#. .#.... #..... ...#.. .#.#.. ......",
    ".#.#.. .#.#.. ...#.. .#.... .#.... ...#.. #...#. ......",
    "..#... ..#... ..#... .#.... ..#... ...#.. ...... ......",
    ".#.#.. ..#... .#.... .#.... ...#.. ...#.. ...... ......",
    "#...#. ..#... #..... .#.... ....#. ...#.. ...... ......",
    "#...#. ..#... #####. .###.. ....#. .###.. ...... ......",
    "...... ...... ...... ...... ...... ...... ...... #####.",
    // `      a      b      c      d      e      f      g
    ".#.... ...... #..... ...... ....#. ...... ..##.. ......",
    "..#... ...... #..... ...... ....#. ...... .#.... ......",
    "...... .###.. ####.. .###.. .####. .###.. ####.. .####.",
    "...... ....#. #...#. #...#. #...#. #...#. .#.... #...#.",
    "...... .####. #...#. #..... #...#. #####. .#.... #...#.",
    "...... #...#. #...#. #...#. #...#. #..... .#.... .####.",
    "...... .####. ####.. .###.. .####. .###.. .#.... ....#.",
    "...... ...... ...... ...... ...... ...... ...... .###..",
    // h      i      j      k      l      m      n      o
    "#..... ..#... ...#.. #..... ##.... ...... ...... ......",
    "#..... ...... ...... #..... .#.... ...... ...... ......",
    "####.. .##... ..##.. #..#.. .#.... ##.#.. ####.. .###..",
    "#...#. ..#... ...#.. #.#... .#.... #.#.#. #...#. #...#.",
    "#...#. ..#... ...#.. ##.... .#.... #.#.#. #...#. #...#.",
    "#...#. ..#... ...#.. #.#... .#.... #.#.#. #...#. #...#.",
    "#...#. .###.. #..#.. #..#.. ..##.. #...#. #...#. .###..",
    "...... ...... .##... ...... ...... ...... ...... ......",
    // p      q      r      s      t      u      v      w
    "...... ...... ...... ...... .#.... ...... ...... ......",
    "...... ...... ...... ...... .#.... ...... ...... ......",
    "####.. .####. #.##.. .####. ####.. #...#. #...#. #...#.",
    "#...#. #...#. ##..#. #..... .#.... #...#. #...#. #...#.",
    "#...#. #...#. #..... .###.. .#.... #...#. #...#. #.#.#.",
    "####.. .####. #..... ....#. .#..#. #..##. .#.#.. #.#.#.",
    "#..... ....#. #..... ####.. ..##.. .##.#. ..#... .#.#..",
    "#..... ....#. ...... ...... ...... ...... ...... ......",
    // x      y      z      {      |      }      ~      DEL
    "...... ...... ...... ...##. ..#... ##.... ...... #.#.#.",
    "...... ...... ...... ..#... ..#... ..#... ...... .#.#..",
    "#...#. #...#. #####. ..#... ..#... ..#... .#.... #.#.#.",
    ".#.#.. #...#. ...#.. .#.... ..#... ...#.. #.#.#. .#.#..",
    "..#... #...#. ..#... ..#... ..#... ..#... ...#.. #.#.#.",
    ".#.#.. .####. .#.... ..#... ..#... ..#... ...... .#.#..",
    "#...#. ....#. #####. ...##. ..#... ##.... ...... #.#.#.",
    "...... .###.. ...... ...... ..#... ...... ...... ......",
};

// Twelve blocks of seven strings cover codes 32 to 127 in order, and the seventh string of a block
// is the descender row. An empty pixel has to be a dot, because ParseFont splits the strings at
// spaces and would take a blank cell for no cell at all, moving the later glyphs of that row one
// place to the left.
const char* const kSmallRows[] = {
    // ' '  !    "    #    $    %    &    '
    ".... .#.. #.#. #.#. .#.. #..# .#.. .#..",
    ".... .#.. #.#. #### .### ...# #.#. .#..",
    ".... .#.. .... #.#. ##.. ..#. .#.. #...",
    ".... .#.. .... #### .##. .#.. #.## ....",
    ".... .... .... #.#. ..## #... #.#. ....",
    ".... .#.. .... .... ###. #..# .#.# ....",
    ".... .... .... .... .... .... .... ....",
    // (    )    *    +    ,    -    .    /
    "..#. .#.. .... .... .... .... .... ...#",
    ".#.. ..#. .#.. .#.. .... .... .... ...#",
    ".#.. ..#. ###. ###. .... ###. .... ..#.",
    ".#.. ..#. .#.. .#.. .... .... .... .#..",
    ".#.. ..#. #.#. .... .#.. .... .... #...",
    "..#. .#.. .... .... .#.. .... .#.. #...",
    ".... .... .... .... #... .... .... ....",
    // 0    1    2    3    4    5    6    7
    "#### .#.. #### #### #..# #### #### ####",
    "#..# ##.. ...# ...# #..# #... #... ...#",
    "#..# .#.. #### .### #### #### #### ...#",
    "#..# .#.. #... ...# ...# ...# #..# ..#.",
    "#..# .#.. #... ...# ...# ...# #..# ..#.",
    "#### ###. #### #### ...# #### #### ..#.",
    ".... .... .... .... .... .... .... ....",
    // 8    9    :    ;    <    =    >    ?
    "#### #### .... .... ..#. .... #... .##.",
    "#..# #..# .#.. .#.. .#.. ###. .#.. #..#",
    "#### #### .... .... #... .... ..#. ..#.",
    "#..# ...# .... .... .#.. ###. .#.. .#..",
    "#..# ...# .#.. .#.. ..#. .... #... ....",
    "#### #### .... #... .... .... .... .#..",
    ".... .... .... .... .... .... .... ....",
    // @    A    B    C    D    E    F    G
    ".##. .##. ###. .### ###. #### #### .###",
    "#..# #..# #..# #... #..# #... #... #...",
    "#.## #..# ###. #... #..# ###. ###. #.##",
    "#.## #### #..# #... #..# #... #... #..#",
    "#... #..# #..# #... #..# #... #... #..#",
    ".### #..# ###. .### ###. #### #... .###",
    ".... .... .... .... .... .... .... ....",
    // H    I    J    K    L    M    N    O
    "#..# ###. ..## #..# #... #..# #..# .##.",
    "#..# .#.. ...# #.#. #... #### ##.# #..#",
    "#### .#.. ...# ##.. #... #### ##.# #..#",
    "#..# .#.. ...# #.#. #... #..# #.## #..#",
    "#..# .#.. #..# #..# #... #..# #.## #..#",
    "#..# ###. .##. #..# #### #..# #..# .##.",
    ".... .... .... .... .... .... .... ....",
    // P    Q    R    S    T    U    V    W
    "###. .##. ###. .### ###. #..# #..# #..#",
    "#..# #..# #..# #... .#.. #..# #..# #..#",
    "#..# #..# #..# .##. .#.. #..# #..# #..#",
    "###. #..# ###. ...# .#.. #..# #..# ####",
    "#... #.#. #.#. ...# .#.. #..# .##. ####",
    "#... .#.# #..# ###. .#.. .##. .##. #..#",
    ".... .... .... .... .... .... .... ....",
    // X    Y    Z    [    \    ]    ^    _
    "#..# #.#. #### ##.. #... ##.. .#.. ....",
    "#..# #.#. ...# #... #... .#.. #.#. ....",
    ".##. #.#. ..#. #... .#.. .#.. .... ....",
    ".##. .#.. .#.. #... ..#. .#.. .... ....",
    "#..# .#.. #... #... ...# .#.. .... ....",
    "#..# .#.. #### ##.. ...# ##.. .... ####",
    ".... .... .... .... .... .... .... ....",
    // `    a    b    c    d    e    f    g
    "#... .... #... .... ...# .... ..#. ....",
    ".#.. .... #... .... ...# .... .#.. ....",
    ".... .### ###. .### .### .##. ###. .###",
    ".... #..# #..# #... #..# #### .#.. #..#",
    ".... #..# #..# #... #..# #... .#.. .###",
    ".... .### ###. .### .### .### .#.. ...#",
    ".... .... .... .... .... .... .... ###.",
    // h    i    j    k    l    m    n    o
    "#... .#.. ..#. #... ##.. .... .... ....",
    "#... .... .... #... .#.. .... .... ....",
    "###. ##.. .##. #..# .#.. ##.# ###. .##.",
    "#..# .#.. ..#. ###. .#.. #.## #..# #..#",
    "#..# .#.. ..#. #.#. .#.. #..# #..# #..#",
    "#..# ###. ..#. #..# ..## #..# #..# .##.",
    ".... .... ##.. .... .... .... .... ....",
    // p    q    r    s    t    u    v    w
    ".... .... .... .... .#.. .... .... ....",
    ".... .... .... .... .#.. .... .... ....",
    "###. .### #.## .### ###. #..# #..# #..#",
    "#..# #..# ##.. ##.. .#.. #..# #..# #..#",
    "###. .### #... ..## .#.. #..# .##. ####",
    "#... ...# #... ###. ..## .### .##. .##.",
    "#... ...# .... .... .... .... .... ....",
    // x    y    z    {    |    }    ~    DEL
    ".... .... .... .##. .#.. ##.. .... #.#.",
    ".... .... .... .#.. .#.. .#.. .#.# .#.#",
    "#..# #..# #### #... .#.. ..#. #.#. #.#.",
    ".##. #..# ..#. .#.. .#.. .#.. .... .#.#",
    ".##. .### .#.. .#.. .#.. .#.. .... #.#.",
    "#..# ...# #### .##. .#.. ##.. .... .#.#",
    ".... ###. .... .... .... .... .... ....",
};

// Splits the block rows into 96 glyphs of `height` rows each.
std::vector<Glyph> ParseFont(const char* const* rows, size_t count, int height) {
  std::vector<Glyph> glyphs;
  // The count is in strings, not glyphs, and must be a whole multiple of height, since every block
  // that is started reads height strings. The big table has 96 strings of 8 per block and the
  // small one 84 of 7, which makes twelve blocks each.
  for (size_t block = 0; block * height < count; ++block) {
    std::vector<std::vector<std::string>> cells;
    for (int r = 0; r < height; ++r) {
      // Each string holds one pixel row of eight neighbouring glyphs, so the n-th token of every
      // string in the block belongs to the n-th glyph. This turns the side-by-side drawing into
      // one list of rows per glyph.
      std::istringstream in(rows[block * height + r]);
      std::string token;
      size_t i = 0;
      while (in >> token) {
        // The first string of a block creates the cells; the following ones find them there and
        // append to them.
        if (cells.size() <= i) cells.emplace_back();
        cells[i++].push_back(token);
      }
    }
    for (auto& cell : cells) {
      Glyph g;
      g.rows = cell;
      // The width runs from column 0 to the rightmost set pixel, so empty columns on the left
      // count and those on the right do not. The big '!' has its dot in column 2 and gets width 3;
      // a glyph without pixels sets no width here, and the text functions test for width 0 to give
      // it a fixed advance.
      for (const std::string& row : cell)
        for (size_t x = 0; x < row.size(); ++x)
          if (row[x] == '#') g.w = std::max(g.w, static_cast<int>(x) + 1);
      glyphs.push_back(g);
    }
  }
  // BigGlyph and SmallGlyph index the list with code - 32 and do no further check, so a table with
  // a lost or extra cell has to stop here.
  if (glyphs.size() != 96) throw std::runtime_error("font table is not 96 glyphs");
  return glyphs;
}

// Parsed on the first call and kept until the program ends, so references to its glyphs stay valid
// and later calls cost nothing. A malformed table throws from the first use, not at program start.
const std::vector<Glyph>& BigFont() {
  static const std::vector<Glyph> font =
      ParseFont(kBigRows, sizeof(kBigRows) / sizeof(kBigRows[0]), 8);
  return font;
}
const std::vector<Glyph>& SmallFont() {
  static const std::vector<Glyph> font =
      ParseFont(kSmallRows, sizeof(kSmallRows) / sizeof(kSmallRows[0]), 7);
  return font;
}

const Rgb kOutline = Hex(kInk);
const Rgb kShadow = Hex(0x141426);

// Body colour of a glyph row: white text fading to a cool light grey; stars are gold.
Rgb BodyColour(int code, int row, int rows) {
  // Runs from 0 on the top row to 1 on row rows - 1, so rows must be at least 2. The clamp gives a
  // descender the bottom colour: with 7 rows, row 3 gives 0.5 and rows 6 and 7 both give 1.
  float t = static_cast<float>(std::min(row, rows - 1)) / static_cast<float>(rows - 1);
  if (code == '*') return Mix(Hex(0xFFEE66), Hex(0xFF9922), t);
  return Mix(Hex(0xFFFFFF), Hex(0xC8D4F0), t);
}

// Marks the 8-neighbourhood of every set pixel of a mask with `ring`.
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& mask, int w, int h) {
  // The marks go into a second mask; written into the one being read, they would be taken for set
  // pixels and spread on. The set pixels are marked in the result as well, so a caller that wants
  // only the ring must test the original mask first.
  std::vector<uint8_t> out(mask.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!mask[static_cast<size_t>(y) * w + x]) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          // Neighbours outside the mask are dropped, so a pixel on the border simply has no ring
          // on that side.
          if (nx >= 0 && ny >= 0 && nx < w && ny < h) out[static_cast<size_t>(ny) * w + nx] = 1;
        }
    }
  return out;
}

// The body takes the four left columns of the cell, and the fifth is there for the shadow of a
// glyph that is four pixels wide.
Canvas SmallCell(int code) {
  Canvas c(5, 7, {}, false);
  const Glyph& g = SmallGlyph(code);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4; ++x) {
      if (!g.Set(x, y)) continue;
      // The shadow falls to the right, below and diagonally, but not on the glyph's own pixels.
      // The positions tried reach column 4 and row 7, one past the glyph on both axes, so Set and
      // Put have to cope with coordinates outside their area.
      for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}})
        if (!g.Set(x + dx, y + dy)) c.Put(x + dx, y + dy, kShadow);
    }
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 4; ++x)
      if (g.Set(x, y)) {
        Rgb col = BodyColour(code, y, 6);
        // Replaces the colour for all glyphs but the star, which keeps its gold from BodyColour.
        // This fade is spread over all seven rows, so here a descender is a shade darker than the
        // baseline row, unlike in the big font.
        if (code != '*') col = Mix(Hex(0xFFFFFF), Hex(0xB8C8EE), static_cast<float>(y) / 6.0f);
        c.Put(x, y, col);
      }
  return c;
}

// The menu cursor bar: an amber plate with a bright rim and arrow heads pointing at the label.
Canvas CursorBar() {
  // The canvas takes its size from the layout, but the loops below are written for 80 x 9 pixels;
  // a change of the bar's size in the layout needs both changed together.
  Canvas c(render::sheet::MenuCursorBar().Width(), render::sheet::MenuCursorBar().Height());
  for (int y = 0; y < 9; ++y) {
    Rgb row = Ramp({Hex(0xFFCC55), Hex(0xD86A1E), Hex(0xA8401A), Hex(0x7A2614), Hex(0x3A1010)},
                   static_cast<float>(y) / 8.0f);
    // The top and bottom rows get rim colours in place of the ramp, and the darkening below leaves
    // them out so that the rim stays even along the whole bar.
    if (y == 0) row = Hex(0xFFE299);
    if (y == 8) row = Hex(0x2A0C10);
    for (int x = 0; x < 80; ++x) {
      Rgb p = row;
      // A darker middle keeps white labels crisp; the ends glow.
      float edge = std::min(x, 79 - x) / 40.0f;
      // The blend toward 62% brightness grows with the distance from the nearer end and is
      // complete from column 19 to column 60. Column 10, for example, has edge 0.25 and so gets
      // 55% of the darkening.
      if (y > 0 && y < 8) p = Mix(p, Scale(p, 0.62f), std::min(1.0f, edge * 2.2f));
      c.Put(x, y, p);
    }
  }
  // The marks widen by one pixel up and down per column, from row 4 alone to rows 1 to 7, so they
  // never touch the rim rows. The second Put mirrors the first about the middle of the bar.
  for (int i = 0; i < 4; ++i)
    for (int y = 4 - i; y <= 4 + i; ++y) {
      c.Put(2 + i, y, Hex(0xFFF4C0));
      c.Put(77 - i, y, Hex(0xFFF4C0));
    }
  // The step of 79 visits just the first and the last column. Drawn last, these dark ends also
  // cover the corners of the bright top rim.
  for (int x = 0; x < 80; x += 79)
    for (int y = 0; y < 9; ++y) c.Put(x, y, Hex(0x2A0C10));
  return c;
}

}  // namespace

// Codes outside 32..127 become a space, which keeps the index within the 96 glyphs. Text bytes
// from 128 up therefore show as blanks, one for each byte, so a character of several UTF-8 bytes
// leaves several spaces.
const Glyph& BigGlyph(int code) {
  if (code < 32 || code > 127) code = 32;
  return BigFont()[static_cast<size_t>(code - 32)];
}
// The same fallback as for the big font, so a string has its blanks at the same characters in
// both.
const Glyph& SmallGlyph(int code) {
  if (code < 32 || code > 127) code = 32;
  return SmallFont()[static_cast<size_t>(code - 32)];
}

// Works on a mask of the whole cell so that the outline can be derived from the finished body. A
// full stop, set in columns 1 and 2 of rows 5 and 6, lands on columns 2 and 3 of rows 6 and 7, and
// its ring covers columns 1 to 4 of rows 5 to 8.
Canvas BigCell(int code) {
  Canvas c(8, 9, {}, false);
  const Glyph& g = BigGlyph(code);
  std::vector<uint8_t> mask(8 * 9, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 6; ++x)
      if (g.Set(x, y)) mask[static_cast<size_t>(y + 1) * 8 + x + 1] = 1;
  std::vector<uint8_t> ring = Dilate(mask, 8, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 8; ++x) {
      size_t i = static_cast<size_t>(y) * 8 + x;
      // The body has to be tested first, because the ring mask includes the body's own pixels.
      // Taking 1 from y undoes the shift, so the fade starts at the glyph's top row.
      if (mask[i])
        c.Put(x, y, BodyColour(code, y - 1, 7));
      else if (ring[i])
        c.Put(x, y, kOutline);
    }
  return c;
}

platform::Image FontSheet() {
  platform::Image sheet;
  sheet.width = render::sheet::kFontSheetWidth;
  sheet.height = render::sheet::kFontSheetHeight;
  // Opaque black everywhere first, so the areas that no cell covers have a defined colour.
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, 0xFF000000u);
  for (int code = 32; code <= 127; ++code) {
    // Rows hold 32 codes each, and the row number counts from code 0, so only rows 1 to 3 occur.
    // 'A' (65) is row 2, column 1. The layout functions used by the game's renderer take the same
    // pair, so this split must stay in step with them.
    int r = code / 32, k = code % 32;
    render::Rect big = render::sheet::BigGlyph(r, k), small = render::sheet::SmallGlyph(r, k);
    Blit(sheet, BigCell(code), big.left, big.top, true);
    Blit(sheet, SmallCell(code), small.left, small.top, true);
  }
  render::Rect bar = render::sheet::MenuCursorBar();
  Blit(sheet, CursorBar(), bar.left, bar.top, true);
  return sheet;
}

// The width of the letter bodies as DrawText sets them; the outline adds a pixel on each side that
// is not counted. An empty glyph is 3 wide, and the gap comes only between characters: "A B" with
// gap 1 is 5 + 1 + 3 + 1 + 5 = 15. Empty text gives 0.
int TextWidth(const std::string& text, int gap) {
  int w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = BigGlyph(static_cast<unsigned char>(text[i]));
    w += (g.w == 0 ? 3 : g.w) + (i + 1 < text.size() ? gap : 0);
  }
  return w;
}

void DrawText(Canvas& c, const std::string& text, int x, int y, int gap, Rgb top, Rgb bottom,
              Rgb outline) {
  // The first pass lays the outline of the whole string, the second the bodies. Each outline pixel
  // block also covers neighbouring body pixels, so drawing letter by letter could let a later
  // outline eat into a letter already finished when the gap is small.
  for (int pass = 0; pass < 2; ++pass) {
    int pen = x;
    for (char ch : text) {
      const Glyph& g = BigGlyph(static_cast<unsigned char>(ch));
      for (int gy = 0; gy < 8; ++gy)
        for (int gx = 0; gx < 6; ++gx) {
          if (!g.Set(gx, gy)) continue;
          // The body starts one row below y, so the outline's top edge lies on y itself. To the
          // left there is no such allowance: the outline of a pixel in column 0 goes to x - 1.
          int px = pen + gx, py = y + 1 + gy;
          if (pass == 1) {
            // Row 6 is the baseline, where the fade reaches the bottom colour; the clamp holds
            // that colour for descenders in row 7.
            c.Put(px, py, Mix(top, bottom, std::min(gy, 6) / 6.0f));
            continue;
          }
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) c.Put(px + dx, py + dy, outline);
        }
      // This advance must agree with TextWidth, blank width included, or text placed by its
      // measured width would end up off its mark.
      pen += (g.w == 0 ? 3 : g.w) + gap;
    }
  }
}

// Like TextWidth, but with a fixed gap of one pixel and blanks of two: "A 1" is 4 + 1 + 2 + 1 + 3
// = 11. The shadow's extra column on the right is not counted.
int TinyWidth(const std::string& text) {
  int w = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = SmallGlyph(static_cast<unsigned char>(text[i]));
    w += (g.w == 0 ? 2 : g.w) + (i + 1 < text.size() ? 1 : 0);
  }
  return w;
}

void DrawTinyText(Canvas& c, const std::string& text, int x, int y, Rgb col, Rgb shadow) {
  // Shadows first, bodies second: a shadow pixel often falls on a set pixel of the same letter,
  // and the second pass paints the body back over it.
  for (int pass = 0; pass < 2; ++pass) {
    int pen = x;
    for (char ch : text) {
      const Glyph& g = SmallGlyph(static_cast<unsigned char>(ch));
      // All seven rows are drawn, so a descender reaches y + 6 and its shadow y + 7; a caller
      // needs that much room below y.
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; gx < 4; ++gx)
          if (g.Set(gx, gy)) {
            if (pass == 0)
              c.Put(pen + gx + 1, y + gy + 1, shadow);
            else
              c.Put(pen + gx, y + gy, col);
          }
      // Has to match the widths in TinyWidth. The gap column keeps a letter's shadow, which
      // reaches one pixel past its body, off the body of the next letter.
      pen += (g.w == 0 ? 2 : g.w) + 1;
    }
  }
}

}  // namespace gen::art

// music_songs.cpp: the fourteen songs: key, tempo, form, patterns and sounds of each, and
// the alternative arrangements (remixes) that the harder charts are cut from.
#include <algorithm>

#include "music.h"
#include "music_kit.h"

namespace music {

namespace {

using namespace kit;
using synth::Osc;
using synth::Patch;

Section S(const char* name, int bars, int intensity, int prog, char melody, bool fill = false,
          bool crash = false, char turn = 'f') {
  return {name, bars, intensity, prog, melody, fill, crash, turn};
}

// Ticks of a bar start in a form, for tempo changes and stops placed by bar number.
int32_t BarTick(int bar, int beats = 4, int beat = 0) { return bar * beats * 48 + beat * 48; }

// ---- 0 Paper Lanterns: lo-fi pop, F major, 106 ------------------------------------------
Song Lanterns() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "lantern";
  d.bpm = 106;
  d.tonic = 65;  // F
  d.mode = Mode::Major;
  d.seed = 11;
  // The minor iv (B-flat minor) borrowed into the chorus and the bridge: the warm turn home.
  d.progressions = {{0, 5, 3, 4}, {3, 4, 2, 5}, {5, 3, 10, 4}, {0, 2, 3, 10}};
  d.sections = {S("intro", 4, 0, 0, 0),
                S("verse", 8, 1, 0, 'A'),
                S("pre", 4, 1, 1, 'B', true, false, 'r'),
                S("chorus", 8, 2, 2, 'C', true, true),
                S("verse", 8, 1, 0, 'A'),
                S("pre", 4, 1, 1, 'B', true, false, 'b'),
                S("chorus", 8, 2, 2, 'C', true, true),
                S("bridge", 6, 1, 3, 'B', true),
                S("climax", 8, 3, 2, 'C', true, true),
                S("outro", 2, 0, 0, 'A')};
  d.ending = 's';
  d.drums[0] = {{"hat", "x...x...x...x..."}, {"rim", "............x..."}};
  d.drums[1] = {
      {"kick", "x.....x...x....."}, {"snare", "....x.......x..."}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[2] = {{"kick", "x.....x...x....."},
                {"snare", "....x.......x..."},
                {"hat", "x.x.x.x.x.x.x.x."},
                {"shaker", "..x...x...x...x."}};
  d.drums[3] = {{"kick", "x.....x.x.x....."},
                {"snare", "....x.......x..x"},
                {"hat", "xxx.xxx.xxx.xxx."},
                {"ohat", "..............x."}};
  d.fill = {{"kick", "x.......x......."}, {"snare", "....x...x.x.xxxx"}};
  d.bass = {"R.......5.......", "R.......5.......", "R.....R.5...3...", "R.....R.5.R.A..."};
  d.comp = {"x.......x.......", "x.....x.........", "x.....x...x.....", "x..x..x...x..x.."};
  d.counter = {"x.......x.......", "", "........x.......", "x...x...x...x..."};
  d.leadRhythms = {"x...x...x.x.x...", "x.x...x.x...x...", "x...x.x.x.......", "x.......x.x.x.x.",
                   "x..x..x.x...x..."};
  d.leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "x.xxx.x.x.x.xx.."};
  d.lead = "flute";
  d.chordInst = "ep";
  d.counterInst = "glock";
  double beat = 60.0 / 106;
  s.kit["kick"] = D(Kick(110, 48, 0.16, 0.2, 0.3, 0.6));
  s.kit["snare"] = D(Snare(190, 0.09, 1500, 7000, 0.25, 0.35));  // brushed: soft noise
  s.kit["hat"] = D(Hat(0.022, 0.12));
  s.kit["ohat"] = D(Hat(0.18, 0.12));
  s.kit["crash"] = D(Crash(0.8, 0.2));
  s.kit["rim"] = D(Woody(1700, 0.02, 1.0, 0.25));
  s.kit["shaker"] = D(Shaker(0.05, 0.12));
  Patch bass = Base(Osc::Triangle, beat * 1.5, 0.12, 0.42);
  bass.subLevel = 0.6;
  bass.cutoff = 700;
  bass.decay = 0.4;
  bass.sustain = 0.6;
  s.kit["bass"] = T(bass);
  Patch ep = Base(Osc::Fm, beat * 1.2, 0.3, 0.18);
  ep.fmRatio = 1.0;
  ep.fmIndex = 2.2;
  ep.fmIndexEnd = 0.3;
  ep.fmIndexDecay = 0.35;
  ep.attack = 0.003;
  ep.decay = 0.9;
  ep.sustain = 0.25;
  ep.vibratoCents = 4;  // a slow tremble, like a worn tape
  ep.vibratoRate = 4.5;
  s.kit["ep"] = T(ep);
  Patch flute = Base(Osc::Organ, beat * 0.8, 0.12, 0.3);
  flute.partials = {1.0, 0.25, 0.08};
  flute.attack = 0.04;
  flute.sustain = 0.85;
  flute.noiseLevel = 0.06;
  flute.noiseCutoff = 2500;
  flute.vibratoCents = 14;
  flute.vibratoDelay = 0.12;
  s.kit["flute"] = T(flute);
  Patch glock = Base(Osc::Organ, 0.02, 0.35, 0.13);
  glock.partials = {1.0, 0.35, 0.15};
  glock.partialRatios = {1.0, 2.76, 5.4};
  glock.partialDecay = 2.5;
  glock.attack = 0.001;
  glock.decay = 0.5;
  glock.sustain = 0.0;
  s.kit["glock"] = T(glock);
  return s;
}

// ---- 1 Copper Rush: breakbeat, E minor, 172 ---------------------------------------------
Song Copper() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "copper";
  d.bpm = 172;
  d.tonic = 64;  // E
  d.mode = Mode::Minor;
  d.seed = 23;
  d.progressions = {{0, 0, 5, 6}, {0, 3, 5, 4}, {5, 6, 0, 0}, {3, 4, 0, 6}};
  d.sections = {S("intro", 8, 0, 0, 0, true),
                S("a", 16, 1, 0, 'A', true),
                S("break", 8, 1, 3, 'B', true, false, 'b'),
                S("a", 8, 2, 0, 'A', true, false, 'r'),
                S("drop", 16, 2, 2, 'C', true, true),
                S("breakdown", 8, 0, 3, 'B', true),
                S("drop", 8, 3, 1, 'C', true, true),
                S("outro", 8, 1, 0, 0)};
  d.ending = 'c';
  d.drums[0] = {
      {"kick", "x.x.......x....."}, {"snare", "....x..x.x..x..."}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[1] = {{"kick", "x.x.......x....."},
                {"snare", "....x..x.x..x..."},
                {"snareg", "......x.......x."},
                {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[2] = {{"kick", "x.x.......xx...."},
                {"snare", "....x..x.x..x..."},
                {"snareg", "......x....x..x."},
                {"ride", "x.x.x.x.x.x.x.x."}};
  d.drums[3] = {{"kick", "x.x...x...xx...."},
                {"snare", "....x..x.x..x..x"},
                {"snareg", ".x....x....x..x."},
                {"hat", "xxxxxxxxxxxxxxxx"},
                {"ohat", "......x.......x."}};
  d.fill = {{"kick", "x.x............."},
            {"snare", "....x.x.x.xxxxxx"},
            {"tomh", "........x.x....."},
            {"toml", "............x.x."}};
  d.bass = {"R.........R.....", "R..R......R..5..", "R..R..R...R..5.O", "R.RR..R.R.R..5.O"};
  d.comp = {"", "......x.........", "...x......x.....", "...x..x...x...x."};
  d.leadRhythms = {"x.x.x...x.x.x...", "x...x.x.x...x.x.", "x.x...x.x.x.x..."};
  d.leadRhythmsBusy = {"x.xxx.x.x.xxx.x.", "x.x.xxx.x.x.x.x."};
  d.lead = "square";
  d.chordInst = "stab";
  s.kit["kick"] = D(Kick(160, 52, 0.12, 0.5, 1.2, 0.7));
  s.kit["snare"] = D(Snare(210, 0.11, 1200, 9000, 0.5, 0.6));
  s.kit["snareg"] = D(Snare(230, 0.05, 1800, 8000, 0.3, 0.25));
  s.kit["hat"] = D(Hat(0.025, 0.16, 450));
  s.kit["ohat"] = D(Hat(0.2, 0.16, 450));
  s.kit["ride"] = D(Hat(0.35, 0.12, 300));
  s.kit["crash"] = D(Crash(0.7, 0.25));
  s.kit["tomh"] = D(Tom(200, 0.15));
  s.kit["toml"] = D(Tom(120, 0.2));
  Patch bass = Base(Osc::Saw, 0.18, 0.06, 0.42);
  bass.unison = 2;
  bass.detuneCents = 10;
  bass.cutoff = 260;
  bass.cutoffEnv = 2200;
  bass.cutoffDecay = 0.1;
  bass.resonance = 0.55;
  bass.drive = 2.0;  // the growl
  s.kit["bass"] = T(bass);
  Patch stab = Base(Osc::Saw, 0.1, 0.08, 0.2);
  stab.unison = 3;
  stab.detuneCents = 16;
  stab.cutoff = 1200;
  stab.cutoffEnv = 3500;
  stab.cutoffDecay = 0.07;
  s.kit["stab"] = T(stab);
  Patch sq = Base(Osc::Square, 0.16, 0.08, 0.24);
  sq.cutoff = 3800;
  sq.vibratoCents = 12;
  sq.vibratoDelay = 0.1;
  s.kit["square"] = T(sq);
  return s;
}

// ---- 2 Tidepool Lullaby: ambient chiptune in three, D major, 115 ------------------------
Song Tidepool() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "tidepool";
  d.bpm = 115;
  d.tonic = 62;  // D
  d.mode = Mode::Major;
  d.beats = 3;
  d.seed = 37;
  d.progressions = {{0, 3, 5, 4}, {0, 4, 5, 3}, {3, 0, 4, 4}, {5, 3, 0, 4}};
  d.sections = {S("intro", 4, 0, 0, 0),
                S("a", 12, 1, 0, 'A'),
                S("b", 6, 2, 3, 'B', true, false, 'r'),
                S("a", 12, 1, 0, 'A'),
                S("c", 12, 2, 2, 'C', true, true),
                S("pool", 8, 0, 1, 'B', true, false, 'b'),
                S("c", 12, 3, 2, 'C', true, true),
                S("outro", 6, 0, 0, 0)};
  d.ending = 's';
  d.drums[0] = {{
      "shaker",
      "....x.......",
  }};
  d.drums[1] = {{"kick", "x..........."}, {"hat", "....x...x..."}};
  d.drums[2] = {{"kick", "x.......x..."}, {"snare", "....x......."}, {"hat", "x.x.x.x.x.x."}};
  d.drums[3] = {{"kick", "x.....x....."},
                {"snare", "....x.....x."},
                {"hat", "xxx.xxx.xxx."},
                {"shaker", "..x...x...x."}};
  d.fill = {{"kick", "x..........."}, {"snare", "....x.x.xxxx"}};
  d.bass = {"R...........", "R...........", "R.......5...", "R...5...O..."};
  d.comp = {"x...........", "x...........", "x...........", "x.....x....."};
  d.arp = {"0...1...2...", "0.1.2.3.2.1.", "0.2.1.3.2.4.", "0.1.2.3.4.3."};
  d.leadRhythms = {"x...x...x...", "x.x.x...x...", "x.......x.x.", "x...x.x.x.x."};
  d.leadRhythmsBusy = {"x.x.x.x.x.x.", "xxx.x.x.xxx."};
  d.lead = "marimba";
  d.bassInst = "sub";
  d.chordInst = "pad";
  d.arpInst = "bells";
  double beat = 60.0 / 115;
  s.kit["kick"] = D(Kick(90, 45, 0.14, 0.0, 0.0, 0.5));
  synth::Drum sn = Snare(300, 0.06, 2500, 9000, 0.2, 0.25);
  sn.chip = true;
  s.kit["snare"] = D(sn);
  synth::Drum hat = Hat(0.02, 0.09, 500);
  hat.chip = true;
  s.kit["hat"] = D(hat);
  s.kit["shaker"] = D(Shaker(0.04, 0.09));
  s.kit["crash"] = D(Crash(1.0, 0.14, 300));
  Patch sub = Base(Osc::Sine, beat * 1.5, 0.2, 0.45);
  sub.attack = 0.02;
  sub.sustain = 0.8;
  s.kit["sub"] = T(sub);
  Patch pad = Base(Osc::Triangle, beat * 1.8, 0.3, 0.09);
  pad.unison = 3;
  pad.detuneCents = 9;
  pad.attack = 0.35;
  pad.sustain = 0.9;
  pad.bitCrush = 48;  // a soft chip grain
  s.kit["pad"] = T(pad);
  Patch mar = Base(Osc::Organ, 0.02, 0.3, 0.3);
  mar.partials = {1.0, 0.25, 0.06};
  mar.partialRatios = {1.0, 3.93, 9.2};
  mar.partialDecay = 6;
  mar.attack = 0.001;
  mar.decay = 0.3;
  mar.sustain = 0;
  s.kit["marimba"] = T(mar);
  Patch bell = Base(Osc::Fm, 0.02, 0.6, 0.12);
  bell.fmRatio = 3.01;
  bell.fmIndex = 2.5;
  bell.fmIndexEnd = 0.2;
  bell.fmIndexDecay = 0.4;
  bell.attack = 0.001;
  bell.decay = 0.7;
  bell.sustain = 0;
  bell.echoTime = beat * 0.75;
  bell.echoFeedback = 0.3;
  bell.echoLevel = 0.35;
  bell.length = 1.2;
  s.kit["bells"] = T(bell);

  // -EX- (remix): the same sounds in a driving four with sixteenth bells and broken drums.
  SongDef a = d;
  a.beats = 4;
  a.seed = 41;
  a.sections = {S("intro", 4, 1, 0, 0, true),      S("a", 8, 2, 0, 'A', true),
                S("b", 8, 3, 3, 'B', true, true),  S("a", 8, 2, 0, 'A', true),
                S("c", 12, 3, 2, 'C', true, true), S("pool", 4, 1, 1, 0, true),
                S("c", 8, 3, 2, 'C', true, true),  S("outro", 4, 1, 0, 'A')};
  a.drums[0] = {{"kick", "x.......x......."}, {"hat", "..x...x...x...x."}};
  a.drums[1] = {
      {"kick", "x.....x...x....."}, {"snare", "....x.......x..."}, {"hat", "x.x.x.x.x.x.x.x."}};
  a.drums[2] = {{"kick", "x.....x.x.x....."},
                {"snare", "....x..x....x..."},
                {"hat", "xxx.xxx.xxx.xxx."},
                {"shaker", "..x...x...x...x."}};
  a.drums[3] = {{"kick", "x.x...x.x.x...x."},
                {"snare", "....x..x.x..x..x"},
                {"hat", "xxxxxxxxxxxxxxxx"},
                {"shaker", "..x...x...x...x."}};
  a.fill = {{"kick", "x.x.....x......."}, {"snare", "....x.x.xxxxxxxx"}};
  a.bass = {"R.......R.......", "R..R..R...R..5..", "R.RR..R.R.R..5.O", "R.RR.RR.R.RR.5.O"};
  a.comp = {"x.......x.......", "x.......x.......", "x.....x...x.....", "x..x..x...x..x.."};
  a.arp = {"0.1.2.3.2.1.2.3.", "0.1.2.3.4.3.2.1.", "0121012101210121", "0123432101234321"};
  a.leadRhythms = {"x.x.x.x.x.x.x...", "x..x..x.x.x.x.x.", "x.x...x.x.xxx..."};
  a.leadRhythmsBusy = {"x.xxx.x.xxx.x.x.", "xx.x.xx.x.xx.xx."};
  s.alt = a;
  return s;
}

// ---- 3 Iron Orchard Overture: synth rock, A minor, 155 ----------------------------------
Song Orchard() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "orchard";
  d.bpm = 155;
  d.tonic = 69;  // A
  d.mode = Mode::Minor;
  d.seed = 53;
  d.progressions = {{0, 5, 2, 6}, {0, 6, 5, 4}, {5, 6, 0, 0}, {3, 5, 4, 4}};
  d.powerChords = true;
  d.chordVoices = 2;
  d.sections = {S("intro", 8, 0, 0, 0, true, true),
                S("verse", 16, 1, 0, 'A', true),
                S("pre", 4, 2, 3, 'B', true, false, 'r'),
                S("chorus", 16, 2, 2, 'C', true, true),
                S("verse", 8, 1, 1, 'A', true, false, 'b'),
                S("pre", 4, 2, 3, 'B', true, false, 'r'),
                S("chorus", 16, 2, 2, 'C', true, true),
                S("solo", 8, 3, 2, 'C', true, true),
                S("outro", 8, 1, 0, 0)};
  d.ending = 'c';
  d.drums[0] = {{"kick", "x.......x......."}, {"ride", "x...x...x...x..."}};
  d.drums[1] = {
      {"kick", "x.......x.x....."}, {"snare", "....x.......x..."}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[2] = {{"kick", "x.......x.x....."},
                {"snare", "....x.......x..."},
                {"ride", "x.x.x.x.x.x.x.x."},
                {"ohat", "..............x."}};
  d.drums[3] = {{"kick", "x.x.....x.x.x..."},
                {"snare", "....x.......x..."},
                {"ride", "x.x.x.x.x.x.x.x."},
                {"ohat", "......x.......x."}};
  d.fill = {{"kick", "x..............."},
            {"tomh", "x.x............."},
            {"tomm", "....x.x........."},
            {"toml", "........x.x....."},
            {"snare", "............xxxx"}};
  d.bass = {"R.......R.......", "R.R.R.R.R.R.R.R.", "R.R.R.R.5.5.R.R.", "RRR.RRR.R.R.5.5."};
  d.comp = {"x...............", "x.......x.......", "x.....x...x.....", "x.x...x.x.x...x."};
  d.leadRhythms = {"x...x.x.x.......", "x.x.x...x...x...", "x...x...x.x.x.x."};
  d.leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "x.xxx.x.xxx.x.x."};
  d.lead = "brass";
  d.chordInst = "power";
  s.kit["kick"] = D(Kick(140, 50, 0.14, 0.4, 0.8, 0.75));
  s.kit["snare"] = D(Snare(200, 0.14, 900, 8000, 0.6, 0.6));
  s.kit["hat"] = D(Hat(0.022, 0.15, 400));
  s.kit["ohat"] = D(Hat(0.22, 0.15, 400));
  s.kit["ride"] = D(Hat(0.4, 0.12, 330));
  s.kit["crash"] = D(Crash(1.0, 0.28, 340));
  s.kit["tomh"] = D(Tom(190));
  s.kit["tomm"] = D(Tom(145));
  s.kit["toml"] = D(Tom(100, 0.3));
  Patch bass = Base(Osc::Saw, 0.16, 0.06, 0.4);
  bass.cutoff = 900;
  bass.drive = 4;
  bass.subLevel = 0.3;
  s.kit["bass"] = T(bass);
  Patch power = Base(Osc::Saw, 0.5, 0.12, 0.14);
  power.unison = 2;
  power.detuneCents = 12;
  power.drive = 5;
  power.cutoff = 2600;
  power.sustain = 0.8;
  power.decay = 0.5;
  s.kit["power"] = T(power);
  Patch brass = Base(Osc::Saw, 0.22, 0.1, 0.26);
  brass.unison = 2;
  brass.detuneCents = 7;
  brass.attack = 0.03;
  brass.cutoff = 900;
  brass.cutoffEnv = 2800;
  brass.cutoffDecay = 0.18;
  brass.vibratoCents = 10;
  s.kit["brass"] = T(brass);
  return s;
}

// ---- 4 Neon Ferry to Midnight: synthwave, C minor, 152 ----------------------------------
Song Ferry() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "ferry";
  d.bpm = 152;
  d.tonic = 60;  // C
  d.mode = Mode::Minor;
  d.seed = 67;
  d.progressions = {{0, 5, 2, 6}, {5, 6, 0, 0}, {3, 5, 6, 0}, {0, 6, 5, 6}};
  d.sections = {S("intro", 8, 0, 0, 0),
                S("verse", 16, 1, 0, 'A', true),
                S("chorus", 16, 2, 1, 'C', true, true),
                S("night", 8, 0, 3, 'B', true, false, 'b'),
                S("verse", 8, 1, 0, 'A'),
                S("chorus", 16, 2, 1, 'C', true, true, 'r'),
                S("climax", 8, 3, 1, 'C', true, true),
                S("outro", 8, 0, 0, 0)};
  d.ending = 's';
  d.drums[0] = {{"kick", "x.......x......."}, {"hat", "..x...x...x...x."}};
  d.drums[1] = {
      {"kick", "x...x...x...x..."}, {"snare", "....x.......x..."}, {"hat", "..x...x...x...x."}};
  d.drums[2] = {{"kick", "x...x...x...x..."},
                {"snare", "....x.......x..."},
                {"hat", "x.x.x.x.x.x.x.x."},
                {"ohat", "..x...........x."}};
  d.drums[3] = {{"kick", "x...x...x...x..."},
                {"snare", "....x.......x..."},
                {"clap", "....x.......x..."},
                {"hat", "xxxxxxxxxxxxxxxx"},
                {"ohat", "..x...x...x...x."}};
  d.fill = {{"kick", "x..............."},
            {"tomh", "........x.x....."},
            {"toml", "............x.x."},
            {"snare", "....x.x........."}};
  d.bass = {"R.R.R.R.R.R.R.R.", "R.O.R.O.R.O.R.O.", "R.O.R.O.R.O.5.O.", "RORORORORORO5O5O"};
  d.comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."};
  d.arp = {"", "", "0...2...1...3...", "0.1.2.3.2.1.2.3."};
  d.leadRhythms = {"x.....x.x.......", "x...x...x.x.x...", "x.x.x.....x.x..."};
  d.leadRhythmsBusy = {"x.x.x.x.x.xxx.x.", "x.xxx.x.x.x.x.x."};
  d.lead = "saw";
  d.arpInst = "sparkle";
  double beat = 60.0 / 152;
  s.kit["kick"] = D(Kick(130, 45, 0.18, 0.3, 0.5, 0.75));
  synth::Drum sn = Snare(180, 0.09, 700, 7000, 0.5, 0.55);
  sn.length = 0.2;  // gated: the reverb stops short
  s.kit["snare"] = D(sn);
  s.kit["clap"] = D(Clap(0.1, 0.3));
  s.kit["hat"] = D(Hat(0.022, 0.12, 480));
  s.kit["ohat"] = D(Hat(0.15, 0.12, 480));
  s.kit["crash"] = D(Crash(1.0, 0.24));
  s.kit["tomh"] = D(Tom(170, 0.3));
  s.kit["toml"] = D(Tom(110, 0.35));
  Patch bass = Base(Osc::Saw, 0.1, 0.05, 0.38);
  bass.cutoff = 380;
  bass.cutoffEnv = 1800;
  bass.cutoffDecay = 0.06;
  bass.resonance = 0.4;
  s.kit["bass"] = T(bass);
  Patch pad = Base(Osc::Saw, beat * 1.5, 0.3, 0.13);
  pad.unison = 4;
  pad.detuneCents = 18;
  pad.attack = 0.3;
  pad.cutoff = 1400;
  pad.sustain = 0.9;
  s.kit["pad"] = T(pad);
  Patch saw = Base(Osc::Saw, beat * 0.8, 0.15, 0.28);
  saw.unison = 3;
  saw.detuneCents = 10;
  saw.cutoff = 3500;
  saw.vibratoCents = 10;
  saw.echoTime = beat * 0.75;
  saw.echoFeedback = 0.25;
  saw.echoLevel = 0.3;
  saw.length = beat * 3;
  s.kit["saw"] = T(saw);
  Patch sp = Base(Osc::Fm, 0.01, 0.25, 0.1);
  sp.fmRatio = 2;
  sp.fmIndex = 1.5;
  sp.fmIndexEnd = 0.2;
  sp.attack = 0.001;
  sp.decay = 0.25;
  sp.sustain = 0;
  s.kit["sparkle"] = T(sp);
  return s;
}

// ---- 5 Sugar Comet: chip pop, G major, 170 ----------------------------------------------
Song Comet() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "comet";
  d.bpm = 170;
  d.tonic = 67;  // G
  d.mode = Mode::Major;
  d.seed = 79;
  d.progressions = {{0, 4, 5, 3}, {3, 4, 0, 0}, {5, 3, 0, 4}, {3, 0, 4, 5}};
  d.sections = {S("intro", 4, 0, 0, 0, true),
                S("verse", 12, 1, 0, 'A', true, false, 'r'),
                S("chorus", 16, 2, 2, 'C', true, true),
                S("verse", 12, 1, 0, 'A', true, false, 'b'),
                S("chorus", 16, 2, 2, 'C', true, true),
                S("bridge", 8, 1, 3, 'B', true),
                S("chorus", 16, 2, 2, 'C', true, true, 'r'),
                S("climax", 8, 3, 1, 'C', true, true),
                S("outro", 4, 0, 0, 0)};
  d.ending = 'c';
  d.drums[0] = {{"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[1] = {
      {"kick", "x.......x......."}, {"snare", "....x.......x..."}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[2] = {{"kick", "x.....x.x......."},
                {"snare", "....x.......x..."},
                {"hat", "x.x.x.x.x.x.x.x."},
                {"noise", ".............x.."}};
  d.drums[3] = {
      {"kick", "x.x...x.x.x....."}, {"snare", "....x..x....x.x."}, {"hat", "x.xxx.xxx.xxx.xx"}};
  d.fill = {
      {"kick", "x.......x......."}, {"snare", "....x.x.x.x.xxxx"}, {"noise", "..............x."}};
  d.bass = {"R.......R.......", "R...R...5...R...", "R.R.5.R.R.R.5.O.", "R.ROR.R.5.5OR.A."};
  d.comp = {"x...............", "..x...x...x...x.", "..x...x...x...x.", "x.x.x.x.x.x.x.x."};
  d.leadRhythms = {"x.x.x.x.x...x...", "x...x.x.x.x.x...", "x.x...x.x.x.x.x."};
  d.leadRhythmsBusy = {"x.xxx.xxx.xxx.x.", "x.x.x.xxx.x.xxx."};
  d.lead = "triangle";
  d.chordInst = "square";
  s.kit["kick"] = D([] {
    synth::Drum k = Kick(180, 50, 0.09, 0.0, 0.0, 0.6);
    k.chip = true;
    return k;
  }());
  synth::Drum sn = Snare(260, 0.08, 1000, 9000, 0.4, 0.4);
  sn.chip = true;
  s.kit["snare"] = D(sn);
  synth::Drum hat = Shaker(0.025, 0.14);
  hat.chip = true;
  hat.noiseAttack = 0;
  s.kit["hat"] = D(hat);
  synth::Drum noise = Shaker(0.15, 0.15);
  noise.chip = true;
  noise.noiseLow = 2000;
  s.kit["noise"] = D(noise);
  synth::Drum crash = Crash(0.6, 0.18);
  crash.chip = true;
  s.kit["crash"] = D(crash);
  Patch bass = Base(Osc::Chip, 0.14, 0.03, 0.3);
  bass.pulseWidth = 0.5;
  bass.bitCrush = 16;
  s.kit["bass"] = T(bass);
  Patch sq = Base(Osc::Chip, 0.1, 0.04, 0.09);
  sq.pulseWidth = 0.25;
  sq.bitCrush = 16;
  sq.decay = 0.15;
  sq.sustain = 0.5;
  s.kit["square"] = T(sq);
  Patch tri = Base(Osc::Triangle, 0.16, 0.05, 0.3);
  tri.bitCrush = 16;
  tri.vibratoCents = 18;
  tri.vibratoDelay = 0.09;
  tri.vibratoRate = 7;
  s.kit["triangle"] = T(tri);
  return s;
}

// ---- 6 Velvet Static: funk, B-flat minor, 112 -------------------------------------------
Song Velvet() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "velvet";
  d.bpm = 112;
  d.tonic = 70;  // B-flat
  d.mode = Mode::Minor;
  d.seed = 97;
  d.progressions = {{0, 3, 0, 3}, {5, 6, 0, 0}, {0, 6, 5, 4}, {3, 4, 0, 0}};
  d.sections = {S("intro", 4, 0, 0, 0),
                S("vamp", 12, 1, 0, 'A', true),
                S("chorus", 8, 2, 2, 'C', true, true),
                S("vamp", 8, 1, 0, 'A', true, false, 'b'),
                S("chorus", 8, 2, 2, 'C', true, true),
                S("bridge", 8, 1, 1, 'B', true, false, 'r'),
                S("climax", 8, 3, 2, 'C', true, true),
                S("outro", 6, 1, 0, 0)};
  d.ending = 'c';
  d.drums[0] = {{"kick", "x..............."}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[1] = {{"kick", "x.....x...x....."},
                {"snare", "....x.......x..."},
                {"ghost", ".......x.x....x."},
                {"hat", "xxxxxxxxxxxxxxxx"},
                {"ohat", "..............x."}};
  d.drums[2] = {{"kick", "x.....x...x....."},    {"snare", "....x.......x..."},
                {"ghost", ".......x.x....x."},   {"hat", "xxxxxxxxxxxxxxxx"},
                {"cowbell", "..x...x...x...x."}, {"clap", "....x.......x..."}};
  d.drums[3] = {{"kick", "x.x...x...x..x.."},  {"snare", "....x.......x..."},
                {"ghost", ".x.....x.x....x."}, {"hat", "xxxxxxxxxxxxxxxx"},
                {"conga", "x..x..x...x..x.."}, {"ohat", "......x.......x."}};
  d.fill = {{"kick", "x..............."},
            {"snare", "....x..x..x....."},
            {"tomh", "........x.x....."},
            {"toml", "............x.x."}};
  d.bass = {"R...............", "R..R..O...R.5...", "R..R..O.R.R.5.O.", "R.RR.RO.R.RR5.OA"};
  d.comp = {"....x.......x...", "..x..x.x..x..x..", "..x..x.x..x..x..", "x.x.xx.x.x.xx.x."};
  d.counter = {"x...............", "", "x.......x.......", "x...x...x...x..."};
  d.leadRhythms = {"x..x..x.....x...", "..x..x..x.x.....", "x.x...x...x..x.."};
  d.leadRhythmsBusy = {"x.xx.x.xx.x.xx.x", "x..xx.x.x.xx.x.."};
  d.lead = "brass";
  d.chordInst = "clav";
  d.counterInst = "strings";
  double beat = 60.0 / 112;
  s.kit["kick"] = D(Kick(120, 50, 0.12, 0.4, 0.4, 0.7));
  s.kit["snare"] = D(Snare(220, 0.08, 1500, 9000, 0.5, 0.55));
  s.kit["ghost"] = D(Snare(240, 0.04, 2000, 8000, 0.3, 0.18));
  s.kit["hat"] = D(Hat(0.022, 0.1, 520));
  s.kit["ohat"] = D(Hat(0.16, 0.12, 520));
  s.kit["crash"] = D(Crash(0.9, 0.22));
  s.kit["clap"] = D(Clap(0.09, 0.28));
  s.kit["tomh"] = D(Tom(210, 0.2));
  s.kit["toml"] = D(Tom(130, 0.25));
  s.kit["cowbell"] = D(Woody(800, 0.06, 2.5, 0.16));
  s.kit["conga"] = D(Woody(260, 0.12, 0.6, 0.3));
  Patch bass = Base(Osc::Pluck, 0.2, 0.08, 0.45);
  bass.pluckBright = 0.95;
  bass.pluckDamp = 0.993;
  bass.cutoff = 1800;
  bass.cutoffEnv = 3000;
  bass.cutoffDecay = 0.03;
  bass.drive = 0.8;
  bass.subLevel = 0.4;
  s.kit["bass"] = T(bass);
  Patch clav = Base(Osc::Pulse, 0.09, 0.05, 0.1);
  clav.pulseWidth = 0.2;
  clav.cutoff = 1500;
  clav.cutoffEnv = 4500;
  clav.cutoffDecay = 0.04;
  clav.resonance = 0.45;
  s.kit["clav"] = T(clav);
  Patch brass = Base(Osc::Saw, 0.14, 0.08, 0.3);
  brass.unison = 3;
  brass.detuneCents = 9;
  brass.attack = 0.015;
  brass.cutoff = 1300;
  brass.cutoffEnv = 3500;
  brass.cutoffDecay = 0.1;
  s.kit["brass"] = T(brass);
  Patch str = Base(Osc::Saw, beat * 1.5, 0.25, 0.08);
  str.unison = 4;
  str.detuneCents = 14;
  str.attack = 0.2;
  str.cutoff = 2800;
  str.vibratoCents = 8;
  s.kit["strings"] = T(str);
  return s;
}

// ---- 7 Glass Cathedral Bells: baroque electronic, D minor, 153 --------------------------
Song Cathedral() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "cathedral";
  d.bpm = 153;
  d.tonic = 62;  // D
  d.mode = Mode::Minor;
  d.seed = 109;
  d.halfBarChords = true;
  d.harmonicMinor = true;  // the dominant takes the leading tone
  d.progressions = {{0, 3, 6, 2, 5, 1, 4, 0},
                    {5, 2, 3, 4, 0, 5, 4, 4},
                    {0, 5, 3, 4, 0, 3, 4, 0},
                    {2, 6, 0, 4, 5, 3, 4, 4}};
  d.sections = {S("intro", 4, 0, 0, 0),
                S("ritornello", 12, 1, 0, 'A', true),
                S("episode", 8, 1, 1, 'B', true, false, 'b'),
                S("ritornello", 8, 1, 0, 'A'),
                S("fugato", 16, 3, 2, 'C', true, true, 'r'),
                S("toccata", 12, 2, 3, 0, true),
                S("ritornello", 16, 3, 2, 'C', true, true),
                S("outro", 4, 0, 0, 0)};
  d.ending = 'r';
  d.drums[0] = {};
  d.drums[1] = {{"kick", "x.......x......."}, {"hat", "..x...x...x...x."}};
  d.drums[2] = {
      {"kick", "x.......x......."}, {"snare", "....x.......x..."}, {"hat", "..x...x...x...x."}};
  d.drums[3] = {
      {"kick", "x...x...x...x..."}, {"snare", "....x.......x..."}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.fill = {{"kick", "x......."}, {"snare", "........x.x.xxxx"}};
  d.bass = {"R.......R.......", "R...5...R...5...", "R.R.5.5.R.R.5.5.", "R.O.5.O.R.O.5.O."};
  d.comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."};
  d.arp = {"", "", "0.1.2.1.0.1.2.1.", ""};
  d.counter = {"x...............", "x...............", "x.......x.......", "x...x...x...x..."};
  d.leadRhythms = {"x.x.x.x.x...x...", "x...x.x.x.x.x.x.", "x.xxx.x.x.x.x..."};
  d.leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "xxx.x.x.xxx.x.x.", "x.xxx.x.x.xxx.x."};
  d.lead = "harp";
  d.bassInst = "pedal";
  d.chordInst = "organ";
  d.arpInst = "harp";
  d.counterInst = "bells";
  double beat = 60.0 / 153;
  s.kit["kick"] = D(Kick(120, 48, 0.15, 0.2, 0.3, 0.6));
  s.kit["snare"] = D(Snare(190, 0.12, 1000, 7000, 0.4, 0.42));
  s.kit["hat"] = D(Hat(0.022, 0.1, 380));
  s.kit["crash"] = D(Crash(1.2, 0.2, 300));
  Patch pedal = Base(Osc::Organ, beat * 1.6, 0.1, 0.4);
  pedal.partials = {1.0, 0.5, 0.2, 0.1};
  pedal.attack = 0.02;
  pedal.sustain = 1.0;
  s.kit["pedal"] = T(pedal);
  Patch organ = Base(Osc::Organ, beat * 1.9, 0.12, 0.1);
  organ.partials = {1.0, 0.8, 0.5, 0.3, 0.25, 0, 0, 0.15};
  organ.attack = 0.015;
  organ.sustain = 1.0;
  organ.vibratoCents = 3;
  organ.vibratoRate = 6.5;
  organ.vibratoDelay = 0.0;
  s.kit["organ"] = T(organ);
  Patch harp = Base(Osc::Pluck, 0.05, 0.25, 0.26);
  harp.pluckBright = 1.0;
  harp.pluckDamp = 0.996;
  harp.highPass = 180;
  harp.sustain = 1.0;
  harp.gate = 0.35;
  harp.length = 0.6;
  s.kit["harp"] = T(harp);
  // Tubular bells: a clear strike note over partials that stretch away from the harmonics.
  Patch bells = Base(Osc::Organ, 0.02, 0.9, 0.15);
  bells.partials = {1.0, 0.6, 0.4, 0.25, 0.2};
  bells.partialRatios = {1.0, 2.0, 3.01, 4.17, 5.43};
  bells.partialDecay = 1.2;
  bells.attack = 0.001;
  bells.decay = 1.2;
  bells.sustain = 0;
  bells.length = 1.2;
  s.kit["bells"] = T(bells);

  // -MAX-: every section one step busier, running sixteenths, and two held breaths (stops).
  SongDef a = d;
  a.seed = 113;
  a.sections = {S("intro", 8, 1, 0, 0, true),      S("a", 16, 2, 0, 'A', true),
                S("b", 8, 2, 1, 'B', true, true),  S("a", 8, 2, 0, 'A', true),
                S("c", 16, 3, 2, 'C', true, true), S("toccata", 8, 2, 3, 0, true),
                S("c", 16, 3, 2, 'C', true, true), S("outro", 4, 1, 0, 0)};
  a.arp = {"0.1.2.1.0.1.2.1.", "", "0121012101210121", ""};
  a.leadRhythms = {"x.x.x.x.x.x.x.x.", "x.xxx.x.x.xxx.x.", "xxx.x.x.xxx.x.x."};
  a.stops = {{BarTick(40) - 48, 48}, {BarTick(64) - 48, 48}};
  s.alt = a;
  return s;
}

// ---- 8 Kite Festival Morning: folk dance, E major, 147 ----------------------------------
Song Kite() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "kite";
  d.bpm = 147;
  d.tonic = 64;  // E
  d.mode = Mode::Major;
  d.seed = 127;
  d.progressions = {{0, 3, 4, 0}, {0, 4, 5, 3}, {3, 0, 4, 0}, {5, 3, 4, 0}};
  d.sections = {S("intro", 8, 0, 0, 0),
                S("a", 8, 1, 0, 'A'),
                S("a", 8, 1, 0, 'A', true),
                S("b", 8, 2, 3, 'B', true, true, 'b'),
                S("a", 8, 1, 0, 'A'),
                S("c", 16, 2, 1, 'C', true, true),
                S("dance", 8, 2, 2, 0, true, false, 'r'),
                S("c", 16, 3, 1, 'C', true, true),
                S("outro", 8, 1, 0, 0)};
  d.ending = 'c';
  d.drums[0] = {{"shaker", "x.x.x.x.x.x.x.x."}, {"congal", "x.......x......."}};
  d.drums[1] = {{"kick", "x.......x......."},
                {"congah", "...x...x...x..x."},
                {"congal", "x.....x...x....."},
                {"shaker", "x.x.x.x.x.x.x.x."}};
  d.drums[2] = {{"kick", "x.......x......."},   {"congah", "...x...x...x..x."},
                {"congal", "x.....x...x....."}, {"shaker", "x.x.x.x.x.x.x.x."},
                {"tamb", "....x.......x..."},   {"clap", "....x.......x..."}};
  d.drums[3] = {{"kick", "x...x...x...x..."},   {"congah", "...x...x...x..x."},
                {"congal", "x.....x...x....."}, {"bongo", "x.xx.xx.x.xx.xx."},
                {"tamb", "....x.......x..."},   {"shaker", "x.x.x.x.x.x.x.x."}};
  d.fill = {{"congah", "x.x.x.x.x.x.xxxx"},
            {"congal", "x...x...x...x..."},
            {"bongo", "..x...x...x.x.x."}};
  d.bass = {"R.......5.......", "R...5...R...5...", "R.5.R.5.R.5.O.5.", "R.5.O.5.R.5.O.A."};
  d.comp = {"x.......x.......", "..x...x...x...x.", "..x...x...x...x.", "x.x.x.x.x.x.x.x."};
  d.arp = {"", "", "0.1.2.1.3.1.2.1.", "0.1.2.1.0.1.2.1."};
  d.leadRhythms = {"x.x.x.x.x...x...", "x..xx.x.x.x.x...", "x.x.x...x.x.x.x."};
  d.leadRhythmsBusy = {"x.xxx.xxx.x.xxx.", "x.x.xxx.x.x.xxx."};
  d.lead = "whistle";
  d.chordInst = "accordion";
  d.arpInst = "mandolin";
  double beat = 60.0 / 147;
  s.kit["kick"] = D(Kick(95, 55, 0.2, 0.1, 0.0, 0.6));  // a frame drum
  s.kit["congah"] = D(Woody(330, 0.1, 0.5, 0.35));
  s.kit["congal"] = D(Woody(220, 0.14, 0.5, 0.38));
  s.kit["bongo"] = D(Woody(480, 0.06, 0.8, 0.25));
  s.kit["shaker"] = D(Shaker(0.03, 0.13));
  synth::Drum tamb = Hat(0.12, 0.14, 600);
  tamb.noiseLevel = 0.8;
  s.kit["tamb"] = D(tamb);
  s.kit["clap"] = D(Clap(0.08, 0.25));
  s.kit["crash"] = D(Crash(0.8, 0.18, 420));
  Patch bass = Base(Osc::Pluck, 0.3, 0.1, 0.45);
  bass.pluckBright = 0.45;
  bass.pluckDamp = 0.995;
  bass.cutoff = 1300;
  bass.sustain = 1.0;
  s.kit["bass"] = T(bass);
  Patch acc = Base(Osc::Pulse, beat * 0.9, 0.08, 0.08);
  acc.pulseWidth = 0.35;
  acc.unison = 2;
  acc.detuneCents = 12;  // the musette beat of two reeds
  acc.attack = 0.02;
  acc.cutoff = 2600;
  acc.sustain = 0.9;
  s.kit["accordion"] = T(acc);
  Patch wh = Base(Osc::Sine, beat * 0.7, 0.08, 0.26);
  wh.attack = 0.025;
  wh.sustain = 0.9;
  wh.noiseLevel = 0.05;
  wh.noiseCutoff = 3000;
  wh.vibratoCents = 22;
  wh.vibratoRate = 6.2;
  wh.vibratoDelay = 0.08;
  wh.pitchDropCents = -40;  // slides up into the note
  wh.pitchDropTime = 0.02;
  s.kit["whistle"] = T(wh);
  Patch man = Base(Osc::Pluck, 0.1, 0.12, 0.16);
  man.pluckBright = 0.85;
  man.pluckDamp = 0.994;
  man.sustain = 1.0;
  man.length = 0.5;
  s.kit["mandolin"] = T(man);

  // Evening Wind: slower and wistful, its own sounds, the tempo easing back at the end.
  SongDef a;
  a.folder = "kite";
  a.bpm = 131;
  a.tonic = 64;
  a.mode = Mode::Major;
  a.seed = 131;
  a.progressions = {{5, 3, 0, 4}, {3, 4, 5, 5}, {0, 4, 5, 3}, {3, 0, 4, 4}};
  a.sections = {S("intro", 4, 1, 0, 0),           S("a", 12, 2, 0, 'A', true),
                S("b", 8, 2, 1, 'B', true, true), S("c", 12, 3, 2, 'C', true, true),
                S("dusk", 4, 1, 3, 0, true),      S("c", 12, 3, 2, 'C', true, true),
                S("outro", 4, 1, 0, 'A')};
  a.drums[0] = {{"shakereve", "x.x.x.x.x.x.x.x."}};
  a.drums[1] = {{"kickeve", "x.......x......."},
                {"shakereve", "x.x.x.x.x.x.x.x."},
                {"congaeve", "...x......x....."}};
  a.drums[2] = {{"kickeve", "x.......x......."},
                {"shakereve", "xxxxxxxxxxxxxxxx"},
                {"congaeve", "...x..x...x..x.."}};
  a.drums[3] = {{"kickeve", "x.....x.x......."},
                {"shakereve", "xxxxxxxxxxxxxxxx"},
                {"congaeve", "x..x..x...x..xx."}};
  a.fill = {{"kickeve", "x......."}, {"congaeve", "x.x.x.x.xxxxxxxx"}};
  a.crash = "crasheve";
  a.bass = {"R.......5.......", "R.....5.R.......", "R...5...R...5.A.", "R.5.R.5.R.5.O.A."};
  a.comp = {"x...............", "x.......x.......", "x.......x.......", "x...x...x...x..."};
  a.arp = {"0.1.2.3.2.1.2.3.", "0.1.2.3.4.3.2.1.", "0121012101210121", "0123432101234321"};
  a.leadRhythms = {"x.x.x.x.x.x.x...", "x..x..x.x.x.x.x.", "x.x...x.x.xxx..."};
  a.leadRhythmsBusy = {"x.xxx.x.xxx.x.x.", "xx.x.xx.x.xx.xx."};
  a.lead = "whistleeve";
  a.bassInst = "basseve";
  a.chordInst = "accoeve";
  a.arpInst = "harpeve";
  a.tempos = {{BarTick(24), 124}, {BarTick(36), 131}, {BarTick(53), 122}, {BarTick(55), 112}};
  double slow = 60.0 / 131;
  s.kit["kickeve"] = D(Kick(85, 50, 0.22, 0.05, 0.0, 0.5));
  s.kit["congaeve"] = D(Woody(280, 0.12, 0.4, 0.3));
  s.kit["shakereve"] = D(Shaker(0.06, 0.1));
  s.kit["crasheve"] = D(Crash(1.2, 0.14, 380));
  Patch eb = bass;
  eb.pluckBright = 0.3;
  eb.gain = 0.42;
  s.kit["basseve"] = T(eb);
  Patch ea = acc;
  ea.gate = slow * 1.8;
  ea.attack = 0.12;
  ea.cutoff = 1600;
  ea.gain = 0.07;
  s.kit["accoeve"] = T(ea);
  Patch ew = wh;
  ew.gate = slow * 0.8;
  ew.vibratoCents = 16;
  ew.echoTime = slow * 0.75;
  ew.echoFeedback = 0.2;
  ew.echoLevel = 0.25;
  ew.length = slow * 2.5;
  ew.gain = 0.22;
  s.kit["whistleeve"] = T(ew);
  Patch eh = man;
  eh.pluckBright = 0.6;
  eh.pluckDamp = 0.997;
  eh.gain = 0.15;
  eh.length = 0.7;
  s.kit["harpeve"] = T(eh);
  s.alt = a;
  return s;
}

// ---- 9 Rust Engine: industrial techno, F-sharp minor, 156 -------------------------------
Song Rust() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "rust";
  d.bpm = 156;
  d.tonic = 66;  // F-sharp
  d.mode = Mode::Minor;
  d.seed = 139;
  d.progressions = {{0, 0, 5, 6}, {0, 3, 0, 4}, {5, 6, 0, 0}, {0, 5, 3, 4}};
  d.sections = {S("intro", 8, 0, 0, 0, true),
                S("build", 8, 1, 1, 0, true, false, 'r'),
                S("a", 12, 1, 0, 'A', true),
                S("c", 16, 2, 2, 'C', true, true),
                S("break", 12, 0, 3, 'B', true, false, 'b'),
                S("a", 8, 2, 0, 'A', true, false, 'r'),
                S("c", 16, 3, 2, 'C', true, true),
                S("outro", 8, 1, 0, 0)};
  d.ending = 'c';
  d.drums[0] = {{"kick", "x...x...x...x..."}, {"hat", "..x...x...x...x."}};
  d.drums[1] = {{"kick", "x...x...x...x..."},
                {"hat", "..x...x...x...x."},
                {"clap", "....x.......x..."},
                {"anvil", "...x......x....."}};
  d.drums[2] = {{"kick", "x...x...x...x..."},
                {"hat", "xxxxxxxxxxxxxxxx"},
                {"clap", "....x.......x..."},
                {"anvil", "...x......x....."},
                {"noise", ".......x........"}};
  d.drums[3] = {{"kick", "x...x...x...x..."}, {"hat", "xxxxxxxxxxxxxxxx"},
                {"clap", "....x.......x..."}, {"grind", "x..x..x..x..x..."},
                {"ohat", "..x...x...x...x."}, {"anvil", "...x......x..x.."}};
  d.fill = {
      {"kick", "x...x...x...x..."}, {"snare", "x.x.x.x.xxxxxxxx"}, {"noise", "..............x."}};
  d.bass = {"R...R...R...R...", "..R...R...R...R.", "R.RR..RR.RR..R.R", "RRR.RRR.RRR.R5RO"};
  d.comp = {"", "x...............", "x..x..x.........", "x..x..x...x..x.."};
  d.leadRhythms = {"x.x.x...x.x.x...", "x...x..x..x.x...", "xx.x.x..x.x.x.x."};
  d.leadRhythmsBusy = {"x.xxx.xxx.xxx.xx", "x.x.xxx.x.xxx.x."};
  d.lead = "lead";
  d.chordInst = "stab";
  s.kit["kick"] = D(Kick(150, 42, 0.16, 0.6, 2.5, 0.75));
  synth::Drum sn = Snare(180, 0.1, 600, 6000, 0.5, 0.5);
  sn.metalLevel = 0.6;
  sn.metalBase = 700;
  sn.metalDecay = 0.08;
  s.kit["snare"] = D(sn);
  s.kit["hat"] = D(Hat(0.02, 0.1, 610));
  s.kit["ohat"] = D(Hat(0.12, 0.12, 610));
  s.kit["clap"] = D(Clap(0.11, 0.35));
  synth::Drum crash = Crash(0.9, 0.22, 520);
  crash.drive = 2;
  s.kit["crash"] = D(crash);
  synth::Drum noise = Shaker(0.2, 0.22);
  noise.noiseLow = 300;
  noise.noiseHigh = 4000;
  noise.drive = 3;
  s.kit["noise"] = D(noise);
  synth::Drum anvil = Woody(620, 0.12, 4.0, 0.2);
  anvil.toneFmRatio = 2.71;
  s.kit["anvil"] = D(anvil);
  synth::Drum grind = Woody(90, 0.08, 6.0, 0.25);
  grind.noiseLevel = 0.6;
  grind.noiseDecay = 0.06;
  grind.noiseLow = 200;
  grind.noiseHigh = 3000;
  grind.drive = 3;
  s.kit["grind"] = D(grind);
  Patch bass = Base(Osc::Saw, 0.1, 0.05, 0.38);
  bass.unison = 2;
  bass.detuneCents = 22;
  bass.cutoff = 500;
  bass.cutoffEnv = 1800;
  bass.cutoffDecay = 0.05;
  bass.drive = 3;
  s.kit["bass"] = T(bass);
  Patch stab = Base(Osc::Square, 0.12, 0.08, 0.13);
  stab.unison = 2;
  stab.detuneCents = 25;
  stab.noiseLevel = 0.25;
  stab.noiseCutoff = 1500;
  stab.cutoff = 2200;
  stab.drive = 1.5;
  s.kit["stab"] = T(stab);
  Patch lead = Base(Osc::Saw, 0.16, 0.08, 0.22);
  lead.unison = 2;
  lead.detuneCents = 35;  // the sour beating of two saws
  lead.cutoff = 3000;
  lead.drive = 1;
  s.kit["lead"] = T(lead);

  // Overdrive: every part one step harder, with sixteenth bass and busier lines.
  SongDef a = d;
  a.seed = 149;
  for (Section& sec : a.sections) sec.intensity = std::min(3, sec.intensity + 1);
  a.leadRhythms = {"x.x.x.x.x.x.x.x.", "x.xxx.x.x.xxx.x."};
  a.leadRhythmsBusy = {"x.xxx.xxx.xxx.xx", "xx.xxx.xxx.xx.x."};
  s.alt = a;
  return s;
}

// ---- 10 Starling: trance, A major, 160 --------------------------------------------------
Song Starling() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "starling";
  d.bpm = 160;
  d.tonic = 69;  // A
  d.mode = Mode::Major;
  d.seed = 151;
  d.progressions = {{5, 3, 0, 4}, {3, 4, 5, 5}, {0, 4, 5, 3}, {3, 0, 4, 4}};
  d.sections = {S("intro", 8, 0, 0, 0, true),         S("build", 16, 1, 0, 'A', true),
                S("breakdown", 16, 0, 1, 'B'),        S("rise", 8, 2, 3, 0, true, false, 'r'),
                S("drop", 16, 3, 0, 'C', true, true), S("break", 8, 1, 2, 0, true, false, 'b'),
                S("drop", 16, 3, 0, 'C', true, true), S("outro", 4, 0, 0, 0)};
  d.ending = 's';
  d.drums[0] = {{"kick", "x...x...x...x..."}, {"hat", "..x...x...x...x."}};
  d.drums[1] = {
      {"kick", "x...x...x...x..."}, {"hat", "..x...x...x...x."}, {"clap", "....x.......x..."}};
  d.drums[2] = {{"kick", "x...x...x...x..."},
                {"hat", "x.x.x.x.x.x.x.x."},
                {"clap", "....x.......x..."},
                {"ohat", "..x...x...x...x."}};
  d.drums[3] = {{"kick", "x...x...x...x..."},
                {"hat", "xxxxxxxxxxxxxxxx"},
                {"clap", "....x.......x..."},
                {"ohat", "..x...x...x...x."}};
  d.fill = {{"kick", "x...x...x...x..."}, {"clap", "....x...x.x.xxxx"}};
  d.bass = {"", "..R...R...R...R.", "..RR..RR..RR..RR", ".RRR.RRR.RRR.RRR"};
  d.comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."};
  d.arp = {"", "0..1..2..0..1..2", "0.1.2.0.1.2.0.1.", "0.1.2.3.2.1.2.3."};
  d.leadRhythms = {"x..x..x...x.x...", "x.x.x..x..x.x...", "x..x..x.x...x..."};
  d.leadRhythmsBusy = {"x.xx.xx.x.xx.xx.", "x..x..x.x.xx.x.x"};
  d.lead = "pluck";
  d.arpInst = "pluck";
  double beat = 60.0 / 160;
  s.kit["kick"] = D(Kick(150, 48, 0.17, 0.3, 1.0, 0.6));
  s.kit["clap"] = D(Clap(0.13, 0.35));
  s.kit["hat"] = D(Hat(0.025, 0.1, 560));
  s.kit["ohat"] = D(Hat(0.11, 0.13, 560));
  s.kit["crash"] = D(Crash(1.1, 0.22, 400));
  Patch bass = Base(Osc::Saw, 0.09, 0.04, 0.36);
  bass.cutoff = 350;
  bass.cutoffEnv = 1500;
  bass.cutoffDecay = 0.05;
  bass.resonance = 0.3;
  s.kit["bass"] = T(bass);
  Patch pad = Base(Osc::Saw, beat * 1.5, 0.3, 0.13);
  pad.unison = 5;
  pad.detuneCents = 22;  // the wide shimmer of a stack of saws
  pad.attack = 0.15;
  pad.cutoff = 3800;
  pad.sustain = 0.9;
  s.kit["pad"] = T(pad);
  Patch pluck = Base(Osc::Saw, 0.06, 0.12, 0.32);
  pluck.unison = 2;
  pluck.detuneCents = 9;
  pluck.cutoff = 700;
  pluck.cutoffEnv = 5000;
  pluck.cutoffDecay = 0.09;
  pluck.decay = 0.2;
  pluck.sustain = 0.2;
  pluck.echoTime = beat * 0.75;
  pluck.echoFeedback = 0.3;
  pluck.echoLevel = 0.3;
  pluck.length = beat * 2.4;
  s.kit["pluck"] = T(pluck);

  // Murmuration: the flock changes speed: a slower breakdown, a stop, a faster last drop.
  SongDef a = d;
  a.bpm = 168;
  a.seed = 157;
  a.sections = {S("intro", 4, 1, 0, 0, true),         S("build", 16, 2, 0, 'A', true),
                S("breakdown", 8, 1, 1, 'B', true),   S("rise", 8, 2, 3, 0, true),
                S("drop", 16, 3, 0, 'C', true, true), S("break", 8, 2, 2, 'B', true),
                S("drop", 16, 3, 0, 'C', true, true), S("outro", 4, 1, 0, 0)};
  a.arp = {"0.1.2.0.1.2.0.1.", "0.1.2.0.1.2.0.1.", "0.1.2.3.2.1.2.3.", "0123432101234321"};
  a.arpInst = "";  // the plucks are the player's: the remix leaves the arpeggios out
  a.leadRhythms = {"x.xx.xx.x.xx.x..", "x..x..x.x.xx.x.x"};
  a.leadRhythmsBusy = {"x.xx.xx.x.xx.xx.", "xx.x.xx.x.xx.x.x"};
  a.tempos = {{BarTick(20), 144},
              {BarTick(28), 156},
              {BarTick(36), 168},
              {BarTick(60), 176},
              {BarTick(76), 168}};
  a.stops = {{BarTick(36) - 48, 96}, {BarTick(60) - 24, 48}};
  s.alt = a;
  return s;
}

// ---- 11 Moth Parade at Dusk: swing / jazz-hop, E-flat major, 122 ------------------------
Song Moth() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "moth";
  d.bpm = 122;
  d.tonic = 63;  // E-flat
  d.mode = Mode::Major;
  d.swing = true;
  d.blueNotes = true;  // and the bass walks in by half steps where the list has them
  d.seed = 163;
  d.progressions = {{1, 4, 0, 5}, {3, 4, 2, 5}, {0, 5, 1, 4}, {3, 2, 1, 4}};
  d.sections = {S("intro", 4, 0, 0, 0),
                S("head", 16, 1, 0, 'A', true),
                S("bridge", 8, 2, 1, 'B', true, true),
                S("head", 8, 1, 0, 'A', true),
                S("solo", 12, 2, 2, 'C', true, false, 'b'),
                S("solo", 12, 2, 3, 'B', true, true),
                S("shout", 8, 3, 2, 'C', true, true, 'r'),
                S("outro", 4, 0, 0, 'A')};
  d.ending = 'c';
  d.drums[0] = {{"ride", "x...x.x.x...x.x."}, {"hat", "....x.......x..."}};
  d.drums[1] = {{"kick", "x.........x....."},
                {"snare", "....x.......x..."},
                {"ride", "x...x.x.x...x.x."},
                {"hat", "....x.......x..."}};
  d.drums[2] = {{"kick", "x......x..x....."},
                {"snare", "....x.......x..."},
                {"ride", "x...x.x.x...x.x."},
                {"hat", "....x.......x..."},
                {"rim", "..x.......x....."}};
  d.drums[3] = {{"kick", "x......x..x..x.."},
                {"snare", "....x..x....x.x."},
                {"ride", "x.x.x.x.x.x.x.x."},
                {"hat", "....x...x...x..."},
                {"ohat", "......x.......x."}};
  d.fill = {
      {"kick", "x..............."}, {"snare", "....x.x.x.x.x.xx"}, {"rim", "..x..........x.."}};
  d.bass = {"R.......5.......", "R...3...5...A...", "R...3...5...A...", "R...3.5.5...A.A."};
  d.comp = {"x...............", "x.....x.........", "..x...x.....x...", "x..x..x...x..x.."};
  d.leadRhythms = {"x.x.x...x.x.x...", "x...x.x.x.x.x.x.", "..x.x.x.x...x...", "x.x.x.x...x.x..."};
  d.leadRhythmsBusy = {"x.x.x.x.x.x.x.x.", "x.xxx.x.x.xxx.x."};
  d.lead = "trumpet";
  d.chordInst = "piano";
  double beat = 60.0 / 122;
  s.kit["kick"] = D(Kick(100, 50, 0.18, 0.15, 0.2, 0.65));
  s.kit["snare"] = D(Snare(200, 0.12, 1200, 6000, 0.3, 0.4));  // brushes
  s.kit["ride"] = D(Hat(0.45, 0.1, 300));
  s.kit["hat"] = D(Hat(0.025, 0.1, 420));
  s.kit["ohat"] = D(Hat(0.2, 0.1, 420));
  s.kit["crash"] = D(Crash(1.0, 0.18, 280));
  s.kit["rim"] = D(Woody(1500, 0.02, 1.2, 0.22));
  Patch bass = Base(Osc::Pluck, beat * 0.9, 0.1, 0.38);
  bass.pluckBright = 0.35;
  bass.pluckDamp = 0.995;
  bass.sustain = 1.0;
  bass.subLevel = 0.3;
  bass.cutoff = 1100;
  s.kit["bass"] = T(bass);
  Patch piano = Base(Osc::Organ, beat * 1.0, 0.25, 0.12);
  piano.partials = {1.0, 0.45, 0.25, 0.15, 0.1, 0.06};
  piano.partialDecay = 2.0;
  piano.attack = 0.002;
  piano.decay = 0.8;
  piano.sustain = 0.2;
  s.kit["piano"] = T(piano);
  Patch tr = Base(Osc::Saw, beat * 0.7, 0.08, 0.28);
  tr.attack = 0.02;
  tr.cutoff = 1500;
  tr.resonance = 0.6;  // the nasal cup mute
  tr.drive = 0.6;
  tr.vibratoCents = 12;
  tr.vibratoDelay = 0.15;
  tr.highPass = 300;
  s.kit["trumpet"] = T(tr);
  return s;
}

// ---- 12 Aurora Shift: half-time bass music, B minor, 115 --------------------------------
Song Aurora() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "aurora";
  d.bpm = 115;
  d.tonic = 71;  // B
  d.mode = Mode::Minor;
  d.seed = 173;
  d.progressions = {{0, 5, 2, 6}, {5, 6, 0, 0}, {0, 3, 5, 4}, {3, 5, 6, 0}};
  d.sections = {S("intro", 4, 0, 0, 0),
                S("a", 8, 1, 0, 'A', true),
                S("build", 4, 2, 2, 'B', true, false, 'r'),
                S("drop", 16, 3, 0, 'C', true, true),
                S("break", 8, 0, 1, 'A', true, false, 'b'),
                S("build", 4, 2, 2, 'B', true, false, 'r'),
                S("drop", 16, 3, 0, 'C', true, true),
                S("outro", 8, 1, 3, 0)};
  d.ending = 's';
  d.drums[0] = {{"hat", "x...x...x...x..."}};
  d.drums[1] = {
      {"kick", "x.........x....."}, {"snare", "........x......."}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[2] = {
      {"kick", "x...x...x...x..."}, {"snare", "....x...x...xxxx"}, {"hat", "x.x.x.x.x.x.x.x."}};
  d.drums[3] = {{"kick", "x.....x...x..x.."}, {"snare", "........x......."},
                {"clap", "........x......."}, {"hat", "x.xxx.x.x.xxx.x."},
                {"tom", ".............x.x"},  {"ohat", "......x........."}};
  d.fill = {
      {"kick", "x.......x......."}, {"snare", "....x.x.xxxxxxxx"}, {"impact", "x..............."}};
  d.bass = {"", "R.......R.......", "R...R...R...R...", "R..R..R.R.R..R.O"};
  d.comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."};
  d.arp = {"0...1...2...3...", "0.1.2.3.2.1.2.3.", "0.1.2.3.2.1.2.3.", "0.1.2.1.0.1.2.1."};
  d.leadRhythms = {"x...x...x.x.....", "x.x...x...x.x.x.", "x...x.x.x...x..."};
  d.leadRhythmsBusy = {"x.xxx.x.x.xxx.x.", "x.x.xxx.x.x.xx.x"};
  d.lead = "bell";
  d.arpInst = "shimmer";
  double beat = 60.0 / 115;
  s.kit["kick"] = D(Kick(130, 40, 0.25, 0.5, 1.5, 0.78));
  s.kit["snare"] = D(Snare(170, 0.2, 600, 7000, 0.7, 0.6));
  s.kit["hat"] = D(Hat(0.022, 0.1, 500));
  s.kit["ohat"] = D(Hat(0.2, 0.11, 500));
  s.kit["crash"] = D(Crash(1.2, 0.22, 350));
  s.kit["tom"] = D(Tom(110, 0.3, 0.5));
  s.kit["clap"] = D(Clap(0.15, 0.3));
  synth::Drum impact = Kick(80, 30, 0.5, 0.8, 2.0, 0.6);
  impact.noiseLevel = 0.5;
  impact.noiseDecay = 0.5;
  impact.noiseLow = 100;
  impact.noiseHigh = 3000;
  impact.length = 1.5;
  s.kit["impact"] = D(impact);
  Patch bass = Base(Osc::Saw, beat * 1.6, 0.1, 0.4);
  bass.unison = 2;
  bass.detuneCents = 12;
  bass.cutoff = 500;
  bass.resonance = 0.5;
  bass.wobbleRate = 115.0 / 60.0 * 2;  // the filter opens and shuts on every eighth
  bass.wobbleDepth = 3.0;
  bass.drive = 1.2;
  bass.subLevel = 0.5;
  s.kit["bass"] = T(bass);
  Patch pad = Base(Osc::Triangle, beat * 1.25, 0.3, 0.13);
  pad.unison = 4;
  pad.detuneCents = 14;
  pad.attack = 0.4;
  pad.sustain = 0.9;
  pad.highPass = 200;
  s.kit["pad"] = T(pad);
  Patch bell = Base(Osc::Fm, 0.02, 0.7, 0.22);
  bell.fmRatio = 3.01;
  bell.fmIndex = 3.0;
  bell.fmIndexEnd = 0.3;
  bell.fmIndexDecay = 0.3;
  bell.attack = 0.001;
  bell.decay = 0.8;
  bell.sustain = 0;
  bell.length = 1.0;
  s.kit["bell"] = T(bell);
  Patch sh = Base(Osc::Fm, 0.01, 0.3, 0.08);
  sh.fmRatio = 4;
  sh.fmIndex = 1.2;
  sh.fmIndexEnd = 0.3;
  sh.attack = 0.002;
  sh.decay = 0.3;
  sh.sustain = 0;
  sh.echoTime = beat * 0.5;
  sh.echoFeedback = 0.35;
  sh.echoLevel = 0.4;
  sh.length = 1.0;
  s.kit["shimmer"] = T(sh);

  // Polar Night: the tempo drifts: a faster second part, a frozen moment, a slow thaw.
  SongDef a = d;
  a.seed = 181;
  // Night falls in the middle: the break thins to a bell over the pad, then builds again.
  a.sections = {S("intro", 4, 0, 0, 0, true),
                S("a", 8, 2, 0, 'A', true),
                S("build", 4, 2, 2, 'B', true),
                S("drop", 16, 3, 0, 'C', true, true),
                S("break", 8, 0, 1, 'A'),
                S("build", 4, 2, 2, 'B', true),
                S("drop", 16, 3, 0, 'C', true, true),
                S("outro", 4, 0, 3, 'A')};
  a.arp = {"0...1...2...3...", "0.1.2.3.2.1.2.3.", "0121012101210121", "0123212301232123"};
  a.leadRhythms = {"x.x.x.x.x.x.x.x.", "x.x.xxx.x.x.xx.x"};
  a.leadRhythmsBusy = {"x.xxx.xxx.xxx.xx", "xx.xxx.xx.xxx.x."};
  a.bass = {"R...............", "R...R...R...R...", "R..R..R.R.R..R.O", "R.RR.RR.R.RR.R.O"};
  a.tempos = {{BarTick(16), 124}, {BarTick(32), 100}, {BarTick(40), 115}, {BarTick(60), 108}};
  a.stops = {{BarTick(16) - 48, 96}, {BarTick(40) - 48, 48}};
  s.alt = a;
  return s;
}

// ---- 13 Last Lighthouse: epic orchestral electronica, C-sharp minor, 123 ----------------
Song Lighthouse() {
  Song s;
  SongDef& d = s.normal;
  d.folder = "lighthouse";
  d.bpm = 123;
  d.tonic = 61;  // C-sharp
  d.mode = Mode::Minor;
  d.seed = 191;
  d.progressions = {{0, 5, 2, 6}, {5, 6, 0, 0}, {0, 6, 5, 6}, {3, 5, 6, 0}};
  d.sections = {S("intro", 4, 0, 0, 0),
                S("a", 12, 1, 0, 'A', true),
                S("b", 8, 2, 3, 'B', true, true, 'r'),
                S("c", 16, 2, 1, 'C', true, true),
                S("storm", 8, 3, 2, 0, true, true, 'b'),
                S("a", 4, 1, 0, 'A'),
                S("c", 16, 3, 1, 'C', true, true, 'r'),
                S("outro", 4, 1, 0, 'A')};
  d.ending = 'r';
  d.drums[0] = {{"taiko", "x.......x......."}};
  d.drums[1] = {
      {"kick", "x.......x......."}, {"snare", "....x.......x..."}, {"taiko", "x..x..x........."}};
  d.drums[2] = {{"kick", "x.......x......."},  {"snare", "....x.......x..."},
                {"taiko", "x..x..x........."}, {"hat", "x.x.x.x.x.x.x.x."},
                {"tomh", "..........x.x..."},  {"tomm", ".............x.."}};
  d.drums[3] = {{"kick", "x.x.x...x.x.x..."},
                {"snare", "....x.......x..x"},
                {"taiko", "x..x..x.x..x..x."},
                {"hat", "x.x.x.x.x.x.x.x."}};
  d.fill = {{"taiko", "x...x...x.x.x.x."},
            {"tomh", "........x.x....."},
            {"tomm", "....x.x........."},
            {"toml", "............x.xx"},
            {"snare", "..x...x........."}};
  d.bass = {"R...............", "R.......R.......", "R...R...R...5...", "R.R.R.R.R.R.5.O."};
  d.comp = {"x.......x.......", "x.......x.......", "x.......x.......", "x.......x......."};
  d.arp = {"0...1...2...1...", "0.1.2.1.0.1.2.1.", "0121012101210121", "0121312101213121"};
  d.leadRhythms = {"x...x...x.x.x...", "x.x.x...x...x.x.", "x...x.x.x...x..."};
  d.leadRhythmsBusy = {"x.x.x.x.x.xxx.x.", "x.xxx.x.x.x.xxx."};
  d.lead = "bell";
  d.chordInst = "choir";
  d.arpInst = "strings";
  double beat = 60.0 / 123;
  s.kit["kick"] = D(Kick(120, 42, 0.22, 0.4, 1.0, 0.75));
  s.kit["snare"] = D(Snare(190, 0.18, 700, 8000, 0.6, 0.55));
  s.kit["tomh"] = D(Tom(180, 0.3));
  s.kit["tomm"] = D(Tom(130, 0.35));
  s.kit["toml"] = D(Tom(90, 0.45));
  s.kit["crash"] = D(Crash(1.3, 0.24, 330));
  s.kit["hat"] = D(Hat(0.022, 0.09, 450));
  synth::Drum taiko = Tom(70, 0.5, 0.3);
  taiko.noiseLevel = 0.3;
  taiko.noiseDecay = 0.06;
  taiko.drive = 1.0;
  s.kit["taiko"] = D(taiko);
  Patch bass = Base(Osc::Saw, beat * 1.6, 0.15, 0.4);
  bass.unison = 2;
  bass.detuneCents = 8;
  bass.cutoff = 450;
  bass.attack = 0.02;
  bass.subLevel = 0.5;
  s.kit["bass"] = T(bass);
  Patch choir = Base(Osc::Saw, beat * 1.25, 0.3, 0.13);
  choir.unison = 3;
  choir.detuneCents = 10;
  choir.attack = 0.35;
  choir.cutoff = 1100;
  choir.resonance = 0.55;  // a vowel-like peak
  choir.vibratoCents = 7;
  choir.vibratoRate = 5;
  choir.sustain = 0.9;
  s.kit["choir"] = T(choir);
  Patch str = Base(Osc::Saw, 0.09, 0.08, 0.18);
  str.unison = 3;
  str.detuneCents = 10;
  str.attack = 0.008;
  str.cutoff = 2600;
  str.decay = 0.1;
  str.sustain = 0.6;
  s.kit["strings"] = T(str);
  Patch bell = Base(Osc::Fm, 0.02, 0.8, 0.22);
  bell.fmRatio = 3.01;
  bell.fmIndex = 2.2;
  bell.fmIndexEnd = 0.3;
  bell.fmIndexDecay = 0.4;
  bell.attack = 0.001;
  bell.decay = 0.9;
  bell.sustain = 0;
  bell.length = 1.0;
  s.kit["bell"] = T(bell);
  return s;
}

}  // namespace

std::vector<Song> AllSongs() {
  return {Lanterns(),  Copper(), Tidepool(), Orchard(),  Ferry(), Comet(),  Velvet(),
          Cathedral(), Kite(),   Rust(),     Starling(), Moth(),  Aurora(), Lighthouse()};
}

ChartPlan PlanFor(int id, int level, bool alternative) {
  ChartPlan p;
  p.id = id;
  p.level = level;
  auto w = [&](Part part, float v) { p.weight[static_cast<int>(part)] = v; };
  // What a player plays grows with the level: the melody first, then fills, bass and
  // counter lines, then the drums, and at the top everything that moves.
  w(Part::Lead, 100);
  switch (std::min(level, 7)) {
    case 1:
      w(Part::Counter, 30);
      w(Part::Crash, 20);
      w(Part::Fill, 20);
      p.minGapMs = 270;
      p.maxChord = 1;
      break;
    case 2:
      w(Part::Counter, 50);
      w(Part::Fill, 40);
      w(Part::Crash, 30);
      w(Part::Bass, 20);
      w(Part::Arp, 20);
      p.minGapMs = 220;
      p.maxChord = 1;
      break;
    case 3:
      w(Part::Counter, 60);
      w(Part::Arp, 40);
      w(Part::Fill, 60);
      w(Part::Crash, 40);
      w(Part::Bass, 35);
      w(Part::Kick, 25);
      w(Part::Snare, 25);
      p.minGapMs = 160;
      p.maxChord = 1;
      break;
    case 4:
      w(Part::Counter, 65);
      w(Part::Arp, 50);
      w(Part::Fill, 70);
      w(Part::Crash, 45);
      w(Part::Bass, 45);
      w(Part::Kick, 35);
      w(Part::Snare, 35);
      w(Part::Perc, 20);
      w(Part::Chord, 15);
      p.minGapMs = 130;
      p.maxChord = 2;
      break;
    default:
      w(Part::Counter, 65);
      w(Part::Arp, 60);
      w(Part::Fill, 75);
      w(Part::Crash, 50);
      w(Part::Bass, 55);
      w(Part::Kick, 45);
      w(Part::Snare, 45);
      w(Part::Perc, 30);
      w(Part::Chord, 30);
      w(Part::Hat, 20);
      p.minGapMs = level == 5 ? 110 : level == 6 ? 90 : 75;
      p.maxChord = level >= 7 ? 3 : 2;
      break;
  }
  if (alternative) p.minGapMs = 62;
  // The busiest two seconds grow with the level and never pass the next level's.
  static const int kPeak[8] = {0, 5, 7, 10, 12, 13, 15, 0};
  if (!alternative) p.peak2s = kPeak[std::clamp(level, 0, 7)];
  return p;
}

}  // namespace music

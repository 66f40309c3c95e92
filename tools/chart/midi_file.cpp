// midi_file.cpp: reading a Standard MIDI File with libsmf.
//
// libsmf trusts its input: a chunk length past the end of the file, a track without its
// end-of-track event, a meta event longer than 127 bytes or running status after a meta event
// make it read out of bounds, write to freed memory or stop on an assertion. So the bytes never
// reach it as they are. A framing pass walks the header, the chunks and each track's events,
// refuses what is broken with a message that says where, and writes every track again in the
// plainest form libsmf reads safely: each channel event with its own status byte, only the
// meta events the importer uses (tempo, time signature, track name, end of track) and no system
// exclusive data. libsmf then decodes that copy and merges the tracks by time; the note pairing
// and the channel state are ours, because they decide what each keysound is.
#include "midi_file.h"

#include <smf.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>

namespace midi {
namespace {

constexpr size_t kHeaderSize = 14;
constexpr size_t kMaxMetaText = 127;  // a meta length that fits one byte

uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

void PutVlq(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  bytes[n++] = v & 0x7f;
  while (v >>= 7) bytes[n++] = static_cast<uint8_t>(0x80 | (v & 0x7f));
  while (n) out.push_back(bytes[--n]);
}
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

struct Header {
  int format = 0, tracks = 0, division = 0;
  size_t end = 0;  // where the chunks after it begin
};

bool ReadHeader(const std::vector<uint8_t>& b, Header& h, std::string& error,
                const Limits& limits) {
  if (b.size() < kHeaderSize || std::string(b.begin(), b.begin() + 4) != "MThd")
    return error = "not a MIDI file (it does not start with an MThd header)", false;
  uint32_t length = Be32(&b[4]);
  if (length < 6 || length > b.size() - 8)
    return error = "the MThd header claims " + std::to_string(length) +
                   " bytes (a MIDI header has 6, and the file is " + std::to_string(b.size()) +
                   " bytes)",
           false;
  h.format = Be16(&b[8]);
  h.tracks = Be16(&b[10]);
  h.division = Be16(&b[12]);
  h.end = 8 + length;
  if (h.format > 1)
    return error = "MIDI format " + std::to_string(h.format) +
                   " is not supported: export the song as format 0 or 1",
           false;
  if (h.tracks == 0) return error = "the MIDI file has no tracks", false;
  if (h.tracks > limits.maxTracks)
    return error = "the MIDI file has " + std::to_string(h.tracks) +
                   " tracks; the importer reads at most " + std::to_string(limits.maxTracks),
           false;
  if (h.division & 0x8000)
    return error =
               "the MIDI file counts time in SMPTE frames, which the importer does not "
               "read: export it with ticks per quarter note",
           false;
  if (h.division == 0) return error = "the MIDI file's division is zero ticks per quarter", false;
  return true;
}

// The track chunks' spans inside the file, in file order; other chunks are passed over.
struct Span {
  size_t begin = 0, end = 0;
};
bool FindTracks(const std::vector<uint8_t>& b, const Header& h, std::vector<Span>& tracks,
                std::string& error) {
  size_t at = h.end;
  while (static_cast<int>(tracks.size()) < h.tracks) {
    if (b.size() - at < 8)
      return error = "the header declares " + std::to_string(h.tracks) +
                     " tracks but the file ends after " + std::to_string(tracks.size()) +
                     " (is it cut short?)",
             false;
    uint32_t length = Be32(&b[at + 4]);
    if (length > b.size() - at - 8)
      return error = "the chunk at byte " + std::to_string(at) + " claims " +
                     std::to_string(length) + " bytes, past the end of the file (" +
                     std::to_string(b.size()) + " bytes): the file is cut short or damaged",
             false;
    if (std::string(b.begin() + at, b.begin() + at + 4) == "MTrk")
      tracks.push_back({at + 8, at + 8 + length});
    at += 8 + length;
  }
  return true;
}

// One track rewritten in the plain form (the comment at the top of this file).
class TrackCleaner {
 public:
  TrackCleaner(const std::vector<uint8_t>& b, Span span, int index, const Limits& limits,
               size_t& notes, Repairs& repairs)
      : b_(b),
        at_(span.begin),
        end_(span.end),
        index_(index),
        limits_(limits),
        notes_(notes),
        repairs_(repairs) {}

  bool Clean(std::vector<uint8_t>& out, std::string& error) {
    while (at_ < end_ && !ended_)
      if (!Event(error)) return false;
    if (!ended_) {
      ++repairs_.missingTrackEnds;
      Meta(0x2f, {});
    }
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe32(out, static_cast<uint32_t>(body_.size()));
    out.insert(out.end(), body_.begin(), body_.end());
    return true;
  }

 private:
  std::string Where() const {
    return "track " + std::to_string(index_ + 1) + ", tick " + std::to_string(tick_);
  }
  bool Fail(std::string& error, const std::string& what) {
    error = Where() + ": " + what;
    return false;
  }
  bool Byte(uint8_t& v, std::string& error) {
    if (at_ >= end_) return Fail(error, "the track ends inside an event (is the file cut short?)");
    v = b_[at_++];
    return true;
  }
  bool Vlq(uint32_t& v, std::string& error) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t c = 0;
      if (!Byte(c, error)) return false;
      v = (v << 7) | (c & 0x7f);
      if (!(c & 0x80)) return true;
    }
    return Fail(error, "a variable-length number longer than four bytes");
  }
  bool Event(std::string& error) {
    uint32_t delta = 0;
    if (!Vlq(delta, error)) return false;
    if (delta > static_cast<uint32_t>(limits_.maxTicks - tick_))
      return Fail(error, "the track is longer than " + std::to_string(limits_.maxTicks) + " ticks");
    tick_ += static_cast<int32_t>(delta);
    pendingDelta_ += delta;
    uint8_t first = 0;
    if (!Byte(first, error)) return false;
    if (first == 0xff) return MetaEvent(error);
    if (first == 0xf0 || first == 0xf7) return SkipSysex(error);
    if (first >= 0xf0) return Fail(error, "unexpected status byte " + Hex(first));
    uint8_t status = first;
    if (first < 0x80) {
      if (!running_) return Fail(error, "a data byte " + Hex(first) + " without a status");
      status = running_;
      --at_;
    }
    running_ = status;
    return ChannelEvent(status, error);
  }
  bool ChannelEvent(uint8_t status, std::string& error) {
    int kind = status & 0xf0;
    int count = kind == 0xc0 || kind == 0xd0 ? 1 : 2;
    uint8_t data[2] = {0, 0};
    for (int i = 0; i < count; ++i) {
      if (!Byte(data[i], error)) return false;
      if (data[i] & 0x80) return Fail(error, "data byte " + Hex(data[i]) + " of a channel event");
    }
    if (kind == 0xa0 || kind == 0xd0) return true;  // pressure: not part of a keysound
    if (kind == 0x90 && data[1] > 0 && ++notes_ > limits_.maxNotes)
      return Fail(error, "more than " + std::to_string(limits_.maxNotes) +
                             " notes; a song takes at most that many");
    Put({status, data[0], data[1]}, count + 1);
    return true;
  }
  bool MetaEvent(std::string& error) {
    uint8_t type = 0;
    uint32_t length = 0;
    if (!Byte(type, error) || !Vlq(length, error)) return false;
    if (length > end_ - at_)
      return Fail(error, "a meta event of " + std::to_string(length) +
                             " bytes runs past the end of its track");
    std::vector<uint8_t> data(b_.begin() + static_cast<long>(at_),
                              b_.begin() + static_cast<long>(at_ + length));
    at_ += length;
    switch (type) {
      case 0x51:
        if (length != 3)
          return Fail(error, "a tempo event of " + std::to_string(length) + " bytes");
        if ((data[0] | data[1] | data[2]) == 0)
          return Fail(error, "a tempo of zero microseconds per quarter note");
        return Meta(type, data), true;
      case 0x58:
        if (length < 2 || data[0] == 0 || data[1] > 6)
          return Fail(
              error, "a time signature that is not a meter (" + std::to_string(length) + " bytes)");
        // Clocks per metronome click and 32nds per quarter are optional here: the usual ones.
        while (data.size() < 4) data.push_back(data.size() == 2 ? 24 : 8);
        data.resize(4);
        return Meta(type, data), true;
      case 0x03:
        if (data.size() > kMaxMetaText) data.resize(kMaxMetaText);
        return Meta(type, data), true;
      case 0x2f: ended_ = true; return Meta(type, {}), true;
      default: return true;
    }
  }
  bool SkipSysex(std::string& error) {
    uint32_t length = 0;
    if (!Vlq(length, error)) return false;
    if (length > end_ - at_)
      return Fail(error, "a system exclusive event of " + std::to_string(length) +
                             " bytes runs past the end of its track");
    at_ += length;
    return true;
  }
  void Meta(uint8_t type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> event{0xff, type, static_cast<uint8_t>(data.size())};
    event.insert(event.end(), data.begin(), data.end());
    Put(event.data(), event.size());
  }
  void Put(std::initializer_list<uint8_t> bytes, int count) {
    Put(bytes.begin(), static_cast<size_t>(count));
  }
  void Put(const uint8_t* bytes, size_t count) {
    PutVlq(body_, pendingDelta_);
    pendingDelta_ = 0;
    body_.insert(body_.end(), bytes, bytes + count);
  }
  static std::string Hex(uint8_t v) {
    static const char* kDigits = "0123456789abcdef";
    return std::string("0x") + kDigits[v >> 4] + kDigits[v & 15];
  }

  const std::vector<uint8_t>& b_;
  size_t at_, end_;
  int index_;
  const Limits& limits_;
  size_t& notes_;
  Repairs& repairs_;
  std::vector<uint8_t> body_;
  int32_t tick_ = 0;
  uint32_t pendingDelta_ = 0;
  uint8_t running_ = 0;
  bool ended_ = false;
};

// The whole file in the plain form, ready for libsmf.
bool CleanFile(const std::vector<uint8_t>& b, const Limits& limits, Header& h,
               std::vector<uint8_t>& out, Repairs& repairs, std::string& error) {
  if (b.size() > limits.maxBytes)
    return error = "the file is " + std::to_string(b.size()) +
                   " bytes; a MIDI file for a song "
                   "is at most " +
                   std::to_string(limits.maxBytes),
           false;
  std::vector<Span> spans;
  if (!ReadHeader(b, h, error, limits) || !FindTracks(b, h, spans, error)) return false;
  out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
  for (int v : {h.format, h.tracks, h.division}) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  size_t notes = 0;
  for (size_t i = 0; i < spans.size(); ++i)
    if (!TrackCleaner(b, spans[i], static_cast<int>(i), limits, notes, repairs).Clean(out, error))
      return false;
  return true;
}

// libsmf reports through GLib's log; the framing pass has already said what is wrong.
void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// Pairs note-ons with note-offs on one channel's state: the sustain pedal holds released notes,
// a pitch struck again while it sounds ends the earlier note there.
class NoteTracker {
 public:
  explicit NoteTracker(Song& song) : song_(song) {}

  void Event(int track, int32_t tick, const uint8_t* m, int length) {
    if (length < 2) return;
    int channel = m[0] & 0x0f;
    uint8_t d1 = m[1], d2 = length > 2 ? m[2] : 0;
    switch (m[0] & 0xf0) {
      case 0x90:
        if (d2 > 0) return NoteOn(track, tick, channel, d1, d2);
        [[fallthrough]];
      case 0x80: return NoteOff(tick, channel, d1);
      case 0xb0: return Control(tick, channel, d1, d2);
      case 0xc0: patch_[channel].program = d1; return;
      case 0xe0: patch_[channel].bend = static_cast<uint16_t>(d1 | (d2 << 7)); return;
      default: return;
    }
  }

  // Notes still sounding end with their track; then the notes in start order.
  void Finish(const std::vector<int32_t>& trackEnds) {
    for (auto& [key, index] : sounding_) {
      Note& n = song_.notes[index];
      ++song_.repairs.unmatchedOns;
      End(n, trackEnds[static_cast<size_t>(n.track)]);
    }
    for (size_t index : held_) End(song_.notes[index], song_.endTick);
    std::erase_if(song_.notes, [](const Note& n) { return n.length <= 0; });
    std::stable_sort(song_.notes.begin(), song_.notes.end(),
                     [](const Note& a, const Note& b) { return a.tick < b.tick; });
  }

 private:
  static int Key(int channel, int pitch) { return channel * 128 + pitch; }
  static void End(Note& n, int32_t tick) { n.length = std::max(1, tick - n.tick); }

  void NoteOn(int track, int32_t tick, int channel, uint8_t pitch, uint8_t velocity) {
    int key = Key(channel, pitch);
    ReleaseHeld(channel, pitch, tick);
    auto it = sounding_.find(key);
    if (it != sounding_.end()) {
      // The synthesizer releases the earlier voice where the pitch is struck again (at once, it
      // still sounds its release: a doubled note is heard doubled).
      ++song_.repairs.overlaps;
      End(song_.notes[it->second], tick);
      sounding_.erase(it);
    }
    Note n;
    n.track = track;
    n.tick = tick;
    n.channel = static_cast<uint8_t>(channel);
    n.pitch = pitch;
    n.velocity = velocity;
    n.patch = patch_[channel];
    sounding_[key] = song_.notes.size();
    song_.notes.push_back(n);
    ++song_.tracks[static_cast<size_t>(track)].notes;
  }
  void NoteOff(int32_t tick, int channel, uint8_t pitch) {
    auto it = sounding_.find(Key(channel, pitch));
    if (it == sounding_.end()) {
      ++song_.repairs.unmatchedOffs;
      return;
    }
    if (pedal_[channel]) {
      held_.push_back(it->second);
    } else {
      End(song_.notes[it->second], tick);
    }
    sounding_.erase(it);
  }
  void Control(int32_t tick, int channel, uint8_t number, uint8_t value) {
    Patch& p = patch_[channel];
    switch (number) {
      case 0: p.bankMsb = value; break;
      case 32: p.bankLsb = value; break;
      case 7: p.volume = value; break;
      case 10: p.pan = value; break;
      case 11: p.expression = value; break;
      case 91: p.reverb = value; break;
      case 93: p.chorus = value; break;
      case 64:
        pedal_[channel] = value >= 64;
        if (!pedal_[channel]) ReleaseHeld(channel, -1, tick);
        break;
      case 121:  // reset all controllers
        p.expression = kUnset;
        p.bend = 8192;
        pedal_[channel] = false;
        ReleaseHeld(channel, -1, tick);
        break;
      case 120:  // all sound off
      case 123:  // all notes off
        ReleaseHeld(channel, -1, tick);
        std::erase_if(sounding_, [&](const auto& entry) {
          if (entry.first / 128 != channel) return false;
          End(song_.notes[entry.second], tick);
          return true;
        });
        break;
      default: break;
    }
  }
  // Ends the notes the pedal holds on a channel (of one pitch, or all with pitch -1).
  void ReleaseHeld(int channel, int pitch, int32_t tick) {
    std::erase_if(held_, [&](size_t index) {
      Note& n = song_.notes[index];
      if (n.channel != channel || (pitch >= 0 && n.pitch != pitch)) return false;
      End(n, tick);
      return true;
    });
  }

  Song& song_;
  std::array<Patch, 16> patch_{};
  std::array<bool, 16> pedal_{};
  std::map<int, size_t> sounding_;  // channel * 128 + pitch -> note
  std::vector<size_t> held_;        // released while the pedal was down
};

// Walks libsmf's merged events into the song.
void Decode(smf_t* smf, Song& song) {
  song.tracks.resize(static_cast<size_t>(smf->number_of_tracks));
  std::vector<int32_t> trackEnds(song.tracks.size(), 0);
  std::vector<bool> named(song.tracks.size(), false);
  NoteTracker notes(song);
  smf_rewind(smf);
  while (smf_event_t* e = smf_get_next_event(smf)) {
    size_t track = static_cast<size_t>(e->track_number - 1);
    if (track >= song.tracks.size() || e->midi_buffer_length < 1) continue;
    const uint8_t* m = e->midi_buffer;
    int32_t tick = e->time_pulses;
    trackEnds[track] = std::max(trackEnds[track], tick);
    song.endTick = std::max(song.endTick, tick);
    if (m[0] != 0xff) {
      notes.Event(static_cast<int>(track), tick, m, e->midi_buffer_length);
      continue;
    }
    const uint8_t* data = m + 3;
    int length = e->midi_buffer_length - 3;
    if (m[1] == 0x51 && length == 3)
      song.tempos.push_back({tick, (data[0] << 16) | (data[1] << 8) | data[2]});
    if (m[1] == 0x58 && length == 4) song.signatures.push_back({tick, data[0], 1 << data[1]});
    if (m[1] == 0x03 && !named[track]) {
      named[track] = true;
      song.tracks[track].name.assign(reinterpret_cast<const char*>(data),
                                     static_cast<size_t>(length));
    }
  }
  notes.Finish(trackEnds);
}

// Tempo and meter at tick 0 unless the file sets them there; one entry per tick, the last
// written standing.
template <typename T>
void SettleMap(std::vector<T>& map) {
  std::stable_sort(map.begin(), map.end(), [](const T& a, const T& b) { return a.tick < b.tick; });
  std::vector<T> out;
  for (const T& t : map) {
    if (!out.empty() && out.back().tick == t.tick)
      out.back() = t;
    else
      out.push_back(t);
  }
  if (out.empty() || out.front().tick != 0) out.insert(out.begin(), T{});
  map = std::move(out);
}

}  // namespace

bool ReadSong(const std::vector<uint8_t>& bytes, Song& out, std::string& error,
              const Limits& limits) {
  out = Song{};
  Header h;
  std::vector<uint8_t> clean;
  if (!CleanFile(bytes, limits, h, clean, out.repairs, error)) return false;
  guint handler = g_log_set_handler("libsmf", G_LOG_LEVEL_MASK, Quiet, nullptr);
  smf_t* smf = smf_load_from_memory(clean.data(), static_cast<int>(clean.size()));
  g_log_remove_handler("libsmf", handler);
  if (!smf) return error = "the MIDI reader could not read the file", false;
  out.format = h.format;
  out.division = h.division;
  Decode(smf, out);
  smf_delete(smf);
  SettleMap(out.tempos);
  SettleMap(out.signatures);
  return true;
}

double MsAt(const Song& song, double tick) {
  double ms = 0;
  for (size_t i = 0; i < song.tempos.size(); ++i) {
    double from = song.tempos[i].tick;
    if (tick <= from) break;
    double to = i + 1 < song.tempos.size() ? std::min<double>(tick, song.tempos[i + 1].tick) : tick;
    ms += (to - from) * song.tempos[i].usPerQuarter / 1000.0 / song.division;
  }
  return ms;
}

}  // namespace midi

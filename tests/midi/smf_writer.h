// smf_writer.h: Standard MIDI Files written byte by byte for the importer's tests: the fixture
// song and the damaged files, with control over running status and every length field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace smftest {

// One track's events, each at an absolute tick (added in order).
class TrackWriter {
 public:
  explicit TrackWriter(bool runningStatus = false) : running_(runningStatus) {}

  TrackWriter& Name(const std::string& name) { return Meta(0, 0x03, {name.begin(), name.end()}); }
  TrackWriter& Tempo(int32_t tick, uint32_t usPerQuarter) {
    return Meta(tick, 0x51,
                {static_cast<uint8_t>(usPerQuarter >> 16), static_cast<uint8_t>(usPerQuarter >> 8),
                 static_cast<uint8_t>(usPerQuarter)});
  }
  TrackWriter& Bpm(int32_t tick, int bpm) { return Tempo(tick, 60000000u / bpm); }
  TrackWriter& Meter(int32_t tick, int numerator, int denominatorPower) {
    return Meta(tick, 0x58,
                {static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominatorPower), 24, 8});
  }
  TrackWriter& Program(int32_t tick, int channel, int program) {
    FlushOffs(tick);
    return Channel(tick, 0xc0 | channel, {static_cast<uint8_t>(program)});
  }
  TrackWriter& Control(int32_t tick, int channel, int number, int value) {
    FlushOffs(tick);
    return Channel(tick, 0xb0 | channel,
                   {static_cast<uint8_t>(number), static_cast<uint8_t>(value)});
  }
  TrackWriter& On(int32_t tick, int channel, int pitch, int velocity) {
    FlushOffs(tick);
    return Channel(tick, 0x90 | channel,
                   {static_cast<uint8_t>(pitch), static_cast<uint8_t>(velocity)});
  }
  // A note-off as a note-on of velocity 0 (what most sequencers write).
  TrackWriter& Off(int32_t tick, int channel, int pitch) { return On(tick, channel, pitch, 0); }
  TrackWriter& Note(int32_t tick, int length, int channel, int pitch, int velocity) {
    pending_.push_back({tick + length, channel, pitch});
    return On(tick, channel, pitch, velocity);
  }
  TrackWriter& Raw(int32_t tick, std::vector<uint8_t> bytes) {
    FlushOffs(tick);
    Delta(tick);
    body_.insert(body_.end(), bytes.begin(), bytes.end());
    status_ = 0;
    return *this;
  }
  // The track's bytes with its end-of-track event (unless left out), all notes switched off.
  std::vector<uint8_t> Bytes(bool endOfTrack = true) {
    FlushOffs(INT32_MAX);
    std::vector<uint8_t> body = body_;
    if (endOfTrack) body.insert(body.end(), {0, 0xff, 0x2f, 0});
    return body;
  }

 private:
  struct PendingOff {
    int32_t tick;
    int channel, pitch;
  };
  void FlushOffs(int32_t upTo) {
    for (;;) {
      size_t best = pending_.size();
      for (size_t i = 0; i < pending_.size(); ++i)
        if (pending_[i].tick <= upTo &&
            (best == pending_.size() || pending_[i].tick < pending_[best].tick))
          best = i;
      if (best == pending_.size()) return;
      PendingOff o = pending_[best];
      pending_.erase(pending_.begin() + static_cast<long>(best));
      Channel(o.tick, 0x90 | o.channel, {static_cast<uint8_t>(o.pitch), 0});
    }
  }
  void Delta(int32_t tick) {
    uint32_t d = static_cast<uint32_t>(tick - now_);
    now_ = tick;
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = d & 0x7f;
    while (d >>= 7) bytes[n++] = static_cast<uint8_t>(0x80 | (d & 0x7f));
    while (n) body_.push_back(bytes[--n]);
  }
  TrackWriter& Meta(int32_t tick, uint8_t type, std::vector<uint8_t> data) {
    FlushOffs(tick);
    Delta(tick);
    body_.insert(body_.end(), {0xff, type, static_cast<uint8_t>(data.size())});
    body_.insert(body_.end(), data.begin(), data.end());
    return *this;
  }
  TrackWriter& Channel(int32_t tick, int status, std::vector<uint8_t> data) {
    Delta(tick);
    if (!running_ || status != status_) body_.push_back(static_cast<uint8_t>(status));
    status_ = status;
    body_.insert(body_.end(), data.begin(), data.end());
    return *this;
  }

  bool running_;
  int status_ = 0;
  int32_t now_ = 0;
  std::vector<uint8_t> body_;
  std::vector<PendingOff> pending_;
};

inline void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A whole file: the header, then each track body in an MTrk chunk.
inline std::vector<uint8_t> File(int format, int division,
                                 const std::vector<std::vector<uint8_t>>& tracks) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBe(out, 6, 4);
  PutBe(out, static_cast<uint32_t>(format), 2);
  PutBe(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBe(out, static_cast<uint32_t>(division), 2);
  for (const auto& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe(out, static_cast<uint32_t>(t.size()), 4);
    out.insert(out.end(), t.begin(), t.end());
  }
  return out;
}

// The test song: original music over six tracks (a conductor, three lane tracks, drums on
// channel 10 and a background pad), with a tempo change and a time-signature change, chords in
// a lane and an alternative lane track. Two bars of drums and pad come before the first lane
// note, so the import adds no lead-in and its times match the file's.
std::vector<uint8_t> FixtureSong(int division = 96);

}  // namespace smftest

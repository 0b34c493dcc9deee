// Track-mode encoders at work side by side. Each track's encoder is started queued
// (BASS_ENCODE_QUEUE) when its reading starts and handed over when its reading ends,
// still taking the track's audio from its queue, so that the rip reads the next
// track meanwhile. At most `capacity` encoders are unfinished at any time: the rip
// waits for one to finish before it reads another track, so the audio waiting in
// queues is never more than that many tracks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace qm::engine {

class EncoderFarm {
 public:
  // What the rip shows of the farm: the first track whose encoder has not finished,
  // and the bytes that encoder has taken.
  struct Oldest {
    int32_t track;
    uint64_t fed;
    DWORD trackLength;  // the CD track's length in bytes
  };

  explicit EncoderFarm(uint32_t capacity) : capacity_(capacity) {}
  // Encoders still at work are stopped and their files removed.
  ~EncoderFarm();
  EncoderFarm(const EncoderFarm&) = delete;
  EncoderFarm& operator=(const EncoderFarm&) = delete;

  // Every new encoder is started queued, with its queue beside its output file.
  static DWORD StartFlags() { return BASS_ENCODE_QUEUE; }
  static void PrepareQueue(const std::u16string& file);

  bool Full() const { return jobs_.size() >= capacity_; }
  bool Idle() const { return jobs_.empty(); }
  void Add(int32_t track, const std::u16string& file, HENCODE encoder, DWORD trackLength);
  // The track's reading has ended: its encoder finishes on what its queue holds.
  // `cutShort`: the reading was stopped, the track keeps what was read.
  void Handover(HENCODE encoder, bool cutShort);
  // Forgets the encoders that have finished; true when a finished track's queue
  // lost audio (disk full): its file is then removed.
  bool Reap();
  std::optional<Oldest> OldestUnfinished() const;
  // A stop: every encoder of a track read to its end is stopped and its file
  // removed; the track whose reading was cut short keeps its encoder to the end.
  void StopFullTracks();

 private:
  struct Job {
    int32_t track;
    std::u16string file;
    HENCODE encoder;
    DWORD trackLength;
    bool reading = true;
    bool cutShort = false;
  };
  // Stops the job's encoder now and removes its half-written file.
  static void Abandon(const Job& job);

  uint32_t capacity_;
  std::vector<Job> jobs_;  // in track order
};

}  // namespace qm::engine

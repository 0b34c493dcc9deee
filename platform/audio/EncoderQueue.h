// The blocks a queued encoder has not taken yet. The reading thread appends them to
// an unnamed temporary file and never waits; a thread of the queue's own feeds them
// to the encoder's input as fast as the encoder takes them, and closes that input
// once everything appended has gone through (or at once when the queue is dropped).
// An encoder that stops reading ends the feeding: what waits is discarded.
// Appending after the end was asked for does nothing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace qm::audio {

class EncoderQueue {
 public:
  // Takes the encoder's input `input` (a pipe, closed by the queue). The file lives
  // in `folder`, or in the system's temporary folder when `folder` refuses it;
  // nullptr when neither does (the input then stays the caller's).
  static std::unique_ptr<EncoderQueue> Create(int input, const std::string& folder);
  ~EncoderQueue();
  EncoderQueue(const EncoderQueue&) = delete;
  EncoderQueue& operator=(const EncoderQueue&) = delete;

  // Reading thread only.
  void Append(const uint8_t* data, size_t size);
  // The input closes once everything appended so far has been fed.
  void CloseWhenFed();
  // Discards what waits and closes the input now; returns when the feeder has ended.
  void Drop();

  // The end was asked for and everything appended has been fed.
  bool AllFed() const;
  uint64_t Fed() const;
  // Bytes the temporary file refused (disk full): they, and every byte appended
  // after them, never reach the encoder.
  uint64_t Lost() const;

 private:
  EncoderQueue(int input, int spool, int wake);
  void Feed();
  // Writes [data, data + size) to the input, waiting for room; false when the input
  // is broken or the queue was dropped meanwhile.
  bool WriteAll(const uint8_t* data, size_t size);
  void Wake();

  const int input_;
  const int spool_;
  const int wake_;  // an eventfd that interrupts the feeder's wait for room
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t appended_ = 0;
  uint64_t fed_ = 0;
  uint64_t lost_ = 0;
  bool closing_ = false;
  bool dropped_ = false;
  std::thread feeder_;
};

}  // namespace qm::audio

// A command-line encoder: a child process whose standard input is a pipe that
// receives the raw PCM of the channel it is attached to. Its standard output and
// error go to /dev/null. An encoder that exits or closes its input early is only
// marked as no longer running: the writer never dies of SIGPIPE.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/EncoderQueue.h"

namespace qm::audio {

class EncoderProcess {
 public:
  // Starts `argv` (argv[0] already resolved to a path). Returns nullptr when the
  // process cannot be started.
  static std::shared_ptr<EncoderProcess> Start(const std::vector<std::string>& argv);
  ~EncoderProcess();
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  // From now on Write queues the blocks (EncoderQueue.h) instead of waiting for the
  // encoder; the queue's file lives in `folder`. False when no queue can be made.
  bool UseQueue(const std::string& folder);
  // Writes the whole block, blocking while the encoder is busy (queued: at once).
  // Does nothing once the encoder has stopped reading.
  void Write(const uint8_t* data, size_t size);
  // Unqueued: the input is open and the process has not exited. Queued: the process
  // has not exited.
  bool Running();
  // Queued: the input closes once the queue has been fed. Returns at once.
  void FinishQueue();
  // Closes the encoder's input and waits for it to finish its file. A queued
  // encoder that has not been fed all its audio is killed instead.
  void Stop();
  // Bytes the encoder has taken, and bytes a queue could not keep (never taken).
  uint64_t Fed() const { return queue_ ? queue_->Fed() : written_; }
  uint64_t Lost() const { return queue_ ? queue_->Lost() : 0; }

  pid_t pid() const { return pid_; }
  uint32_t channel() const { return channel_; }
  void set_channel(uint32_t channel) { channel_ = channel; }
  uint32_t handle() const { return handle_; }
  void set_handle(uint32_t handle) { handle_ = handle; }

 private:
  EncoderProcess(pid_t pid, int input) : pid_(pid), input_(input) {}
  void CloseInput();
  bool Reap(bool wait);

  pid_t pid_;
  int input_;
  bool exited_ = false;
  uint64_t written_ = 0;
  std::unique_ptr<EncoderQueue> queue_;
  uint32_t channel_ = 0;
  uint32_t handle_ = 0;
};

// The program to run for a command's first word: a name with a "/" is taken as it
// stands; otherwise the folder of the running executable is searched first, then
// PATH. Empty when no executable file is found.
std::string ResolveProgram(const std::string& name);

}  // namespace qm::audio

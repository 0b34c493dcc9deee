/*
 * Decouples the channel's reading thread from a slow encoder. Append writes each block at the end
 * of an unnamed spool file, and a feeder thread started by Create copies the file into the
 * encoder's non-blocking pipe in chunks of 65536 bytes. appended_, fed_, lost_, closing_ and
 * dropped_ live under mutex_, and changed_ signals their changes. The eventfd wake_ interrupts the
 * feeder while it waits in poll.
 */
#include "platform/audio/EncoderQueue.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace qm::audio {
namespace {

constexpr size_t kFeedChunk = 65536;

// An unnamed file: nothing is left behind however the process ends.
int OpenUnnamedFile(const std::string& folder) {
  if (folder.empty()) return -1;
  // O_TMPFILE makes a file with no name in that folder. Where the folder's filesystem refuses it,
  // OpenSpool tries the system temporary folder instead.
  return open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

int OpenSpool(const std::string& folder) {
  int fd = OpenUnnamedFile(folder);
  if (fd >= 0) return fd;
  std::error_code error;
  const std::string system = std::filesystem::temp_directory_path(error).string();
  return error ? -1 : OpenUnnamedFile(system);
}

// Writes to a closed pipe give EPIPE in this thread instead of a signal.
void BlockSigpipe() {
  sigset_t pipeSet;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr);
}

}  // namespace

std::unique_ptr<EncoderQueue> EncoderQueue::Create(int input, const std::string& folder) {
  const int spool = OpenSpool(folder);
  if (spool < 0) return nullptr;
  const int wake = eventfd(0, EFD_CLOEXEC);
  // The pipe is made non-blocking so that the feeder waits in poll, where Drop's wake can reach
  // it, rather than inside write.
  if (wake < 0 || fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK) != 0) {
    close(spool);
    if (wake >= 0) close(wake);
    return nullptr;
  }
  std::unique_ptr<EncoderQueue> queue(new EncoderQueue(input, spool, wake));
  // The raw pointer stays valid because the destructor joins the thread through Drop before the
  // object goes away.
  queue->feeder_ = std::thread([q = queue.get()] { q->Feed(); });
  return queue;
}

EncoderQueue::EncoderQueue(int input, int spool, int wake)
    : input_(input), spool_(spool), wake_(wake) {}

EncoderQueue::~EncoderQueue() {
  Drop();
  close(spool_);
  close(wake_);
}

void EncoderQueue::Append(const uint8_t* data, size_t size) {
  std::unique_lock lock(mutex_);
  // Once anything is lost, every later block counts as lost too: a failed 4096-byte block followed
  // by two more gives 12288.
  if (lost_ > 0) lost_ += size;
  if (lost_ > 0 || dropped_ || closing_) return;
  const uint64_t at = appended_;
  // The lock is released during pwrite so that the feeder can go on reading what lies below `at`.
  lock.unlock();
  // Only this thread appends, and the feeder reads below `appended_` only.
  const ssize_t written = pwrite(spool_, data, size, static_cast<off_t>(at));
  lock.lock();
  if (written == static_cast<ssize_t>(size)) {
    appended_ += size;
  } else {
    // The file is full: the encoder gets what was kept, then the end of its input.
    lost_ += size;
    // Setting closing_ makes the feeder end the encoder's input after the bytes that were kept.
    closing_ = true;
  }
  changed_.notify_all();
}

void EncoderQueue::CloseWhenFed() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  changed_.notify_all();
}

void EncoderQueue::Drop() {
  {
    std::lock_guard lock(mutex_);
    dropped_ = true;
    changed_.notify_all();
  }
  Wake();
  // After the join, the feeder has closed the pipe, so Drop returns only once the encoder's input
  // is closed.
  if (feeder_.joinable()) feeder_.join();
}

bool EncoderQueue::AllFed() const {
  std::lock_guard lock(mutex_);
  // A queue not yet closing is not all fed, even when fed_ equals appended_.
  return closing_ && !dropped_ && fed_ == appended_;
}

uint64_t EncoderQueue::Fed() const {
  std::lock_guard lock(mutex_);
  return fed_;
}

uint64_t EncoderQueue::Lost() const {
  std::lock_guard lock(mutex_);
  return lost_;
}

void EncoderQueue::Wake() {
  const uint64_t one = 1;
  // The counter is never read in this code, so once Drop writes to it, every later poll on wake_
  // returns at once.
  [[maybe_unused]] const ssize_t ignored = write(wake_, &one, sizeof one);
}

void EncoderQueue::Feed() {
  BlockSigpipe();
  std::vector<uint8_t> chunk(kFeedChunk);
  std::unique_lock lock(mutex_);
  for (;;) {
    // Wakes for a drop, a close, or new data.
    changed_.wait(lock, [this] { return dropped_ || closing_ || appended_ > fed_; });
    // Ends on a drop, or on closing once everything has been fed.
    if (dropped_ || appended_ == fed_) break;
    const uint64_t at = fed_;
    // With 100000 bytes waiting, the chunks are 65536, then 34464.
    const size_t size = static_cast<size_t>(std::min<uint64_t>(kFeedChunk, appended_ - fed_));
    lock.unlock();
    const bool fed = pread(spool_, chunk.data(), size, static_cast<off_t>(at)) ==
                         static_cast<ssize_t>(size) &&
                     WriteAll(chunk.data(), size);
    lock.lock();
    // An encoder that stopped reading ends the feeding; what waits is discarded.
    if (!fed) {
      dropped_ = true;
      break;
    }
    fed_ += size;
  }
  lock.unlock();
  // Closing the pipe gives the encoder end of file; the queue owns this descriptor.
  close(input_);
}

bool EncoderQueue::WriteAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(input_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means the pipe is full: wait in poll for space, or for the wake.
    if (n < 0 && errno != EAGAIN) return false;
    pollfd waits[2] = {{input_, POLLOUT, 0}, {wake_, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0 && errno != EINTR) return false;
    // A readable wake_ means Drop was called, so feeding stops and the rest is discarded.
    if (waits[1].revents & POLLIN) return false;  // dropped
  }
  return true;
}

}  // namespace qm::audio

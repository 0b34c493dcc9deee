/*
 * Spawns command-line encoders and feeds their standard input through a pipe. The feeding is done
 * either by blocking writes in Write, or by handing the pipe's write end to an EncoderQueue that
 * feeds it from a spool file on its own thread. Running, Stop and the destructor all go through
 * Reap, which collects the child's status once and remembers it in exited_, so waitpid is never
 * called again on a reaped pid. ResolveProgram turns a command's first word into the path that
 * posix_spawn is given.
 */
#include "platform/audio/EncoderProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

extern char** environ;

namespace qm::audio {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string ExecutableFolder() {
  std::error_code error;
  // The link is read from /proc; when it cannot be read, the folder is empty and the search in
  // ResolveProgram skips it.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

// Runs `write` with SIGPIPE blocked for this thread, and swallows the SIGPIPE that a
// write to a closed pipe raises, unless one was already pending before.
template <typename Fn>
void WithoutSigpipe(Fn&& write) {
  sigset_t pipeSet, previous, pending;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, &previous);
  // A SIGPIPE that was already pending is left pending, so only the one this write raises is
  // consumed.
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  const bool brokePipe = write();
  if (brokePipe && !alreadyPending) {
    const timespec noWait{0, 0};
    // With a zero timeout, sigtimedwait takes a pending SIGPIPE off this thread or returns at
    // once. It is retried only on EINTR.
    while (sigtimedwait(&pipeSet, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  // Restores the previous mask, so a thread that already blocked SIGPIPE keeps it blocked.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

std::string ResolveProgram(const std::string& name) {
  if (name.empty()) return {};
  // A relative path with a slash is resolved by stat against the current directory.
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
  std::vector<std::string> folders = {ExecutableFolder()};
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const size_t colon = dirs.find(':');
    const std::string_view folder = dirs.substr(0, colon);
    // An empty PATH element means the current directory: "/bin::/usr/bin" searches /bin, then ".",
    // then /usr/bin.
    folders.emplace_back(folder.empty() ? std::string_view(".") : folder);
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::string candidate = (std::filesystem::path(folder) / name).string();
    if (IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

std::shared_ptr<EncoderProcess> EncoderProcess::Start(const std::vector<std::string>& argv) {
  if (argv.empty()) return nullptr;
  int fds[2];
  // Both ends are close-on-exec, so no child inherits the write end and keeps the encoder's input
  // from reaching end of file. The copy that dup2 makes as fd 0 in the child does not carry the
  // flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return nullptr;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // The order matters: fd 1 is opened on /dev/null first, then copied to fd 2.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The encoder gets default signal handling and no blocked signals, whatever the host set.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // SIGPIPE is reset to its default, because an ignored disposition would otherwise carry across
  // exec into the encoder.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // args[0] is run as a path, with no PATH search; `args` points into argv's strings, which
  // outlive the call.
  const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent closes its read end, leaving the child as the only reader, so once the child exits,
  // writes get EPIPE instead of blocking.
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return nullptr;
  }
  return std::shared_ptr<EncoderProcess>(new EncoderProcess(pid, fds[1]));
}

EncoderProcess::~EncoderProcess() { Stop(); }

bool EncoderProcess::UseQueue(const std::string& folder) {
  // A queue can only be made while the input is still open; the queue then owns the descriptor.
  if (input_ < 0) return false;
  queue_ = EncoderQueue::Create(input_, folder);
  if (!queue_) return false;
  input_ = -1;  // the queue closes it
  return true;
}

void EncoderProcess::Write(const uint8_t* data, size_t size) {
  // Queued: Append returns at once, and the feeder thread does the writing.
  if (queue_) return queue_->Append(data, size);
  if (input_ < 0) return;
  WithoutSigpipe([&] {
    while (size > 0) {
      const ssize_t n = write(input_, data, size);
      // EINTR is retried. Any other failure closes the input, and EPIPE tells WithoutSigpipe to
      // consume the signal.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        const bool broken = errno == EPIPE;
        CloseInput();
        return broken;
      }
      data += n;
      size -= static_cast<size_t>(n);
      // Counts only the bytes that the pipe accepted.
      written_ += static_cast<uint64_t>(n);
    }
    return false;
  });
}

// A non-blocking check: Reap(false) never waits.
bool EncoderProcess::Running() { return (queue_ || input_ >= 0) && !Reap(false); }

void EncoderProcess::FinishQueue() {
  if (queue_) queue_->CloseWhenFed();
}

void EncoderProcess::Stop() {
  // A queued encoder stopped before all its audio reached it could only write a
  // part of its file: it is ended at once rather than waited for.
  if (queue_ && !queue_->AllFed() && !exited_) kill(pid_, SIGKILL);
  // Drop joins the feeder thread, which closes the queue's pipe. For an unqueued encoder,
  // CloseInput gives it end of file instead. Reap(true) then waits for the exit.
  if (queue_) queue_->Drop();
  CloseInput();
  Reap(true);
}

void EncoderProcess::CloseInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

// Collects the child's exit status once; true when it has exited.
bool EncoderProcess::Reap(bool wait) {
  if (exited_) return true;
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (rc < 0 && errno == EINTR);
  // An error such as ECHILD also counts as exited, so a later Stop never waits on it. 0 from
  // WNOHANG means the child is still running.
  if (rc == pid_ || rc < 0) exited_ = true;
  return exited_;
}

}  // namespace qm::audio

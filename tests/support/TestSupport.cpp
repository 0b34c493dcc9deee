/*
 * Gives tests temporary folders, whole-file reads and writes, reversible environment changes and
 * child processes. SpawnChild forks and execs with a close-on-exec report pipe, so a failed exec
 * reaches the parent as the child's errno. RunProcess connects three pipes to the child, then uses
 * Exchange to feed stdin and drain stdout and stderr under one deadline before reaping the child.
 * ScopedEnvironment keeps, for each variable it touches, the value held before the first change,
 * and puts it back in Restore or its destructor.
 */
#include "tests/support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qm::test {

const char kProgramVersion[] = QM_PROGRAM_VERSION;

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qmtest-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored, so the destructor never throws.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted because directory_iterator gives no defined order.
  std::sort(names.begin(), names.end());
  return names;
}

ScopedEnvironment::~ScopedEnvironment() { Restore(); }

void ScopedEnvironment::Restore() {
  for (const auto& [name, value] : former_) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
  }
  // Cleared, so the destructor after an explicit Restore changes nothing.
  former_.clear();
}

void ScopedEnvironment::Remember(const std::string& name) {
  // Only the first value is kept: Set("A","1") then Set("A","2") restores what A held before both.
  for (const auto& entry : former_)
    if (entry.first == name) return;
  const char* value = std::getenv(name.c_str());
  former_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  Remember(name);
  setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
  Remember(name);
  unsetenv(name.c_str());
}

namespace {

// The file to execute for argv[0]: itself when it holds a "/", else the first
// executable file of that name on PATH; empty when there is none.
std::string ProgramPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to "/usr/bin:/bin". An empty element, as in "/bin::", means the
  // current folder.
  std::string_view folders = path ? path : "/usr/bin:/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const std::string folder(folders.substr(0, colon));
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

[[noreturn]] void ReportAndExit(int report) {
  // errno is taken before write can change it. Exit status 127 marks a failed start.
  const int error = errno;
  [[maybe_unused]] const ssize_t n = write(report, &error, sizeof error);
  _exit(127);
}

// In the child between fork and exec: only async-signal-safe calls. Reports a
// failure as its errno on `report` and exits.
[[noreturn]] void ExecChild(pid_t parent, const std::string& program, char* const* argv,
                            const std::array<int, 3>& stdio, int report) {
  // The child is sent SIGKILL if its parent dies, so an ended test program leaves no child
  // running.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the request above took effect.
  if (getppid() != parent) _exit(127);
  // The test program ignores SIGPIPE; its children get the default back.
  signal(SIGPIPE, SIG_DFL);
  for (int fd = 0; fd < 3; ++fd) {
    // A negative entry leaves that stream as inherited from the test program.
    if (stdio[fd] >= 0 && dup2(stdio[fd], fd) < 0) ReportAndExit(report);
  }
  execv(program.c_str(), argv);
  ReportAndExit(report);
}

}  // namespace

pid_t SpawnChild(const std::vector<std::string>& argv, const std::array<int, 3>& stdio) {
  // The path is resolved before fork, because between fork and exec the child may only make
  // async-signal-safe calls.
  const std::string program = ProgramPath(argv.at(0));
  if (program.empty()) throw std::runtime_error("no program " + argv[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecChild(parent, program, args.data(), stdio, report[1]);
  // The parent closes its write end. The read below then returns 0 once a successful exec closes
  // the child's copy, or returns the errno if the start failed.
  close(report[1]);
  int error = 0;
  ssize_t n;
  while ((n = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (pid < 0 || n > 0) {
    // The failed child is reaped, so it leaves no zombie.
    if (pid > 0) waitpid(pid, nullptr, 0);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  return pid;
}

namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  }
  ~Pipe() { CloseBoth(); }
  void Close(int i) {
    if (fd[i] >= 0) close(fd[i]);
    fd[i] = -1;
  }
  void CloseBoth() { Close(0), Close(1); }
};

// Feeds `input` to fd `in` and collects fds `out` and `err` until both close or
// the deadline passes; false when it passed.
bool Exchange(int in, int out, int err, const std::string& input, ProcessResult& result,
              std::chrono::steady_clock::time_point deadline) {
  size_t written = 0;
  // An empty input closes stdin at once, so the child sees end of input without waiting.
  if (input.empty()) close(in), in = -1;
  std::string* sinks[2] = {&result.out, &result.err};
  int fds[2] = {out, err};
  char buf[65536];
  bool in_time = true;
  while (fds[0] >= 0 || fds[1] >= 0 || in >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      in_time = false;
      break;
    }
    // poll skips entries whose fd is negative, so closed streams drop out of the wait.
    pollfd p[3] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}, {in, POLLOUT, 0}};
    // Waits at most a second at a time so the deadline is checked again. An interrupted poll just
    // retries.
    if (poll(p, 3, static_cast<int>(std::min<int64_t>(left.count(), 1000))) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // A read of 0 means the stream closed. An error other than EINTR also ends that stream.
      const ssize_t n = read(fds[i], buf, sizeof buf);
      if (n > 0) sinks[i]->append(buf, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR) close(fds[i]), fds[i] = -1;
    }
    if (in >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(in, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // A write error, such as EPIPE when the child closed stdin, counts as done. RunProcess
      // ignores SIGPIPE, so the write returns rather than ending the test.
      if (n < 0 && errno != EINTR) written = input.size();
      if (written == input.size()) close(in), in = -1;
    }
  }
  for (const int fd : {fds[0], fds[1], in})
    if (fd >= 0) close(fd);
  return in_time;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input,
                         std::chrono::seconds timeout) {
  ProcessResult result;
  Pipe in, out, err;
  // Writes to a child that has gone away must not kill the test program.
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = -1;
  try {
    pid = SpawnChild(argv, {in.fd[0], out.fd[1], err.fd[1]});
  } catch (const std::runtime_error& e) {
    result.err = e.what();
    return result;
  }
  // The parent closes the child's ends. Reads then see end of file once the child exits, and the
  // child sees end of input once Exchange closes stdin.
  in.Close(0), out.Close(1), err.Close(1);
  const bool in_time = Exchange(in.fd[1], out.fd[0], err.fd[0], input, result,
                                std::chrono::steady_clock::now() + timeout);
  // Marked closed, so the Pipe destructors do not close those numbers a second time.
  in.fd[1] = out.fd[0] = err.fd[0] = -1;  // closed by Exchange
  if (!in_time) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A timed-out child is reported as -1, even if it exited just before the kill.
  result.exit_code = in_time && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (!in_time) result.err += "\n[" + argv[0] + " killed after " + std::to_string(timeout.count()) + " s]";
  return result;
}

std::filesystem::path BinPath(const std::string& name) {
  return std::filesystem::path(QM_BIN_DIR) / name;
}

std::filesystem::path SourcePath(const std::string& relative) {
  return std::filesystem::path(QM_SOURCE_DIR) / relative;
}

std::string UnresolvableHostName() {
  constexpr size_t kMaxDnsLabel = 63;
  // 64 characters exceed the 63-character limit on a DNS label, and .invalid is a reserved
  // top-level domain, so the name never resolves.
  return std::string(kMaxDnsLabel + 1, 'q') + ".invalid";
}

}  // namespace qm::test

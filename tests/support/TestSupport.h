// Small helpers for the test programs: temporary folders, files, child processes, and
// the build's own folders (BinPath, SourcePath).
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// The program's version as the build gives it (four dotted numbers), for the tests
// that see it in the caption, the updater's arguments or a request header.
extern const char kProgramVersion[];

// A fresh folder under the system's temporary folder, removed with its content
// when the object goes out of scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// The names of every entry of the folder, hidden ones included, in sorted order: what
// a test compares with the exact contents it expects (a temporary left behind shows).
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// Sets and removes environment variables for the life of the object, and gives
// every variable it touched its former value (or absence) back when it goes away,
// also when a failed assertion ends the test early.
class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);
  // Gives the former values back now (the destructor does it otherwise).
  void Restore();

 private:
  void Remember(const std::string& name);
  // In the order first touched; nullopt: the variable was not set.
  std::vector<std::pair<std::string, std::optional<std::string>>> former_;
};

struct ProcessResult {
  int exit_code = -1;  // -1 when the program could not be started, was killed or timed out
  std::string out;     // standard output
  std::string err;     // standard error
};

inline constexpr std::chrono::seconds kProcessTimeout{300};

// Runs a program (looked up on PATH when it has no "/") with the given
// arguments and standard input, and waits for it. A program still running after
// `timeout` is killed; its result then has exit code -1 and says so in `err`.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& input = "",
                         std::chrono::seconds timeout = kProcessTimeout);

// Starts a program (looked up on PATH when it has no "/") whose standard input,
// output and error are the given descriptors (-1: the test program's own). The
// child gets SIGKILL when the test program ends, however it ends (a crash, a
// sanitizer report, a CTest timeout), so that no server outlives its test. Throws
// std::runtime_error when the program cannot be started. Start children from the
// thread that keeps running until they are stopped: the kernel ties the signal to
// the thread that started them.
pid_t SpawnChild(const std::vector<std::string>& argv, const std::array<int, 3>& stdio);

// The path of a program built into build/bin.
std::filesystem::path BinPath(const std::string& name);

// The path of a file of the source tree, from the tree's top folder.
std::filesystem::path SourcePath(const std::string& relative);

// A host name that never resolves and whose lookup sends nothing over the network:
// its first label is longer than a DNS label may be, so the resolver fails before
// it builds a query.
std::string UnresolvableHostName();

}  // namespace qm::test

// A small file system over a folder, for tests of a disk that fills up: a tmpfs of a
// given size mounted over the folder in the test process's own mount namespace, which
// the process enters at its start, before any thread exists (every thread and child
// process it starts then sees the mount; nothing outside the process does). Mounting
// needs the right to (root, or CAP_SYS_ADMIN); without it the tests that need one skip.
#pragma once

#include <cstdint>
#include <filesystem>

namespace qm::test {

// Enters a mount namespace of the process's own, its mounts kept from propagating;
// false when the system refuses. Call first thing in main.
bool EntrerEspaceDeMontagePrive();

class SmallFileSystem {
 public:
  SmallFileSystem(std::filesystem::path folder, uint64_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Monte() const { return monte_; }

 private:
  std::filesystem::path folder_;
  bool monte_ = false;
};

}  // namespace qm::test

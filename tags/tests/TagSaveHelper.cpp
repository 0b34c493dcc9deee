// A process that saves one tag into a file and can be killed at a chosen point
// of that save, for the tests of saves interrupted by a kill.
//
//   tag_save_helper KIND FILE
//
// KIND: "v2-picture" (a title and a 256 KiB picture), "v2-title" (a short title),
// "v1" (an ID3v1 tag), "v1-lyrics" (an ID3v1 tag after a Lyrics3 block).
// The exit code is the save's result code.
//
// QM_KILL_AT="N:before", "N:after" or "N:half": the process kills itself with
// SIGKILL at the N-th call that changes a file (pwrite, ftruncate, rename,
// unlink, remove): before the call, after it, or, for a write that spans more
// than one memory page, once the pages of its first half are written (the
// kernel stops a write for a kill only between pages); exit code 101 when the
// chosen call has no such point.
// QM_CALL_COUNT=path: the number of such calls is written there at the end.
// QM_FILE_SIZE_LIMIT=bytes: writes beyond that size fail (RLIMIT_FSIZE).
#include <dlfcn.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tags/ID3v1Tag.h"
#include "tags/ID3v2Tag.h"
#include "tags/tests/TagTestUtil.h"

namespace {

enum class KillMode { None, Before, After, Half };

// The exit code when the chosen call has no halfway point (it is not a write
// across pages): nothing was changed by it.
constexpr int kNoSuchPoint = 101;

int g_calls = 0;
int g_kill_at = 0;
KillMode g_mode = KillMode::None;

void ReadKillPoint() {
  const char* spec = std::getenv("QM_KILL_AT");
  if (spec == nullptr) return;
  g_kill_at = std::atoi(spec);
  const char* mode = std::strchr(spec, ':');
  if (mode == nullptr) return;
  const std::string name = mode + 1;
  g_mode = name == "before" ? KillMode::Before : name == "after" ? KillMode::After
         : name == "half"   ? KillMode::Half   : KillMode::None;
}

void Die() { kill(getpid(), SIGKILL); }

// Counts a changing call; true when this one is the chosen one.
bool Chosen() { return ++g_calls == g_kill_at && g_mode != KillMode::None; }

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Runs a changing call that writes nothing partial.
template <typename Call>
auto Changing(Call call) {
  const bool chosen = Chosen();
  if (chosen && g_mode == KillMode::Half) _exit(kNoSuchPoint);
  if (chosen && g_mode != KillMode::After) Die();
  auto result = call();
  if (chosen) Die();
  return result;
}

ssize_t PositionedWrite(const char* name, int fd, const void* buffer, size_t count, off_t offset) {
  using Fn = ssize_t (*)(int, const void*, size_t, off_t);
  static const Fn real = Next<Fn>(name);
  const bool chosen = Chosen();
  const off_t page = 4096;
  const bool spans_pages = count > 0 && offset / page != (offset + static_cast<off_t>(count) - 1) / page;
  // A write inside one page is never torn by a kill: there is no halfway.
  if (chosen && g_mode == KillMode::Half && !spans_pages) _exit(kNoSuchPoint);
  if (chosen && g_mode == KillMode::Half) {
    const off_t middle = offset + static_cast<off_t>(count / 2);
    const off_t cut = std::max((offset / page + 1) * page, middle / page * page);
    real(fd, buffer, static_cast<size_t>(cut - offset), offset);
    Die();
  }
  if (chosen && g_mode != KillMode::After) Die();
  const ssize_t written = real(fd, buffer, count, offset);
  if (chosen) Die();
  return written;
}

qm::tags::test::Bytes Pattern(size_t size, int seed) {
  qm::tags::test::Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + static_cast<size_t>(seed));
  return bytes;
}

int SaveId3v2(const char* file, bool picture) {
  using namespace qm::tags::test;
  qm::tags::TID3v2Tag tag;
  AddFrameWithBody(tag, "TIT2", Cat({B({0}), B(picture ? "New title" : "Short")}));
  if (picture) {
    AddFrameWithBody(tag, "APIC", Cat({B({0}), B("image/jpeg"), B({0, 3, 0}), Pattern(256 << 10, 5)}));
  }
  return tag.SaveToFile(file);
}

int SaveId3v1(const char* file, bool lyrics) {
  qm::tags::TID3v1Tag tag;
  tag.Title = u"New title";
  tag.Artist = u"New artist";
  tag.Track = 7;
  if (lyrics) tag.SetLyrics(u"New words, a few of them");
  return tag.SaveToFile(file, lyrics);
}

}  // namespace

extern "C" {
ssize_t pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  return PositionedWrite("pwrite", fd, buffer, count, offset);
}
ssize_t pwrite64(int fd, const void* buffer, size_t count, off_t offset) {
  return PositionedWrite("pwrite64", fd, buffer, count, offset);
}
int ftruncate(int fd, off_t length) {
  using Fn = int (*)(int, off_t);
  static const Fn real = Next<Fn>("ftruncate");
  return Changing([&] { return real(fd, length); });
}
int ftruncate64(int fd, off_t length) {
  using Fn = int (*)(int, off_t);
  static const Fn real = Next<Fn>("ftruncate64");
  return Changing([&] { return real(fd, length); });
}
int rename(const char* from, const char* to) {
  using Fn = int (*)(const char*, const char*);
  static const Fn real = Next<Fn>("rename");
  return Changing([&] { return real(from, to); });
}
int unlink(const char* path) {
  using Fn = int (*)(const char*);
  static const Fn real = Next<Fn>("unlink");
  return Changing([&] { return real(path); });
}
int remove(const char* path) {
  using Fn = int (*)(const char*);
  static const Fn real = Next<Fn>("remove");
  return Changing([&] { return real(path); });
}
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tag_save_helper v2-picture|v2-title|v1|v1-lyrics FILE\n");
    return 100;
  }
  if (const char* limit = std::getenv("QM_FILE_SIZE_LIMIT")) {
    signal(SIGXFSZ, SIG_IGN);
    const rlim_t bytes = std::strtoull(limit, nullptr, 10);
    const rlimit size{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &size);
  }
  ReadKillPoint();
  const std::string kind = argv[1];
  const int result = kind == "v2-picture" ? SaveId3v2(argv[2], true)
                   : kind == "v2-title"   ? SaveId3v2(argv[2], false)
                   : kind == "v1"         ? SaveId3v1(argv[2], false)
                   : kind == "v1-lyrics"  ? SaveId3v1(argv[2], true)
                                          : 100;
  if (const char* count = std::getenv("QM_CALL_COUNT")) {
    if (FILE* out = std::fopen(count, "w")) {
      std::fprintf(out, "%d\n", g_calls);
      std::fclose(out);
    }
  }
  return result;
}

#include "tags/FileReplacement.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <system_error>

#include "common/UniqueFd.h"

namespace qm::tags {
namespace {

constexpr std::string_view kSuffix = ".tagsave";
constexpr size_t kRandomLength = 8;
constexpr int kCreateAttempts = 16;

std::string Prefix(const std::filesystem::path& target) { return "." + target.filename().string() + "."; }

std::string RandomName(const std::filesystem::path& target) {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, sizeof(kAlphabet) - 2);
  std::string name = Prefix(target);
  for (size_t i = 0; i < kRandomLength; ++i) name += kAlphabet[pick(generator)];
  return name + std::string(kSuffix);
}

// Whether `name` is one that Begin gives for `target`.
bool IsReplacementName(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kRandomLength + kSuffix.size()) return false;
  if (!name.starts_with(prefix) || !name.ends_with(kSuffix)) return false;
  for (size_t i = prefix.size(); i < prefix.size() + kRandomLength; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// The file a link names is the one replaced; the link stays.
std::filesystem::path Resolved(const std::filesystem::path& target) {
  std::error_code error;
  if (!std::filesystem::is_symlink(target, error)) return target;
  const std::filesystem::path real = std::filesystem::canonical(target, error);
  return error ? target : real;
}

std::filesystem::path Folder(const std::filesystem::path& target) {
  const std::filesystem::path parent = target.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// A rename is on the disk once the folder that holds the name is flushed.
void SyncFolder(const std::filesystem::path& folder) {
  const UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) fsync(fd.get());
}

// Removes the temporary files that saves of `target` killed before their end
// left behind: those no living save holds locked. Other files are never touched.
void RemoveAbandoned(const std::filesystem::path& target) {
  try {
    const std::string prefix = Prefix(target);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(target), error)) {
      if (!IsReplacementName(entry.path().filename().string(), prefix)) continue;
      // The lock is free only when no save is writing the file any more.
      auto abandoned = TFileStream::Open(entry.path(), TFileAccess::Read, TFileShare::Exclusive);
      if (!abandoned) continue;
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  } catch (const std::exception&) {
    // A folder that cannot be listed keeps its leftovers; the save goes on.
  }
}

}  // namespace

std::unique_ptr<TFileReplacement> TFileReplacement::Begin(const std::filesystem::path& name) {
  const std::filesystem::path target = Resolved(name);
  RemoveAbandoned(target);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::filesystem::path temporary = Folder(target) / RandomName(target);
    auto stream = TFileStream::Open(temporary, TFileAccess::CreateNew, TFileShare::Exclusive);
    // A cleaner may take a file in the moment between its creation and its
    // lock, and remove it: the lock is then held on a file without a name.
    if (stream && stream->Linked()) {
      return std::unique_ptr<TFileReplacement>(new TFileReplacement(target, temporary, std::move(stream)));
    }
    if (!stream && errno != EEXIST && errno != EWOULDBLOCK) return nullptr;
  }
  return nullptr;
}

TFileReplacement::TFileReplacement(std::filesystem::path target, std::filesystem::path temporary,
                                   std::unique_ptr<TFileStream> stream)
    : target_(std::move(target)), temporary_(std::move(temporary)), stream_(std::move(stream)) {}

TFileReplacement::~TFileReplacement() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

bool TFileReplacement::Commit() {
  std::error_code error;
  if (std::filesystem::exists(target_, error) && !stream_->CopyModeFrom(target_)) return false;
  if (!stream_->Sync() || std::rename(temporary_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  SyncFolder(Folder(target_));
  return true;
}

}  // namespace qm::tags

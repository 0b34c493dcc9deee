/*
 * Binds, reads and sends the datagram through which a second copy asks the running copy to come to
 * the front. The constructor leaves socket_ empty on any failure, and DemandeRecue and the
 * destructor then do nothing. The caller watches fd() and calls DemandeRecue when it becomes
 * readable. DemanderPremierPlan needs no object and only sends one datagram to the same path.
 */
#include "app/workflow/InstanceChannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>

namespace qm::workflow {
namespace {

// 12 bytes: the word without its terminating NUL, which is never sent nor expected.
constexpr size_t kRequestLength = sizeof kDemandePremierPlan - 1;
// Bounds the reads of one call, so a sender flooding the socket cannot keep the caller in the
// loop.
constexpr int kDatagramsPerCall = 16;

std::optional<sockaddr_un> SocketAddress(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& name = path.native();
  // The name and its NUL must fit in sun_path; an empty or too long path gives no address, so
  // neither a socket nor a send.
  if (name.empty() || name.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  return address;
}

// The sender's user, from the credentials the kernel attaches to every datagram of a
// socket with SO_PASSCRED.
bool FromThisUser(msghdr& message) {
  for (cmsghdr* part = CMSG_FIRSTHDR(&message); part != nullptr;
       part = CMSG_NXTHDR(&message, part)) {
    // Only a credentials message of exactly the expected size is read, so the copy below never
    // reads past the control data.
    if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_CREDENTIALS ||
        part->cmsg_len != CMSG_LEN(sizeof(ucred))) {
      continue;
    }
    ucred sender{};
    std::memcpy(&sender, CMSG_DATA(part), sizeof sender);
    return sender.uid == getuid();
  }
  return false;
}

}  // namespace

CanalPremierPlan::CanalPremierPlan(std::filesystem::path path) : path_(std::move(path)) {
  const std::optional<sockaddr_un> address = SocketAddress(path_);
  if (!address) return;
  struct stat left {};
  // Only a socket is removed; any other kind of file stays, so bind fails and there is no channel.
  if (lstat(path_.c_str(), &left) == 0 && S_ISSOCK(left.st_mode)) unlink(path_.c_str());
  UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int on = 1;
  if (!fd || setsockopt(fd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
      bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    return;
  }
  socket_ = std::move(fd);
}

CanalPremierPlan::~CanalPremierPlan() {
  // socket_ is set only after bind worked, so a name this object never bound is left alone.
  if (socket_) unlink(path_.c_str());
}

bool CanalPremierPlan::DemandeRecue() {
  bool requested = false;
  for (int i = 0; socket_ && i < kDatagramsPerCall; ++i) {
    char buffer[kRequestLength];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    iovec data{buffer, sizeof buffer};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t length = recvmsg(socket_.get(), &message, MSG_DONTWAIT);
    if (length < 0) break;  // nothing more waiting
    // The buffer holds just the word, so a longer datagram comes back with MSG_TRUNC and is
    // dropped like any other.
    const bool whole = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0;
    if (whole && static_cast<size_t>(length) == kRequestLength &&
        std::memcmp(buffer, kDemandePremierPlan, kRequestLength) == 0 && FromThisUser(message)) {
      requested = true;
    }
  }
  return requested;
}

bool DemanderPremierPlan(const std::filesystem::path& path) {
  const std::optional<sockaddr_un> address = SocketAddress(path);
  if (!address) return false;
  const UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!fd) return false;
  return sendto(fd.get(), kDemandePremierPlan, kRequestLength, MSG_DONTWAIT | MSG_NOSIGNAL,
                reinterpret_cast<const sockaddr*>(&*address),
                sizeof *address) == static_cast<ssize_t>(kRequestLength);
}

}  // namespace qm::workflow

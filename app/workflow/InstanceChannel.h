// The channel through which a second copy of the program, started from the same
// program folder, asks the running copy to bring its window to the front: a Unix
// datagram socket beside the instance lock file. The running copy owns the socket's
// name while it holds the lock. A request is one datagram of a fixed word, read into
// a buffer of that word's size with the sender's credentials, and accepted only from
// the same user: anything else on the socket is read and dropped.
#pragma once

#include <filesystem>

#include "common/UniqueFd.h"

namespace qm::workflow {

inline constexpr char kDemandePremierPlan[] = "premier-plan";

class CanalPremierPlan {
 public:
  // Binds the socket at `path`, first removing a socket left there by a copy that
  // died (the caller holds the instance lock, so no running copy owns the name). When
  // it cannot be bound (a name too long for a socket, a file of another kind or of
  // another user in the way) there is no channel: fd() is -1.
  explicit CanalPremierPlan(std::filesystem::path path);
  ~CanalPremierPlan();  // removes the socket's name
  CanalPremierPlan(const CanalPremierPlan&) = delete;
  CanalPremierPlan& operator=(const CanalPremierPlan&) = delete;

  // The socket to watch for reading; -1 without a channel.
  int fd() const { return socket_.get(); }
  // Reads the datagrams waiting (at most a few at a time: a flood is read over
  // several calls); true when one of them is a request of this user.
  bool DemandeRecue();

 private:
  std::filesystem::path path_;
  UniqueFd socket_;
};

// Sends the request to the copy whose channel is at `path`; false when no copy
// listens there.
bool DemanderPremierPlan(const std::filesystem::path& path);

}  // namespace qm::workflow

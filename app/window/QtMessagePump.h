// The message pump the engine and the HTTP client call while they work on the main
// thread: it runs pending Qt events, so the window repaints and its stop buttons
// answer. Calls closer together than a few milliseconds return at once, so that a
// rip that pumps after every 10 KB block spends its time ripping.
#pragma once

namespace qm::window {

// Registers the pump for the life of the object.
class QtMessagePump {
 public:
  QtMessagePump();
  ~QtMessagePump();
  QtMessagePump(const QtMessagePump&) = delete;
  QtMessagePump& operator=(const QtMessagePump&) = delete;
};

}  // namespace qm::window

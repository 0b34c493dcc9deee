/*
 * Holds one registered pump, its context and the thread that registered it; PumpMessages calls
 * that pump only from that thread.
 */
#include "platform/MessagePump.h"

#include <thread>

namespace qm::platform {
namespace {
MessagePumpFn g_pump = nullptr;
void* g_context = nullptr;
std::thread::id g_host_thread;
}  // namespace

void SetMessagePump(MessagePumpFn fn, void* context) {
  g_pump = fn;
  g_context = context;
  // Every call, removal included, makes the caller's thread the only one that pumps.
  g_host_thread = std::this_thread::get_id();
}

void PumpMessages() {
  if (g_pump != nullptr && std::this_thread::get_id() == g_host_thread) g_pump(g_context);
}

}  // namespace qm::platform

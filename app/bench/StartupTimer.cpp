// The time from starting a windowed program to its window being mapped on the X
// display, with the processor time it has used, the shared libraries it has loaded and
// its resident memory at that moment. The programs are started in turn, A B A B ... (or A B C A B C ...), and each
// is ended once its window shows; medians are printed at the end:
//
//   window_start_timer RUNS PROGRAM_A [ARGS...] --vs PROGRAM_B [ARGS...] [--vs PROGRAM_C ...]
//
// One X connection polls the root window's children every 2 ms for a new viewable
// window (no window manager: top-level windows are the root's children).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
  double seconds = -1;
  size_t libraries = 0;
  long rssKb = 0;
  double cpuSeconds = 0;  // time on a processor, every thread together
};

std::set<xcb_window_t> ViewableWindows(xcb_connection_t* x, xcb_window_t root) {
  std::set<xcb_window_t> viewable;
  const auto tree = std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)>(
      xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr), &free);
  if (!tree) return viewable;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  std::vector<xcb_get_window_attributes_cookie_t> cookies;
  for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(x, children[i]));
  for (int i = 0; i < count; ++i) {
    auto* attributes = xcb_get_window_attributes_reply(x, cookies[static_cast<size_t>(i)], nullptr);
    if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
      viewable.insert(children[i]);
    }
    free(attributes);
  }
  return viewable;
}

size_t SharedLibraries(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::set<std::string> files;
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      files.insert(line.substr(slash));
    }
  }
  return files.size();
}

// The time the process's threads have spent on a processor (each thread's schedstat
// starts with it, in nanoseconds): unlike the time to the window, it does not grow
// when other work shares the machine.
double CpuSeconds(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    unsigned long long nanoseconds = 0;
    if (schedstat >> nanoseconds) seconds += static_cast<double>(nanoseconds) / 1e9;
  }
  return seconds;
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

Sample TimeOne(xcb_connection_t* x, xcb_window_t root, const std::vector<char*>& command) {
  const std::set<xcb_window_t> before = ViewableWindows(x, root);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execvp(command[0], command.data());
    _exit(127);
  }
  Sample sample;
  while (Clock::now() - start < std::chrono::seconds(20)) {
    const std::set<xcb_window_t> now = ViewableWindows(x, root);
    const bool shown = std::any_of(now.begin(), now.end(),
                                   [&](xcb_window_t w) { return before.count(w) == 0; });
    if (shown) {
      sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
      sample.libraries = SharedLibraries(pid);
      sample.rssKb = ResidentKb(pid);
      sample.cpuSeconds = CpuSeconds(pid);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the window goes away
  return sample;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? T{} : values[values.size() / 2];
}

void Print(const char* name, const std::vector<Sample>& samples) {
  std::vector<double> seconds;
  std::vector<size_t> libraries;
  std::vector<long> rss;
  std::vector<double> cpu;
  for (const Sample& s : samples) {
    seconds.push_back(s.seconds);
    libraries.push_back(s.libraries);
    rss.push_back(s.rssKb);
    cpu.push_back(s.cpuSeconds);
  }
  std::printf(
      "%s: median %.3f s (min %.3f, max %.3f), %.3f s on a processor, %zu shared libraries, "
      "%.1f MB resident\n",
      name, Median(seconds), *std::min_element(seconds.begin(), seconds.end()),
      *std::max_element(seconds.begin(), seconds.end()), Median(cpu), Median(libraries),
      static_cast<double>(Median(rss)) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<char*>> commands(1);
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--vs") == 0) {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  const bool complete = std::none_of(commands.begin(), commands.end(),
                                     [](const std::vector<char*>& c) { return c.empty(); });
  if (argc < 3 || commands.size() < 2 || !complete) {
    std::fprintf(stderr, "usage: %s RUNS PROGRAM_A [ARGS...] --vs PROGRAM_B [ARGS...] [--vs ...]\n",
                 argv[0]);
    return 2;
  }
  for (std::vector<char*>& command : commands) command.push_back(nullptr);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  std::vector<std::vector<Sample>> samples(commands.size());
  for (int run = 0; run < std::atoi(argv[1]); ++run) {
    std::printf("run %d:", run + 1);
    for (size_t i = 0; i < commands.size(); ++i) {
      samples[i].push_back(TimeOne(x, root, commands[i]));
      std::printf(" %c %.3f s", static_cast<char>('A' + i), samples[i].back().seconds);
    }
    std::printf("\n");
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    Print(std::string(1, static_cast<char>('A' + i)).c_str(), samples[i]);
  }
  xcb_disconnect(x);
  return 0;
}

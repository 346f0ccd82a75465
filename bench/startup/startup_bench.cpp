// SPDX-License-Identifier: MIT
// Start-up of the calculator beside the toolkit's floor (a bare Qt window with
// the same widgets): the time from starting the executable to its window being
// mapped, and the resident memory once it is shown. Needs an X server without
// a window manager (run.sh starts one with xvfb-run).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How long the program may settle after mapping before its memory is read:
// the first paint and the font loading it needs happen after the map.
constexpr auto kSettle = std::chrono::milliseconds(300);
constexpr auto kTimeout = std::chrono::seconds(30);

Display* TheDisplay() {
  static Display* display = [] {
    Display* opened = XOpenDisplay(nullptr);
    if (opened == nullptr) {
      std::fprintf(stderr, "cannot open the X display; run under xvfb-run\n");
      std::exit(2);
    }
    XSelectInput(opened, DefaultRootWindow(opened), SubstructureNotifyMask);
    return opened;
  }();
  return display;
}

// Waits for the next X event, for at most `until`.
bool NextEvent(Display* display, XEvent* event, Clock::time_point until) {
  while (XPending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, event);
  return true;
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

// Closes the window as a window manager would, with the tools' own helper
// (tools/x11-window.sh), after every reading has been taken.
bool CloseWindow(Window window) {
  const std::string id = std::to_string(window);
  const char* script = ". \"$1\" && x11_close_window \"$2\"";
  char* argv[] = {const_cast<char*>("bash"),
                  const_cast<char*>("-c"),
                  const_cast<char*>(script),
                  const_cast<char*>("close"),
                  const_cast<char*>(VESK_X11_WINDOW_TOOLS),
                  const_cast<char*>(id.c_str()),
                  nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Start {
  double seconds = 0;
  long residentKiB = -1;
  std::string error;
};

// Starts `program`, times it to the map of its 515x303 window, reads its
// resident memory once shown and closes it as a window manager would.
Start StartAndClose(const char* program) {
  Display* display = TheDisplay();
  XSync(display, True);  // forget events of earlier runs

  Start start;
  char* argv[] = {const_cast<char*>(program), nullptr};
  const auto begin = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    start.error = std::string("cannot start ") + program;
    return start;
  }

  Window window = 0;
  XEvent event;
  const auto deadline = begin + kTimeout;
  while (window == 0 && NextEvent(display, &event, deadline)) {
    if (event.type != MapNotify || event.xmap.override_redirect) {
      continue;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, event.xmap.window, &attributes) != 0 &&
        attributes.width == 515 && attributes.height == 303) {
      window = event.xmap.window;
    }
  }
  start.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  if (window == 0) {
    start.error = "no window mapped";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return start;
  }

  std::this_thread::sleep_for(kSettle);
  start.residentKiB = ResidentKiB(pid);
  if (!CloseWindow(window)) {
    start.error = "cannot close the window";
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    start.error = "the program did not end cleanly";
  }
  return start;
}

// Starts the calculator and the floor in turn, in alternating order, so that
// drift in a shared machine's load falls on both alike. The iteration time is
// the calculator's; the floor's and the ratios are counters.
void BM_StartUpBesideFloor(benchmark::State& state) {
  // One untimed start of each warms the caches that every later start shares.
  for (const char* program : {VESK_PROGRAM, VESK_FLOOR}) {
    if (const Start warm = StartAndClose(program); !warm.error.empty()) {
      state.SkipWithError(warm.error.c_str());
      return;
    }
  }
  double veskSeconds = 0;
  double floorSeconds = 0;
  double veskKiB = 0;
  double floorKiB = 0;
  bool floorFirst = false;
  for (auto _ : state) {
    Start vesk;
    Start floor;
    if (floorFirst) {
      floor = StartAndClose(VESK_FLOOR);
      vesk = StartAndClose(VESK_PROGRAM);
    } else {
      vesk = StartAndClose(VESK_PROGRAM);
      floor = StartAndClose(VESK_FLOOR);
    }
    floorFirst = !floorFirst;
    for (const Start* start : {&vesk, &floor}) {
      if (!start->error.empty()) {
        state.SkipWithError(start->error.c_str());
        return;
      }
    }
    state.SetIterationTime(vesk.seconds);
    veskSeconds += vesk.seconds;
    floorSeconds += floor.seconds;
    veskKiB += static_cast<double>(vesk.residentKiB);
    floorKiB += static_cast<double>(floor.residentKiB);
  }
  const auto average = benchmark::Counter::kAvgIterations;
  state.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1000, average);
  state.counters["rss_KiB"] = benchmark::Counter(veskKiB, average);
  state.counters["floor_rss_KiB"] = benchmark::Counter(floorKiB, average);
  state.counters["time_ratio"] = veskSeconds / floorSeconds;
  state.counters["rss_ratio"] = veskKiB / floorKiB;
}
BENCHMARK(BM_StartUpBesideFloor)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();

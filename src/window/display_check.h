// SPDX-License-Identifier: MIT
// Whether the window can be shown at all. Qt ends the process with abort() and
// advice to reinstall when its platform finds no display, so the program asks
// first and refuses in plain words.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// Exit status when no display can be opened.
inline constexpr int kNoDisplayStatus = 1;

// What decides where Qt shows the window. Empty means unset.
struct DisplaySettings {
  std::string_view platformOption{};  // -platform NAME on the command line
  std::string_view qtQpaPlatform{};   // QT_QPA_PLATFORM
  std::string_view displayOption{};   // -display NAME on the command line
  std::string_view display{};         // DISPLAY
  std::string_view waylandDisplay{};  // WAYLAND_DISPLAY
  std::string_view waylandSocket{};   // WAYLAND_SOCKET: a connection handed over
  std::string_view runtimeDir{};      // XDG_RUNTIME_DIR, where Wayland sockets live
};

// Whether a server answers: an X server at a display name, a Wayland
// compositor at a socket path.
struct DisplayProbes {
  std::function<bool(std::string_view displayName)> xServerAnswers;
  std::function<bool(std::string_view socketPath)> waylandCompositorAnswers;
};

// Returns the one-line complaint (without a line end) when every platform Qt
// would try needs a display and none answers; std::nullopt when the window
// can be shown, or when a platform without a display (offscreen, say) or one
// unknown here is asked for, which Qt then handles itself.
std::optional<std::string> FindDisplayProblem(const DisplaySettings& settings,
                                              const DisplayProbes& probes);

// The same for this process: its command line and environment, with probes
// that connect to the servers.
std::optional<std::string> FindDisplayProblem(int argc, const char* const argv[]);

}  // namespace vesk

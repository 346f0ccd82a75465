// SPDX-License-Identifier: MIT
#include "window/display_check.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "window/command_line.h"

namespace vesk {
namespace {

// Which display server a platform needs; kNone covers platforms that need none and names not known
// here, and either one ends the check without a complaint.
enum class DisplayKind { kX11, kWayland, kNone };

// Qt's platforms that need a display server: xcb, and wayland with its
// variants (wayland-egl and others).
DisplayKind KindOfPlatform(std::string_view platform) {
  // A platform may carry options after a colon: "xcb:option".
  platform = platform.substr(0, platform.find(':'));
  // Examples after trimming: "xcb:opt" gives "xcb" and kX11; "wayland-egl" gives kWayland;
  // "waylandx" matches neither test and gives kNone.
  if (platform == "xcb") return DisplayKind::kX11;
  if (platform == "wayland" || platform.starts_with("wayland-")) return DisplayKind::kWayland;
  return DisplayKind::kNone;
}

// Qt tries the platforms of a list such as "wayland;xcb" in turn.
std::vector<std::string_view> SplitPlatforms(std::string_view list) {
  std::vector<std::string_view> platforms;
  // Empty entries are skipped: "wayland;;xcb;" gives {"wayland", "xcb"}, and a list of only
  // semicolons gives nothing.
  while (!list.empty()) {
    const auto end = list.find(';');
    if (const auto platform = list.substr(0, end); !platform.empty()) platforms.push_back(platform);
    // With no semicolon left, substr has already taken the rest of the list, so the loop ends
    // here.
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return platforms;
}

// Why the X server cannot be used, or nothing when it answers.
std::optional<std::string> X11Problem(const DisplaySettings& settings,
                                      const DisplayProbes& probes) {
  // A -display option on the command line takes the place of DISPLAY, and the message names
  // whichever one was used.
  const bool fromOption = !settings.displayOption.empty();
  const std::string_view name = fromOption ? settings.displayOption : settings.display;
  if (name.empty()) return "DISPLAY is not set";
  if (probes.xServerAnswers(name)) return std::nullopt;
  return "no X server answers at " + std::string(fromOption ? "-display " : "DISPLAY=") +
         std::string(name);
}

// The same for a Wayland compositor, found as libwayland-client finds it:
// WAYLAND_DISPLAY (by default "wayland-0") in XDG_RUNTIME_DIR, or an
// absolute path.
std::optional<std::string> WaylandProblem(const DisplaySettings& settings,
                                          const DisplayProbes& probes) {
  // WAYLAND_SOCKET hands over a connection that is already open, so there is nothing to probe and
  // it counts as answering.
  if (!settings.waylandSocket.empty()) return std::nullopt;
  const std::string_view name =
      settings.waylandDisplay.empty() ? "wayland-0" : settings.waylandDisplay;
  std::string path(name);
  // Example: WAYLAND_DISPLAY unset and XDG_RUNTIME_DIR=/tmp/r gives the probe path
  // "/tmp/r/wayland-0"; an absolute name is probed as it stands.
  if (!name.starts_with('/')) {
    if (settings.runtimeDir.empty()) return "XDG_RUNTIME_DIR is not set";
    path = std::string(settings.runtimeDir) + "/" + path;
  }
  if (probes.waylandCompositorAnswers(path)) return std::nullopt;
  return "no Wayland compositor answers at WAYLAND_DISPLAY=" + std::string(name);
}

bool X11ServerAnswers(std::string_view displayName) {
  const std::string name(displayName);
  // xcb_connect returns a connection object even when it fails, so the error is read from it and
  // it is disconnected either way.
  xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

bool WaylandCompositorAnswers(std::string_view socketPath) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path needs room for a terminating zero, which the zeroed address supplies, so a path that
  // fills the buffer counts as not answering.
  if (socketPath.size() >= sizeof address.sun_path) return false;
  socketPath.copy(address.sun_path, socketPath.size());
  const int socketFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return false;
  // Accepting the connection is the whole test: nothing is sent, and the socket is closed whatever
  // the result.
  const bool answers =
      connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(socketFd);
  return answers;
}

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable becomes an empty view, which DisplaySettings reads as unset.
  return value != nullptr ? value : "";
}

}  // namespace

std::optional<std::string> FindDisplayProblem(const DisplaySettings& settings,
                                              const DisplayProbes& probes) {
  // The -platform option takes the place of QT_QPA_PLATFORM.
  const std::string_view requested =
      !settings.platformOption.empty() ? settings.platformOption : settings.qtQpaPlatform;
  const std::string prefix = "vesk: cannot open a display: ";

  if (requested.empty()) {
    // Qt chooses between X11 and Wayland from the session: either will do.
    if (settings.display.empty() && settings.displayOption.empty() &&
        settings.waylandDisplay.empty() && settings.waylandSocket.empty()) {
      return prefix + "neither DISPLAY nor WAYLAND_DISPLAY is set (start it in a desktop session)";
    }
    // X11 is tried first, and Wayland only when X11 fails; either one answering is enough.
    const auto x11 = X11Problem(settings, probes);
    if (!x11) return std::nullopt;
    if (settings.waylandDisplay.empty() && settings.waylandSocket.empty()) {
      return prefix + *x11 + ", and WAYLAND_DISPLAY is not set";
    }
    const auto wayland = WaylandProblem(settings, probes);
    if (!wayland) return std::nullopt;
    return prefix + *x11 + ", and " + *wayland;
  }

  std::string reasons;
  // Platforms are checked in list order: the first that answers, or that needs no display, ends
  // the check. If all fail, their reasons are joined, e.g. "wayland;xcb" gives "... (for wayland),
  // and DISPLAY is not set (for xcb)".
  for (const auto platform : SplitPlatforms(requested)) {
    std::optional<std::string> problem;
    switch (KindOfPlatform(platform)) {
      case DisplayKind::kX11:
        problem = X11Problem(settings, probes);
        break;
      case DisplayKind::kWayland:
        problem = WaylandProblem(settings, probes);
        break;
      case DisplayKind::kNone:
        return std::nullopt;
    }
    if (!problem) return std::nullopt;
    if (!reasons.empty()) reasons += ", and ";
    reasons += *problem + " (for " + std::string(platform) + ")";
  }
  // A list of only separators names no platform, so there is nothing to complain about.
  if (reasons.empty()) return std::nullopt;
  return prefix + reasons;
}

std::optional<std::string> FindDisplayProblem(int argc, const char* const argv[]) {
  const DisplaySettings settings{
      .platformOption = QtOptionValue(argc, argv, "platform"),
      .qtQpaPlatform = Environment("QT_QPA_PLATFORM"),
      .displayOption = QtOptionValue(argc, argv, "display"),
      .display = Environment("DISPLAY"),
      .waylandDisplay = Environment("WAYLAND_DISPLAY"),
      .waylandSocket = Environment("WAYLAND_SOCKET"),
      .runtimeDir = Environment("XDG_RUNTIME_DIR"),
  };
  // Same check as above, with probes that really connect to the servers.
  return FindDisplayProblem(settings, {X11ServerAnswers, WaylandCompositorAnswers});
}

}  // namespace vesk

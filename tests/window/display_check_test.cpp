// SPDX-License-Identifier: MIT
// The check for a display before Qt starts, against fake servers: which
// settings refuse, which go on, and what the refusal says.
#include "window/display_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk {
namespace {

// An X server answers at ":0" only, a Wayland compositor at
// "/run/user/1000/wayland-0" only; every probe is recorded.
struct FakeServers {
  // Records every name and path probed, in call order, from both probes.
  std::vector<std::string> asked;
  // The X probe comes first, then the Wayland probe. Both capture this, so the FakeServers object
  // must outlive any call to them, as it does within each loop pass.
  DisplayProbes Probes() {
    return {[this](std::string_view name) {
              asked.emplace_back(name);
              // Only ":0" answers, so ":99" and ":98" stand for displays with no server behind
              // them.
              return name == ":0";
            },
            [this](std::string_view path) {
              asked.emplace_back(path);
              // The probe receives a full path: "wayland-0" joined to the runtime folder
              // "/run/user/1000" is the one that answers, while "wayland-9" or a missing runtime
              // folder does not.
              return path == "/run/user/1000/wayland-0";
            }};
  }
};

struct Case {
  const char* what;
  DisplaySettings settings;
  // Holds the exact message FindDisplayProblem must return.
  const char* complaint;  // nullptr: the window can be shown
};

TEST(DisplayCheckTest, RefusesOnlyWhenNoPlatformCanOpenADisplay) {
  const std::string_view run = "/run/user/1000";
  // Designated initializers leave every unnamed setting empty, so each case sets only what it
  // tests.
  const Case cases[] = {
      {"nothing set",
       {},
       "vesk: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set "
       "(start it in a desktop session)"},
      {"an X server", {.display = ":0"}, nullptr},
      {"a Wayland compositor", {.waylandDisplay = "wayland-0", .runtimeDir = run}, nullptr},
      {"a handed-over Wayland connection", {.waylandSocket = "3"}, nullptr},
      {"no X server there",
       {.display = ":99"},
       "vesk: cannot open a display: no X server answers at DISPLAY=:99, and WAYLAND_DISPLAY is "
       "not set"},
      {"neither server there",
       {.display = ":99", .waylandDisplay = "wayland-9", .runtimeDir = run},
       "vesk: cannot open a display: no X server answers at DISPLAY=:99, and no Wayland "
       "compositor answers at WAYLAND_DISPLAY=wayland-9"},
      {"a dead X server, a live compositor",
       {.display = ":99", .waylandDisplay = "wayland-0", .runtimeDir = run},
       nullptr},
      {"-display over DISPLAY", {.displayOption = ":0", .display = ":99"}, nullptr},
      {"-display to nowhere",
       {.displayOption = ":98", .display = ":0"},
       "vesk: cannot open a display: no X server answers at -display :98, and WAYLAND_DISPLAY is "
       "not set"},
      // A platform without a display, or one unknown here: Qt decides.
      {"offscreen by option", {.platformOption = "offscreen"}, nullptr},
      {"offscreen by environment", {.qtQpaPlatform = "offscreen"}, nullptr},
      {"offscreen after xcb", {.qtQpaPlatform = "xcb;offscreen"}, nullptr},
      {"an unknown platform", {.platformOption = "no-such-platform"}, nullptr},
      // The option wins over the environment.
      {"-platform xcb over offscreen",
       {.platformOption = "xcb", .qtQpaPlatform = "offscreen"},
       "vesk: cannot open a display: DISPLAY is not set (for xcb)"},
      {"-platform offscreen over xcb",
       {.platformOption = "offscreen", .qtQpaPlatform = "xcb"},
       nullptr},
      {"xcb with options",
       {.qtQpaPlatform = "xcb:nodisplay", .display = ":99"},
       "vesk: cannot open a display: no X server answers at DISPLAY=:99 (for xcb:nodisplay)"},
      // Wayland as libwayland-client finds it: wayland-0 by default, an absolute path as it is.
      {"wayland at its default socket", {.platformOption = "wayland", .runtimeDir = run}, nullptr},
      {"wayland without a runtime folder",
       {.platformOption = "wayland-egl"},
       "vesk: cannot open a display: XDG_RUNTIME_DIR is not set (for wayland-egl)"},
      {"wayland at an absolute path",
       {.platformOption = "wayland", .waylandDisplay = "/run/user/1000/wayland-0"},
       nullptr},
      {"the second of a list", {.qtQpaPlatform = "wayland;xcb", .display = ":0"}, nullptr},
      {"no one in a list",
       {.qtQpaPlatform = "wayland;xcb",
        .display = ":99",
        .waylandDisplay = "wayland-9",
        .runtimeDir = run},
       "vesk: cannot open a display: no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9 "
       "(for wayland), and no X server answers at DISPLAY=:99 (for xcb)"},
  };
  // A fresh FakeServers for each case keeps recorded probes from piling up across cases.
  for (const auto& [what, settings, complaint] : cases) {
    FakeServers servers;
    const auto problem = FindDisplayProblem(settings, servers.Probes());
    if (complaint == nullptr) {
      // gtest builds the message only when the expectation fails, that is, when problem has a
      // value, so *problem is never read from an empty optional.
      EXPECT_FALSE(problem.has_value()) << what << ": " << *problem;
    } else {
      // value_or turns a missing problem into a readable mismatch against the expected complaint
      // instead of throwing bad_optional_access.
      EXPECT_EQ(problem.value_or("(none)"), complaint) << what;
    }
  }
}

// With no display variables set, the refusal is decided from the settings alone, and neither probe
// is called.
TEST(DisplayCheckTest, AsksNoServerWhenNothingIsSet) {
  FakeServers servers;
  EXPECT_TRUE(FindDisplayProblem(DisplaySettings{}, servers.Probes()).has_value());
  EXPECT_TRUE(servers.asked.empty());
}

}  // namespace
}  // namespace vesk

// SPDX-License-Identifier: MIT
#include "window/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "form/face.h"

namespace vesk {
namespace {

using namespace std::string_view_literals;

// The options that Qt 6 reads from argv itself, without their leading dash.
// Qt accepts each with one dash or two.
constexpr std::array kQtOptionsWithValue = {
    // QGuiApplication
    "platform"sv, "platformpluginpath"sv, "platformtheme"sv, "plugin"sv, "session"sv,
    "qwindowgeometry"sv, "qwindowtitle"sv, "qwindowicon"sv,
    // the xcb platform
    "geometry"sv, "title"sv, "icon"sv, "display"sv, "name"sv, "visual"sv,
    // QApplication and QCoreApplication
    "style"sv, "stylesheet"sv, "qmljsdebugger"sv};
constexpr std::array kQtFlags = {"reverse"sv, "testability"sv, "nograb"sv,
                                 "dograb"sv,  "sync"sv,        "widgetcount"sv};
// These also take their value after '=' in the same argument.
constexpr std::array kQtOptionsWithJoinedValue = {"style="sv, "stylesheet="sv, "qmljsdebugger="sv};

constexpr std::string_view kVersion = VESK_VERSION;

// The help: its usage line, then what the program computes (the functions of
// its options), then its options.
constexpr std::string_view kHelpUsage = "Usage: vesk [OPTION]...\n";
constexpr std::string_view kHelpComputes = "of an angle in degrees, in one window.\n";
constexpr std::string_view kHelpOptions =
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "The Qt toolkit's options apply as well, among them -platform NAME (xcb,\n"
    "wayland), -display DISPLAY, -style STYLE and -qwindowgeometry WxH+X+Y.\n"
    "The manual page vesk(1) lists them.\n";

bool IsQtOptionWithValue(std::string_view name) {
  return std::ranges::find(kQtOptionsWithValue, name) != kQtOptionsWithValue.end();
}

bool IsQtFlagOrJoinedValue(std::string_view name) {
  return std::ranges::find(kQtFlags, name) != kQtFlags.end() ||
         std::ranges::any_of(kQtOptionsWithJoinedValue,
                             [name](std::string_view prefix) { return name.starts_with(prefix); });
}

int RefuseUsage(std::ostream& err, std::string_view complaint, std::string_view argument) {
  err << "vesk: " << complaint << " '" << argument << "'\n"
      << "Try 'vesk --help' for more information.\n";
  return kUsageErrorStatus;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const argv[], std::ostream& out,
                                     std::ostream& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (argument == "-h" || argument == "--help") {
      out << kHelpUsage << "The " << face::kFunctionsInWords << '\n' << kHelpComputes << kHelpOptions;
      return 0;
    }
    if (argument == "--version") {
      out << "vesk " << kVersion << '\n';
      return 0;
    }
    // The program takes no file names or other operands.
    if (!argument.starts_with('-') || argument == "-" || argument == "--") {
      return RefuseUsage(err, "unexpected argument", argument);
    }

    std::string_view name = argument.substr(1);
    if (name.starts_with('-')) name.remove_prefix(1);
    if (IsQtOptionWithValue(name)) {
      // Qt takes the next argument as the value, whatever it looks like.
      if (i + 1 >= argc) return RefuseUsage(err, "missing value for option", argument);
      ++i;
    } else if (!IsQtFlagOrJoinedValue(name)) {
      return RefuseUsage(err, "unknown option", argument);
    }
  }
  return std::nullopt;
}

}  // namespace vesk

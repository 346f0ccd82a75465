// SPDX-License-Identifier: MIT
#include "window/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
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

constexpr std::string_view kVersionLine = "vesk " VESK_VERSION "\n";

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

// An option's name without its one or two leading dashes.
std::string_view OptionName(std::string_view argument) {
  for (int dash = 0; dash < 2 && argument.starts_with('-'); ++dash)
    argument.remove_prefix(1);
  return argument;
}

bool IsQtOptionWithValue(std::string_view name) {
  return std::ranges::find(kQtOptionsWithValue, name) != kQtOptionsWithValue.end();
}

bool IsQtFlagOrJoinedValue(std::string_view name) {
  return std::ranges::find(kQtFlags, name) != kQtFlags.end() ||
         std::ranges::any_of(kQtOptionsWithJoinedValue,
                             [name](std::string_view prefix) { return name.starts_with(prefix); });
}

// The help, naming the functions of the window's options.
std::string HelpText() {
  std::string help(kHelpUsage);
  help.append("The ").append(face::kFunctionsInWords).append("\n");
  help.append(kHelpComputes).append(kHelpOptions);
  return help;
}

// Writes an answer and makes sure that it arrived: a full disk or a closed pipe
// is an error, not a silent success.
int Answer(std::ostream& out, std::ostream& err, std::string_view answer) {
  errno = 0;
  out << answer << std::flush;
  if (out) return 0;
  const int writeError = errno;
  err << "vesk: cannot write to standard output";
  if (writeError != 0) err << ": " << std::strerror(writeError);
  err << '\n';
  return kWriteErrorStatus;
}

int RefuseUsage(std::ostream& err, std::string_view complaint, std::string_view argument) {
  err << "vesk: " << complaint << " '" << argument << "'\n"
      << "Try 'vesk --help' for more information.\n";
  return kUsageErrorStatus;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const argv[], std::ostream& out,
                                     std::ostream& err) {
  // Every argument is checked before any is answered, so that a mistake is
  // refused wherever it stands; then the first --help or --version answers.
  std::string_view question;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    if (argument == "-h" || argument == "--help" || argument == "--version") {
      if (question.empty()) question = argument;
      continue;
    }
    // The program takes no file names or other operands.
    if (!argument.starts_with('-') || argument == "-" || argument == "--") {
      return RefuseUsage(err, "unexpected argument", argument);
    }

    const std::string_view name = OptionName(argument);
    if (IsQtOptionWithValue(name)) {
      // Qt takes the next argument as the value, whatever it looks like.
      if (i + 1 >= argc) return RefuseUsage(err, "missing value for option", argument);
      ++i;
    } else if (!IsQtFlagOrJoinedValue(name)) {
      return RefuseUsage(err, "unknown option", argument);
    }
  }
  if (question.empty()) return std::nullopt;
  if (question == "--version") return Answer(out, err, kVersionLine);
  return Answer(out, err, HelpText());
}

std::string_view QtOptionValue(int argc, const char* const argv[], std::string_view name) {
  std::string_view value;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view option = OptionName(argv[i] != nullptr ? argv[i] : "");
    if (IsQtOptionWithValue(option)) {
      // As in Qt, the last occurrence counts.
      if (option == name) value = argv[i + 1] != nullptr ? argv[i + 1] : "";
      ++i;
    }
  }
  return value;
}

}  // namespace vesk

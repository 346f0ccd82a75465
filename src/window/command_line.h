// SPDX-License-Identifier: MIT
// The program's own command line: --help and --version, and a clear refusal of
// anything unknown. It runs before Qt is started, so that neither the answers
// nor the refusals need a display. Qt's own options are recognised only to be
// passed over; Qt reads them itself from the same argv.
#pragma once

#include <optional>
#include <ostream>

namespace vesk {

// Exit status for a command line that cannot be understood.
inline constexpr int kUsageErrorStatus = 2;

// Reads argv without changing it. Returns std::nullopt when the program should
// go on and open its window; otherwise the answer (help, version) has gone to
// `out` or the complaint to `err`, and the result is the exit status.
std::optional<int> AnswerCommandLine(int argc, const char* const argv[], std::ostream& out,
                                     std::ostream& err);

}  // namespace vesk

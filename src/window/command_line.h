// SPDX-License-Identifier: MIT
// The program's own command line: --help and --version, and a clear refusal of
// anything unknown. It runs before Qt is started, so that neither the answers
// nor the refusals need a display. Qt's own options are recognised only to be
// passed over; Qt reads them itself from the same argv.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace vesk {

// Exit status for a command line that cannot be understood.
inline constexpr int kUsageErrorStatus = 2;
// Exit status when the answer to --help or --version cannot be written.
inline constexpr int kWriteErrorStatus = 1;

// Reads argv without changing it. Any argument it does not take is refused,
// wherever it stands ("vesk --version extra" as "vesk extra --version");
// otherwise the first of --help and --version is answered. Returns
// std::nullopt when the program should go on and open its window; otherwise
// the answer (help, version) has gone to `out` (and was flushed) or the
// complaint to `err`, and the result is the exit status: 0,
// kUsageErrorStatus, or kWriteErrorStatus when `out` failed.
std::optional<int> AnswerCommandLine(int argc, const char* const argv[], std::ostream& out,
                                     std::ostream& err);

// The value given to Qt's option `name` ("platform", "display"; without
// dashes) in a command line that AnswerCommandLine accepted; empty if none.
std::string_view QtOptionValue(int argc, const char* const argv[], std::string_view name);

}  // namespace vesk

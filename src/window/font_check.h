// SPDX-License-Identifier: MIT
// Whether the window can show text at all. Without a single font Qt draws
// boxes for every letter and measures them in ways no layout can trust, so
// the program refuses in plain words instead.
#pragma once

#include <optional>
#include <string>

namespace vesk {

// Exit status when no font can be used.
inline constexpr int kNoFontStatus = 1;

// The one-line complaint (without a line end) when the desktop's font of the
// running QGuiApplication matches no font at all; std::nullopt otherwise.
std::optional<std::string> FindFontProblem();

}  // namespace vesk

// SPDX-License-Identifier: MIT
// The texts both faces show (form/face.h), as Qt strings.
#pragma once

#include <QString>
#include <string_view>

namespace vesk {

inline QString FaceText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vesk

// SPDX-License-Identifier: MIT
// What screen readers are told of the window beyond Qt's own: the window as
// a frame named by its caption, the result and its heading naming each other,
// and the result's notification.
#pragma once

namespace vesk {

// Installs the window's accessible interfaces once per process.
void InstallWindowAccessibility();

}  // namespace vesk

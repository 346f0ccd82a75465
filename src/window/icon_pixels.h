// SPDX-License-Identifier: MIT
// The window icon's images as pixels, made at build time from data/icons
// (make_icon_pixels.cpp), so that starting decodes no image file.
#pragma once

#include <cstdint>
#include <span>

namespace vesk {

struct IconImage {
  int width;
  int height;
  // Without an alpha channel: 0xffRRGGBB throughout.
  bool opaque;
  // 0xAARRGGBB premultiplied, as a pixmap holds them, row by row.
  const std::uint32_t* pixels;
};

// For a screen of one bit per pixel: the two-colour image.
extern const IconImage kMonochromeIconImage;
// Every other screen: the sixteen-colour images, then the theme's large ones.
extern const std::span<const IconImage> kColourIconImages;

}  // namespace vesk

// SPDX-License-Identifier: MIT
// Build-time tool: decodes the window icon's images (the XPM and PNG files in
// data/icons) and writes them as C++ arrays of 32-bit ARGB pixels, so that the
// program holds its icon as pixels and decodes nothing when it starts.
// Usage: make_icon_pixels OUTPUT.cpp MONOCHROME_IMAGE COLOUR_IMAGE...
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>
#include <cstdio>

namespace {

// One image as an array and its entry in a table of icon_pixels.h.
bool WriteImage(QTextStream& out, const QString& path, int index, QString& entry) {
  QImage image(path);
  if (image.isNull()) {
    std::fprintf(stderr, "make_icon_pixels: cannot read %s\n", qPrintable(path));
    return false;
  }
  // Each in the format a pixmap of the decoded file has (opaque, or alpha
  // premultiplied, as Qt converts it), so that the program's pixmaps share
  // these pixels without a copy and the window system gets exactly the pixels
  // it got when the program decoded the file.
  const bool opaque = !image.hasAlphaChannel();
  image =
      image.convertToFormat(opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  out << "// " << QFileInfo(path).fileName() << "\nconstexpr std::uint32_t kImage" << index
      << "[] = {";
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      out << ((y * image.width() + x) % 8 == 0 ? "\n    " : " ")
          << QStringLiteral("0x%1,").arg(line[x], 8, 16, QLatin1Char('0'));
    }
  }
  out << "\n};\n";
  entry = QStringLiteral("{%1, %2, %3, kImage%4}")
              .arg(image.width())
              .arg(image.height())
              .arg(opaque ? QStringLiteral("true") : QStringLiteral("false"))
              .arg(index);
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fputs("usage: make_icon_pixels OUTPUT.cpp MONOCHROME_IMAGE COLOUR_IMAGE...\n", stderr);
    return 2;
  }
  QString text;
  QTextStream out(&text);
  out << "// Made by make_icon_pixels from data/icons at build time.\n"
         "#include \"window/icon_pixels.h\"\n\nnamespace vesk {\n\nnamespace {\n\n";
  QStringList entries;
  for (int i = 2; i < argc; ++i) {
    QString entry;
    if (!WriteImage(out, QString::fromLocal8Bit(argv[i]), i - 2, entry)) return 1;
    entries << entry;
  }
  out << "\nconstexpr IconImage kColourImages[] = {\n    " << entries.mid(1).join(",\n    ")
      << "};\n\n}  // namespace\n\nconst IconImage kMonochromeIconImage = " << entries[0]
      << ";\nconst std::span<const IconImage> kColourIconImages = kColourImages;\n\n"
         "}  // namespace vesk\n";
  out.flush();
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(text.toUtf8()) != text.toUtf8().size()) {
    std::fprintf(stderr, "make_icon_pixels: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

// SPDX-License-Identifier: MIT
// Preloaded into the calculator or the floor (LD_PRELOAD) for counting the
// instructions of a start: it takes the place of QApplication::exec() and
// ends the process as soon as the first expose of a window has been handled,
// the window painted and flushed. Nothing of the teardown is counted.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

namespace {

class ExitAfterFirstExpose : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && watched->isWindowType() &&
        static_cast<QWindow*>(watched)->isExposed()) {
      // The expose is painted while it is delivered; the timer fires after.
      QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return false;
  }
};

}  // namespace

int QApplication::exec() {
  static ExitAfterFirstExpose exitAfterFirstExpose;
  qApp->installEventFilter(&exitAfterFirstExpose);
  return QGuiApplication::exec();
}

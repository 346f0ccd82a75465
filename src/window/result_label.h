// SPDX-License-Identifier: MIT
// The result, Label5: each result shown whole, copied from its own menu or
// with Ctrl+C, and told to screen readers as it appears. Its heading, Label6,
// names it for them.
#pragma once

#include <QFont>
#include <QLabel>
#include <QRect>

namespace vesk {

// The face of the two large labels, the result and its heading.
QFont LargeLabelFont(qreal pointSize);

// An empty widget inside the result that screen readers hear as a
// notification, where Qt has no announcements (before 6.8).
class ResultNotice : public QWidget {
 public:
  using QWidget::QWidget;
};

class ResultLabel : public QLabel {
 public:
  // `home` is its place and `pointSize` its size as laid out; a long result
  // may reach to `rightLimit`. `speaker` is the control that tells screen
  // readers of a new result (the compute button).
  ResultLabel(QWidget* parent, QRect home, qreal pointSize, int rightLimit, QWidget* speaker);

  // Moves its place as laid out (and its right limit), scales its point
  // sizes by `fontScale` as the layout's fonts grow, and fits the result
  // shown again.
  void SetPlace(QRect home, int rightLimit, qreal fontScale);

  // The width that `text` takes in `font`, its ink included, with a pixel
  // spare for rounding at fractional scale factors.
  static qreal InkWidth(const QString& text, const QFont& font, const QWidget* widget);

  // The label that names it for screen readers.
  QLabel* heading() const noexcept { return heading_; }
  void setHeading(QLabel* heading) noexcept { heading_ = heading; }

  // Shows `text` whole: where it fits, in its place and size as laid out;
  // longer, wider to the right and then in smaller steps of the same face,
  // the steps and the smallest size scaled as the laid-out size is.
  void ShowResult(const QString& text);
  // Tells screen readers the result that has just appeared.
  void Announce();
  // Puts the part of the result selected with the mouse on the clipboard, or
  // with nothing selected the whole result; an empty result leaves it alone.
  void Copy() const;

  // The item of its context menu, and what a screen reader says of a result.
  static QString CopyText();
  static QString HeardResult(const QString& result);

 private:
  void ShowMenu(const QPoint& position);
  void Fit();
  void CreateNotice();

  QRect home_;
  qreal pointSize_;
  int rightLimit_;
  qreal fontScale_ = 1;
  QLabel* heading_ = nullptr;
  QWidget* speaker_;
  ResultNotice* notice_ = nullptr;
};

}  // namespace vesk

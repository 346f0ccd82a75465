// SPDX-License-Identifier: MIT
// A megabyte pasted into an angle field: the paste itself, the field's first
// repaint, a press of the compute button on it and one more typed key. Runs against the
// real Form1 on whatever platform Qt picks (run.sh uses xcb under Xvfb).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "window/form1.h"

namespace {

vesk::Form1& TheForm() {
  static vesk::Form1* form = [] {
    auto* created = new vesk::Form1([](QWidget*, const QString&, const QString&) {});
    created->show();
    if (!QTest::qWaitForWindowExposed(created)) {
      qFatal("the window was not shown");
    }
    return created;
  }();
  return *form;
}

QLineEdit* Text1() {
  return TheForm().findChild<QLineEdit*>(QStringLiteral("Text1"));
}

// "3", a megabyte of spaces, "0": reads as 30 however long it is.
const QString& Megabyte() {
  static const QString text = QStringLiteral("3") + QString(1 << 20, QLatin1Char(' ')) + "0";
  return text;
}

void PasteMegabyte() {
  QLineEdit* field = Text1();
  field->clear();
  QApplication::clipboard()->setText(Megabyte());
  QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

void BM_PasteMegabyte(benchmark::State& state) {
  for (auto _ : state) {
    PasteMegabyte();
  }
  if (Text1()->text().size() != Megabyte().size()) {
    state.SkipWithError("the pasted text was cut");
  }
}
BENCHMARK(BM_PasteMegabyte)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RepaintMegabyteField(benchmark::State& state) {
  PasteMegabyte();
  for (auto _ : state) {
    Text1()->repaint();
  }
}
BENCHMARK(BM_RepaintMegabyteField)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ComputeMegabyte(benchmark::State& state) {
  PasteMegabyte();
  auto* command1 = TheForm().findChild<QPushButton*>(QStringLiteral("Command1"));
  for (auto _ : state) {
    QTest::mouseClick(command1, Qt::LeftButton);
  }
}
BENCHMARK(BM_ComputeMegabyte)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TypeAfterMegabyte(benchmark::State& state) {
  PasteMegabyte();
  QLineEdit* field = Text1();
  field->end(false);
  for (auto _ : state) {
    QTest::keyClick(field, Qt::Key_5);
    field->repaint();
  }
}
BENCHMARK(BM_TypeAfterMegabyte)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "forms/UFrmProgress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>

TFrmProgress* FrmProgress = nullptr;

TFrmProgress::TFrmProgress() : DialogForm("FrmProgress", QSize(348, 71), FormBorder::Dialog) {
  ProgressBar1 = components_.Add(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setGeometry(28, 20, 293, 33);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
}

void TFrmProgress::Start(int min, int max) {
  // An empty range would turn the bar into a busy indicator; one step more draws it empty.
  ProgressBar1->setRange(min, std::max(max, min + 1));
  ProgressBar1->setValue(min);
  show();
  raise();
  // The first engine run may end before the event loop would draw the window.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmProgress::SetPosition(int position) {
  ProgressBar1->setValue(position);
  ProgressBar1->repaint();
}

void TFrmProgress::Finish() { hide(); }

void TFrmProgress::reject() {}

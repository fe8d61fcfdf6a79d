#include "forms/runs/UFrmProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "forms/EventHandler.h"
#include "platform/CodePage.h"
#include "platform/Process.h"

TFrmProgress* FrmProgress = nullptr;

TFrmProgress::TFrmProgress() : DialogForm("FrmProgress", QSize(348, 91), FormBorder::Dialog) {
  ProgressBar1 = components_.Add(new QProgressBar(this), "ProgressBar1");
  ProgressBar1->setGeometry(28, 20, 293, 33);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setAlignment(Qt::AlignCenter);
  ProgressBar1->setTextVisible(false);
  progress_bt_stop = components_.Add(new QPushButton(QStringLiteral("progress_bt_stop"), this),
                                     "progress_bt_stop");
  progress_bt_stop->setGeometry(244, 61, 77, 22);
  progress_bt_stop->setAutoDefault(false);
  connect(progress_bt_stop, &QPushButton::clicked, this, EventHandler([this] { reject(); }));
}

void TFrmProgress::Translate() {
  TranslateForm();
  progress_bt_stop->setAccessibleName(WithoutMnemonic(progress_bt_stop->text()));
}

void TFrmProgress::Start(int min, int max) {
  // An empty range would turn the bar into a busy indicator; one step more draws it empty.
  ProgressBar1->setRange(min, std::max(max, min + 1));
  ProgressBar1->setValue(min);
  ProgressBar1->setTextVisible(false);
  show();
  raise();
  // The first engine run may end before the event loop would draw the window.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmProgress::SetPosition(int position) {
  ProgressBar1->setValue(position);
  ProgressBar1->repaint();
}

void TFrmProgress::ShowStep(const std::string& text) {
  // The bar's own text: "%p" and its kin in a magazine's name are no placeholders.
  ProgressBar1->setFormat(
      platform::ToShownUnicode(text).replace(QLatin1Char('%'), QStringLiteral("%%")));
  ProgressBar1->setTextVisible(true);
  ProgressBar1->repaint();
}

void TFrmProgress::Finish() { hide(); }

void TFrmProgress::reject() {
  if (isVisible()) platform::RequestStop();
}

void TFrmProgress::closeEvent(QCloseEvent* event) {
  event->ignore();
  reject();
}

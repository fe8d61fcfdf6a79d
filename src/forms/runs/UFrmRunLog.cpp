#include "forms/runs/UFrmRunLog.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTreeWidget>
#include <vector>

#include "documents/CheckedSave.h"
#include "external/EngineOutput.h"
#include "external/RunLog.h"
#include "forms/EventHandler.h"
#include "forms/QtUiService.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

TFrmRunLog* FrmRunLog = nullptr;

namespace {

// The list's columns and the caption keys of their headings.
const char* const kColumns[] = {"runlog_cell_time", "runlog_cell_magazine", "runlog_cell_location",
                                "runlog_cell_result", "runlog_cell_duration"};
// The widths of all but the last column, which takes the rest.
constexpr int kColumnWidths[] = {130, 210, 100, 110};
// How long the runs that end wait for their rows: each insertion lays the whole list out again,
// so the rows of the runs that ended meanwhile go in together.
constexpr int kRowsTickMs = 250;
// The characters of a long output that the field shows at first, from its head and from its
// tail: laying out a whole output of megabytes takes seconds, in which no engine's output is read.
constexpr qsizetype kHeadChars = 16 * 1024;
constexpr qsizetype kTailChars = 16 * 1024;

QString Message(const std::string& key, const std::vector<platform::FormatArg>& args = {}) {
  return platform::ToUnicode(MessageText(key, args));
}

// Texts that the process got are native or code-page bytes; they read as the output does.
std::string Shown(const std::string& bytes) { return platform::FromUnicode(OutputUnicode(bytes)); }

// The list shows the time of day; the run's text, the date too.
QString StartTime(const EngineRun& run, const QString& format) {
  // QDateTime takes whole milliseconds since the epoch, whatever unit the clock itself counts in.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(run.started.time_since_epoch());
  return QDateTime::fromMSecsSinceEpoch(ms.count()).toString(format);
}

// 1.234 seconds read as "1.23 s"; QString::number ignores the system's locale, so the decimal sign
// is a point everywhere.
QString Duration(const EngineRun& run) {
  return QString::number(run.seconds, 'f', 2) + QStringLiteral(" s");
}

QString Magazine(const EngineRun& run) {
  return platform::ToUnicode(run.magazine) + QStringLiteral(" (") +
         platform::ToUnicode(run.magazineFile) + QStringLiteral(")");
}

// The run's details, up to where its output begins.
QString Details(const EngineRun& run) {
  std::string arguments;
  for (const std::string& argument : run.argv) arguments += "  " + Shown(argument) + "\r\n";
  return Message("runlog_details",
                 {StartTime(run, QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString(),
                  platform::FromUnicode(Magazine(run)), run.location, TFrmRunLog::ResultText(run),
                  Duration(run).toStdString(), Shown(run.workingDir), arguments,
                  static_cast<long long>(run.printedBytes)})
             .replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
         QLatin1Char('\n');
}

// The output as given, then how much the run printed beyond what was kept.
QString WithCut(const EngineRun& run, QString output) {
  if (run.printedBytes > run.output.size()) {
    if (!output.isEmpty() && !output.endsWith(QLatin1Char('\n'))) output += QLatin1Char('\n');
    output += Message("runlog_cut", {static_cast<long long>(run.printedBytes - run.output.size())});
  }
  return output;
}

// Where the head ends: after the last line break in its second half, else at its length; never
// between the two halves of a surrogate pair.
qsizetype HeadEnd(const QString& output) {
  const qsizetype lineBreak = output.lastIndexOf(QLatin1Char('\n'), kHeadChars - 1);
  qsizetype end = lineBreak >= kHeadChars / 2 ? lineBreak + 1 : kHeadChars;
  if (output[end - 1].isHighSurrogate()) --end;
  return end;
}

// Where the tail begins: after the first line break in its first half, else its length from the
// end.
qsizetype TailStart(const QString& output) {
  const qsizetype from = output.size() - kTailChars;
  const qsizetype lineBreak = output.indexOf(QLatin1Char('\n'), from);
  qsizetype start = lineBreak >= 0 && lineBreak < from + kTailChars / 2 ? lineBreak + 1 : from;
  if (output[start].isLowSurrogate()) ++start;
  return start;
}

}  // namespace

TFrmRunLog::TFrmRunLog() : DialogForm("FrmRunLog", QSize(680, 460), FormBorder::DialogWithClose) {
  runlog_lb_runs = components_.AddLabel("runlog_lb_runs", this, QPoint(8, 8));
  LsRuns = components_.Add(new QTreeWidget(this), "LsRuns");
  LsRuns->setGeometry(8, 24, 664, 170);
  LsRuns->setRootIsDecorated(false);
  LsRuns->setUniformRowHeights(true);
  LsRuns->setColumnCount(static_cast<int>(std::size(kColumns)));
  QStringList headings;
  for (const char* key : kColumns) headings << QString::fromLatin1(key);
  LsRuns->setHeaderLabels(headings);
  int column = 0;
  for (int width : kColumnWidths) LsRuns->setColumnWidth(column++, width);
  runlog_lb_details = components_.AddLabel("runlog_lb_details", this, QPoint(8, 202));
  EdRunText = components_.Add(new QPlainTextEdit(this), "EdRunText");
  components_.AddRow(runlog_lb_runs, LsRuns);
  components_.AddRow(runlog_lb_details, EdRunText);
  EdRunText->setGeometry(8, 218, 664, 204);
  EdRunText->setReadOnly(true);
  EdRunText->setLineWrapMode(QPlainTextEdit::NoWrap);
  runlog_bt_save =
      components_.Add(new QPushButton(QStringLiteral("runlog_bt_save"), this), "runlog_bt_save");
  runlog_bt_save->setGeometry(8, 430, 121, 21);
  runlog_bt_save_all = components_.Add(new QPushButton(QStringLiteral("runlog_bt_save_all"), this),
                                       "runlog_bt_save_all");
  runlog_bt_save_all->setGeometry(136, 430, 121, 21);
  runlog_bt_show_all = components_.Add(new QPushButton(QStringLiteral("runlog_bt_show_all"), this),
                                       "runlog_bt_show_all");
  runlog_bt_show_all->setGeometry(264, 430, 121, 21);
  runlog_bt_show_all->setEnabled(false);
  runlog_bt_close =
      components_.Add(new QPushButton(QStringLiteral("runlog_bt_close"), this), "runlog_bt_close");
  runlog_bt_close->setGeometry(592, 430, 80, 21);

  connect(LsRuns, &QTreeWidget::currentItemChanged, this, EventHandler([this] {
            wholeText_ = false;
            ShowSelected();
          }));
  connect(runlog_bt_save, &QPushButton::clicked, this, EventHandler([this] { Save(false); }));
  connect(runlog_bt_save_all, &QPushButton::clicked, this, EventHandler([this] { Save(true); }));
  connect(runlog_bt_show_all, &QPushButton::clicked, this, EventHandler([this] { ShowAll(); }));
  connect(runlog_bt_close, &QPushButton::clicked, this, &QDialog::close);
  rowsTimer_.setSingleShot(true);
  rowsTimer_.setInterval(kRowsTickMs);
  connect(&rowsTimer_, &QTimer::timeout, this, EventHandler([this] { AddNewRuns(); }));
  EngineRunLog().changed = [this] {
    if (isVisible()) platform::Guarded([this] { Follow(); });
  };
  AddNewRuns();
  SetRunLogOpener([this] { ShowNewest(); });
}

TFrmRunLog::~TFrmRunLog() {
  EngineRunLog().changed = nullptr;
  SetRunLogOpener(nullptr);
}

void TFrmRunLog::Translate() {
  TranslateForm();
  for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column) {
    const char* key = kColumns[column];
    LsRuns->headerItem()->setText(column, platform::ToUnicode(IniReader->ReadCaption(key, key)));
  }
}

void TFrmRunLog::ShowNewest() {
  AddNewRuns();
  if (LsRuns->topLevelItemCount() > 0) LsRuns->setCurrentItem(LsRuns->topLevelItem(0));
  // Closing emptied the text; the newest run may have been the current one already.
  wholeText_ = false;
  ShowSelected();
  show();
  raise();
  activateWindow();
}

void TFrmRunLog::hideEvent(QHideEvent* event) {
  DialogForm::hideEvent(event);
  // Opening adds the rows itself.
  rowsTimer_.stop();
  wholeText_ = false;
  runlog_bt_show_all->setEnabled(false);
  EdRunText->clear();
}

// With 3 rows shown and 5 runs in the log, row 0 stands for index 0 + 5 - 3 = 2. Right after
// AddNewRuns both counts are equal, and row and index are the same.
int TFrmRunLog::SelectedIndex() const {
  const int row =
      LsRuns->currentItem() != nullptr ? LsRuns->indexOfTopLevelItem(LsRuns->currentItem()) : -1;
  // The list's rows stand for the newest runs when they were last added; the log may have grown
  // since by runs added in front.
  return row < 0 ? -1 : row + static_cast<int>(EngineRunLog().Runs().size()) - shownRuns_;
}

void TFrmRunLog::AddNewRuns() {
  const std::deque<EngineRun>& runs = EngineRunLog().Runs();
  // The log only grows at its front, so the rows already there stay as they are.
  QList<QTreeWidgetItem*> added;
  // With 5 runs in the log and 3 shown, this takes indexes 0 and 1. Comparing a sum avoids an
  // unsigned difference, which would wrap around if it fell below zero.
  for (size_t i = 0; i + static_cast<size_t>(shownRuns_) < runs.size(); ++i) {
    const EngineRun& run = runs[i];
    auto* item = new QTreeWidgetItem();
    item->setText(0, StartTime(run, QStringLiteral("hh:mm:ss")));
    item->setText(1, Magazine(run));
    item->setText(2, platform::ToUnicode(run.location));
    item->setText(3, platform::ToUnicode(ResultText(run)));
    item->setText(4, Duration(run));
    added.append(item);
  }
  // The new items are in the log's order, newest first, and go in as one block; inserting them
  // singly at row 0 would reverse them.
  LsRuns->insertTopLevelItems(0, added);
  // This must follow each insertion: a stale count would make SelectedIndex point at another run
  // and the next call add the same runs again.
  shownRuns_ = static_cast<int>(runs.size());
  runlog_bt_save_all->setEnabled(!runs.empty());
}

void TFrmRunLog::Follow() {
  if (!rowsTimer_.isActive()) rowsTimer_.start();
  // The text is made again only when the log let go of the output it shows; with no run selected
  // there is none, and a new run selects nothing.
  const int index = SelectedIndex();
  if (index >= 0 && EngineRunLog().Runs()[static_cast<size_t>(index)].output.size() != shownOutput_)
    ShowSelected();
}

void TFrmRunLog::ShowSelected() {
  const int index = SelectedIndex();
  runlog_bt_save->setEnabled(index >= 0);
  const EngineRun* run = index >= 0 ? &EngineRunLog().Runs()[static_cast<size_t>(index)] : nullptr;
  shownOutput_ = run != nullptr ? run->output.size() : 0;
  if (run == nullptr) {
    runlog_bt_show_all->setEnabled(false);
    EdRunText->clear();
    return;
  }
  const QString details = Details(*run);
  QString output = OutputUnicode(run->output);
  const bool shortened = !wholeText_ && output.size() > kHeadChars + kTailChars;
  runlog_bt_show_all->setEnabled(shortened);
  if (shortened) {
    const qsizetype headEnd = HeadEnd(output);
    const qsizetype tailStart = TailStart(output);
    QString pieces = output.left(headEnd);
    if (!pieces.endsWith(QLatin1Char('\n'))) pieces += QLatin1Char('\n');
    pieces += Message("runlog_left_out", {static_cast<long long>(tailStart - headEnd)});
    pieces += QLatin1Char('\n');
    pieces += QStringView(output).mid(tailStart);
    leftOutAt_ = static_cast<int>(details.size() + headEnd);
    output = std::move(pieces);
  }
  EdRunText->setPlainText(details + WithCut(*run, std::move(output)));
}

void TFrmRunLog::ShowAll() {
  const int leftOutAt = leftOutAt_;
  wholeText_ = true;
  ShowSelected();
  QTextCursor cursor = EdRunText->textCursor();
  cursor.setPosition(leftOutAt);
  EdRunText->setTextCursor(cursor);
  EdRunText->setFocus();
}

// The way the run ended outranks the numbers: a stopped run reads as stopped even if a signal
// ended it. A signal in turn outranks the exit code.
std::string TFrmRunLog::ResultText(const EngineRun& run) {
  switch (run.end) {
    case EngineRun::End::Stopped:
      return MessageText("runlog_result_stopped");
    case EngineRun::End::NotStarted:
      return MessageText("runlog_result_notstarted");
    case EngineRun::End::Exited:
      break;
  }
  if (run.signal != 0)
    return MessageText("runlog_result_signal", {static_cast<long long>(run.signal)});
  return MessageText("runlog_result_exit", {static_cast<long long>(run.exitCode)});
}

QString TFrmRunLog::RunText(const EngineRun& run) {
  return Details(run) + WithCut(run, OutputUnicode(run.output));
}

void TFrmRunLog::Save(bool all) {
  const std::deque<EngineRun>& runs = EngineRunLog().Runs();
  const int selected = SelectedIndex();
  // With nothing to write, no dialog opens.
  if (runs.empty() || (!all && selected < 0)) return;
  const std::optional<std::string> native =
      platform::Ui().ChooseFileToSave(MessageText("runlog_filter"));
  if (!native) return;
  // The writer takes paths of the code page; one that it cannot hold would name another file.
  const std::optional<std::string> path = platform::FromNativePathExact(*native);
  if (!path) {
    platform::Ui().ShowMessage(
        MessageText("runlog_error_path", {platform::FromNativePath(*native)}));
    return;
  }
  QString text;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!all && static_cast<int>(i) != selected) continue;
    // An empty line parts the runs, with none before the first; they are written newest first, as
    // listed.
    if (!text.isEmpty()) text += QStringLiteral("\n\n");
    text += RunText(runs[i]);
  }
  const QByteArray bytes = text.toUtf8();
  WriteDocumentFile(*path, [&] {
    return platform::WriteWholeFile(
        *path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  });
}

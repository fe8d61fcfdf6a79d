#pragma once

#include <QString>
#include <QTimer>
#include <string>

#include "forms/DialogForm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
struct EngineRun;

// Every engine run since the program started, newest first; the selected run's argument vector,
// working folder and output, a long one by its head and tail until "Show all" asks for the whole;
// saving the selected run or all runs to a text file. It follows the log while it is open, also
// during a run.
class TFrmRunLog : public DialogForm {
 public:
  TFrmRunLog();
  ~TFrmRunLog() override;
  void Translate();

  // Shows the window, not modal, with the newest run selected.
  void ShowNewest();
  // The selected run, or every run when `all`, to a file that the save dialog names; UTF-8.
  void Save(bool all);

  // The text that saving writes of a run, and that the window shows when asked for all of it.
  static QString RunText(const EngineRun& run);
  // The text of the list's result column.
  static std::string ResultText(const EngineRun& run);

  QLabel* runlog_lb_runs;
  QTreeWidget* LsRuns;
  QLabel* runlog_lb_details;
  QPlainTextEdit* EdRunText;
  QPushButton* runlog_bt_save;
  QPushButton* runlog_bt_save_all;
  QPushButton* runlog_bt_show_all;
  QPushButton* runlog_bt_close;

 protected:
  // A hidden window lets go of the run it showed: the log alone keeps outputs, within its budget.
  void hideEvent(QHideEvent* event) override;

 private:
  // Adds a row in front for every run that the log got since; the selected row stays selected.
  void AddNewRuns();
  // What the log's change asks of the open window: the new rows at the next tick, and the
  // selected run's text at once when its output was let go.
  void Follow();
  void ShowSelected();
  // The selected run's whole text, the cursor where the part left out began.
  void ShowAll();
  // The index in the log of the selected run, or -1.
  int SelectedIndex() const;

  // How many runs the list shows; the log grows at its front.
  int shownRuns_ = 0;
  // Started by the first change since the rows were added; its tick adds the rows of every run
  // that ended meanwhile in one go.
  QTimer rowsTimer_;
  // The size of the output that the shown text holds.
  size_t shownOutput_ = 0;
  // Whether the selected run is shown whole, asked for by "Show all".
  bool wholeText_ = false;
  // Where in the shown text the part left out lies.
  int leftOutAt_ = 0;
};

extern TFrmRunLog* FrmRunLog;

#pragma once

#include <QComboBox>

// An editable combo box that reports opening its list, losing the focus to another control of
// its window, and a double click in its text field. A change of the entry by the wheel or the
// arrow keys is reported as a pick from the list (DropDown, then activated), so that what the
// box shows is always what its owner acts on.
class ComboBox : public QComboBox {
  Q_OBJECT

 public:
  ComboBox(int itemHeight, QWidget* parent);

  void showPopup() override;

  // A flag that the box's owner keeps for it, 0 at start.
  int Tag = 0;

 Q_SIGNALS:
  void DropDown();
  // Why the focus went: a click on another control is Qt::MouseFocusReason.
  void Exit(Qt::FocusReason reason);
  void DoubleClick();
  // An entry picked from the list, by the wheel or by an arrow key; never the entry that
  // finishing an edit selects.
  void Pick();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Without the focus the wheel scrolls the window, not the entries.
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Runs a step of Qt's own that may move to another entry; a move is reported as a pick.
  template <typename Step>
  void StepAsPick(Step&& step);

  bool opening_ = false;
};

#pragma once

#include <QComboBox>

// An editable combo box that reports opening its list, losing the focus to another control of
// its window, and a double click in its text field.
class ComboBox : public QComboBox {
  Q_OBJECT

 public:
  ComboBox(int itemHeight, QWidget* parent);

  void showPopup() override;

  // A flag that the box's owner keeps for it, 0 at start.
  int Tag = 0;

 signals:
  void DropDown();
  void Exit();
  void DoubleClick();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

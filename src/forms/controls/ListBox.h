#pragma once

#include <QListWidget>

// A list box that reports every mouse press with the point in its client coordinates. As on
// the desktop this program comes from, only the left button moves the selection, a click is a
// left click on an entry or a move of the selection by keyboard (not a selection made by the
// program), and a double click is one of the left button anywhere in the list.
class ListBox : public QListWidget {
  Q_OBJECT

 public:
  ListBox(int itemHeight, QWidget* parent);

  // The index of the existing entry under the point, or -1.
  int ItemAt(const QPoint& point) const;

 Q_SIGNALS:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point);
  void Click();
  void DoubleClick();
  // The menu key or Shift+F10: the list's menu is asked for at its current entry.
  void MenuKey();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  // A drag that ends on another entry moves the selection without Qt's click.
  void mouseReleaseEvent(QMouseEvent* event) override;
  // As in a single-selection list box, no click (not even with Ctrl) leaves no entry selected.
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int rowAfterPress_ = -1;
};

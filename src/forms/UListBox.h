#pragma once

#include <QListWidget>

// A list box that reports every mouse press with the point in its client coordinates. As on
// the desktop this program comes from, only the left button moves the selection.
class TListBox : public QListWidget {
  Q_OBJECT

 public:
  TListBox(int itemHeight, QWidget* parent);

  // The index of the existing entry under the point, or -1.
  int ItemAt(const QPoint& point) const;

 signals:
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

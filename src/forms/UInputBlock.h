#pragma once

#include <QObject>

class QWidget;

// While it lives, the user's input to a window, its controls and its menus is swallowed, and
// the window cannot be closed; it still repaints, and other windows (the message boxes shown
// meanwhile, the progress window) work as usual.
class TInputBlock : public QObject {
 public:
  explicit TInputBlock(QWidget& window);
  ~TInputBlock() override;
  TInputBlock(const TInputBlock&) = delete;
  TInputBlock& operator=(const TInputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool BelongsToWindow(const QObject* object) const;

  QWidget& window_;
};

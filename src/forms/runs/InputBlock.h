#pragma once

#include <QObject>

class QWidget;

// While it lives, the user's input to a window, its controls and its menus is swallowed, and
// the window cannot be closed; it still repaints, and other windows (the message boxes shown
// meanwhile, the progress window) work as usual.
class InputBlock : public QObject {
 public:
  explicit InputBlock(QWidget& window);
  ~InputBlock() override;
  InputBlock(const InputBlock&) = delete;
  InputBlock& operator=(const InputBlock&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool BelongsToWindow(const QObject* object) const;

  QWidget& window_;
};

#include "forms/runs/InputBlock.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace {

bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputBlock::InputBlock(QWidget& window) : window_(window) {
  QApplication::instance()->installEventFilter(this);
}

InputBlock::~InputBlock() { QApplication::instance()->removeEventFilter(this); }

bool InputBlock::BelongsToWindow(const QObject* object) const {
  if (!object || !object->isWidgetType()) return false;
  // Up the parents to the window, crossing into other windows only from the window's menus: a
  // message box that has the window as its parent is a window of its own.
  for (auto* widget = static_cast<const QWidget*>(object); widget;
       widget = widget->parentWidget()) {
    if (widget == &window_) return true;
    if (widget->isWindow() && !qobject_cast<const QMenu*>(widget)) return false;
  }
  return false;
}

bool InputBlock::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && watched == &window_) {
    event->ignore();
    return true;
  }
  return IsUserInput(event->type()) && BelongsToWindow(watched);
}

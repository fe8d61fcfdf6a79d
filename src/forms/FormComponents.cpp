/*
 * Keeps a window's components in the order of their recording, so that code which knows only
 * indexes can read and replace their captions. Add and AddLabel fill the list through Record, and
 * each lookup by index goes through At. AddRow also ties a label to its control and buttons; when
 * SetComponentCaption changes a caption, NameRowsOf renews the accessible names of the rows
 * concerned. Both lists hold QPointers, so a destroyed component reads as null.
 */
#include "forms/FormComponents.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Errors.h"

namespace {

// A menu inside a menu bar or another menu is a menu item whose caption is its title; a popup
// menu of its own is a menu, which has no caption.
bool IsMenuItem(QObject* component) {
  if (qobject_cast<QAction*>(component)) return true;
  QMenu* menu = qobject_cast<QMenu*>(component);
  // A submenu counts only while its menu or menu bar is its QObject parent.
  return menu && (qobject_cast<QMenuBar*>(menu->parent()) || qobject_cast<QMenu*>(menu->parent()));
}

}  // namespace

QString WithoutMnemonic(const QString& caption) {
  // A mnemonic in parentheses after the text goes whole, with the space before it.
  static const QRegularExpression trailing(QStringLiteral("\\s*[(（]&[^&][)）]"));
  QString text = caption;
  // The pattern is not tied to the end of the text: "Open (&O)..." becomes "Open...".
  text.remove(trailing);
  QString plain;
  // "&Save && E&xit" gives "Save & Exit": after an "&" the index moves on and the next character
  // is copied unchecked, even a second "&". An "&" at the very end is dropped.
  for (qsizetype i = 0; i < text.size(); ++i) {
    // "&&" stands for one "&"; a single "&" marks the next letter.
    if (text[i] == QLatin1Char('&') && ++i >= text.size()) break;
    plain += text[i];
  }
  return plain;
}

FormComponents::FormComponents(QWidget* window) : window_(window) {}

QLabel* FormComponents::AddLabel(const char* name, QWidget* parent, QPoint place,
                                 const char* caption) {
  auto* label = Add(new QLabel(QString::fromLatin1(caption ? caption : name), parent), name);
  label->move(place);
  // Sized when its caption is translated, before its window is first shown.
  return label;
}

void FormComponents::AddRow(QLabel* label, QWidget* control,
                            std::vector<QAbstractButton*> buttons) {
  label->setBuddy(control);
  rows_.push_back({label, control, {buttons.begin(), buttons.end()}});
  // Names the row from its present captions; a caption changed later by other means than
  // SetComponentCaption does not renew them.
  NameRowsOf(label);
}

void FormComponents::NameRowsOf(const QObject* component) {
  for (const Row& row : rows_) {
    if (!row.label) continue;
    const bool held = row.label == component || row.control == component ||
                      std::any_of(row.buttons.begin(), row.buttons.end(),
                                  [component](const QPointer<QAbstractButton>& button) {
                                    return button == component;
                                  });
    if (!held) continue;
    const QString name = WithoutMnemonic(row.label->text());
    if (row.control) row.control->setAccessibleName(name);
    for (QAbstractButton* button : row.buttons)
      if (button)
        button->setAccessibleName(WithoutMnemonic(button->text()) + QStringLiteral(": ") + name);
  }
}

void FormComponents::Record(QObject* component, const char* name) {
  component->setObjectName(QString::fromLatin1(name));
  // Nothing removes an entry, so a destroyed component leaves a null in its place and the indexes
  // after it stay the same.
  components_.emplace_back(component);
}

QObject* FormComponents::At(int index) const {
  // With three components, indexes 0 to 2 pass while -1 and 3 throw, as does the index of a
  // destroyed component. The range is tested first, so that components_ is not read outside its
  // bounds.
  if (index < 0 || index >= ComponentCount() || !components_[index])
    throw platform::EListError(index);
  return components_[index];
}

std::string FormComponents::FormName() const {
  return platform::FromUnicode(window_->objectName());
}

std::string FormComponents::FormCaption() const {
  return platform::FromUnicode(window_->windowTitle());
}

void FormComponents::SetFormCaption(const std::string& caption) {
  window_->setWindowTitle(platform::ToUnicode(caption));
}

// Destroyed components still count, so a loop up to this number can meet an EListError.
int FormComponents::ComponentCount() const { return static_cast<int>(components_.size()); }

ComponentType FormComponents::ComponentKind(int index) const {
  QObject* component = At(index);
  if (qobject_cast<QLabel*>(component)) return ComponentType::Label;
  if (qobject_cast<QPushButton*>(component)) return ComponentType::Button;
  if (qobject_cast<QGroupBox*>(component)) return ComponentType::GroupBox;
  // A popup menu of its own falls through to Other, though ComponentCaption and
  // SetComponentCaption still handle its title.
  if (IsMenuItem(component)) return ComponentType::MenuItem;
  return ComponentType::Other;
}

std::string FormComponents::ComponentName(int index) const {
  return platform::FromUnicode(At(index)->objectName());
}

std::string FormComponents::ComponentCaption(int index) const {
  QObject* component = At(index);
  QString caption;
  if (auto* label = qobject_cast<QLabel*>(component))
    caption = label->text();
  else if (auto* button = qobject_cast<QPushButton*>(component))
    caption = button->text();
  else if (auto* box = qobject_cast<QGroupBox*>(component))
    caption = box->title();
  else if (auto* action = qobject_cast<QAction*>(component))
    caption = action->text();
  else if (auto* menu = qobject_cast<QMenu*>(component))
    caption = menu->title();
  return platform::FromUnicode(caption);
}

void FormComponents::SetComponentCaption(int index, const std::string& caption) {
  QObject* component = At(index);
  QString text = platform::ToUnicode(caption);
  if (auto* label = qobject_cast<QLabel*>(component)) {
    label->setText(text);
    // Labels size themselves to their caption.
    label->adjustSize();
  } else if (auto* button = qobject_cast<QPushButton*>(component)) {
    button->setText(text);
  } else if (auto* box = qobject_cast<QGroupBox*>(component)) {
    box->setTitle(text);
  } else if (auto* action = qobject_cast<QAction*>(component)) {
    action->setText(text);
  } else if (auto* menu = qobject_cast<QMenu*>(component)) {
    menu->setTitle(text);
  }
  // Comes last because NameRowsOf reads the caption just set.
  NameRowsOf(component);
}

#pragma once

#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "settings/TranslatableForm.h"

class QAbstractButton;
class QLabel;
class QObject;
class QPoint;
class QWidget;

// The caption as a screen reader says it: without its mnemonic ("&File", "ファイル(&F)").
QString WithoutMnemonic(const QString& caption);

// A window's own components in creation order, seen by the language reader: labels, push
// buttons, group boxes and menu items have captions; everything else keeps what it has.
class FormComponents : public TranslatableForm {
 public:
  explicit FormComponents(QWidget* window);

  // Names the component and records it; returns it for further set-up.
  template <typename T>
  T* Add(T* component, const char* name) {
    Record(component, name);
    return component;
  }
  // A label of the caption (its name when none is given) at the place in `parent`; translating
  // its caption makes it as wide as its text.
  QLabel* AddLabel(const char* name, QWidget* parent, QPoint place, const char* caption = nullptr);
  // A row of the window: the label's mnemonic moves the focus to the control, which a screen
  // reader announces by the label's caption; each button is announced by its caption and the
  // label's ("Edit: Dictionary file"), so that the rows' equal buttons are told apart. The names
  // follow the captions as they are translated.
  void AddRow(QLabel* label, QWidget* control, std::vector<QAbstractButton*> buttons = {});

  std::string FormName() const override;
  std::string FormCaption() const override;
  void SetFormCaption(const std::string& caption) override;

  int ComponentCount() const override;
  ComponentType ComponentKind(int index) const override;
  std::string ComponentName(int index) const override;
  std::string ComponentCaption(int index) const override;
  void SetComponentCaption(int index, const std::string& caption) override;

 private:
  struct Row {
    QPointer<QLabel> label;
    QPointer<QWidget> control;
    std::vector<QPointer<QAbstractButton>> buttons;
  };

  void Record(QObject* component, const char* name);
  QObject* At(int index) const;
  // Names the controls of every row that holds the component.
  void NameRowsOf(const QObject* component);

  QWidget* window_;
  std::vector<QPointer<QObject>> components_;
  std::vector<Row> rows_;
};

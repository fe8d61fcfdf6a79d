#pragma once

#include <string>

// What the language reader sees of a window: its caption and its own components in creation
// order. The windows implement it over their widgets.
enum class ComponentType { Label, Button, GroupBox, MenuItem, Other };

class TranslatableForm {
 public:
  virtual ~TranslatableForm() = default;

  virtual std::string FormName() const = 0;
  virtual std::string FormCaption() const = 0;
  virtual void SetFormCaption(const std::string& caption) = 0;

  virtual int ComponentCount() const = 0;
  virtual ComponentType ComponentKind(int index) const = 0;
  virtual std::string ComponentName(int index) const = 0;
  virtual std::string ComponentCaption(int index) const = 0;
  virtual void SetComponentCaption(int index, const std::string& caption) = 0;
};

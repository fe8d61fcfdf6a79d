#pragma once

#include <QAbstractItemModel>

#include "platform/Strings.h"

// The items of a list box or a combo box seen as a string list, so that the library's changes
// show in the control at once. Each entry keeps its exact bytes and its object beside the shown
// text, so that neither drifts from the entry: a text that the code page cannot show reads back
// unchanged, and entry i always carries the object inserted with it.
class ItemStrings : public platform::TStrings {
 public:
  // The model of the control (column 0), not owned.
  explicit ItemStrings(QAbstractItemModel& model);

  int Count() const override;
  std::string Get(int index) const override;
  platform::TObjectRef Object(int index) const override;
  void Clear() override;
  void InsertObject(int index, const std::string& text, platform::TObjectRef object) override;
  void Put(int index, const std::string& text) override;
  void Move(int from, int to) override;
  void Delete(int index) override;

  // Whether a change of these roles of entries (as dataChanged tells them) may have changed
  // their objects.
  static bool ObjectsChanged(const QList<int>& roles);

  // The exact bytes of the entry whose shown text this is, when entry `index` shows it; else the
  // text in the code page, or nullopt when a character of it has none there.
  static std::optional<std::string> TextOf(const QAbstractItemModel& model, int index,
                                           const QString& shown);

 private:
  QModelIndex At(int index) const;

  QAbstractItemModel& model_;
};

/*
 * Presents column 0 of a control's item model as a list of strings with objects. Put stores each
 * text twice, as exact bytes and as the text to show, and reading prefers the bytes, so the
 * conversion for display loses nothing. InsertObject adds the object under a third role, and Move
 * is put together from Get, Object, Delete and InsertObject.
 */
#include "forms/main/ItemStrings.h"

#include <QByteArray>

#include "platform/CodePage.h"

namespace {

constexpr int kBytesRole = Qt::UserRole;
constexpr int kObjectRole = Qt::UserRole + 1;

QByteArray BytesOf(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The entry's bytes; an item that was added as a shown text alone gives that text.
std::string TextAt(const QModelIndex& entry) {
  QVariant bytes = entry.data(kBytesRole);
  if (!bytes.isValid()) return platform::FromUnicode(entry.data(Qt::DisplayRole).toString());
  QByteArray array = bytes.toByteArray();
  return std::string(array.constData(), static_cast<size_t>(array.size()));
}

}  // namespace

ItemStrings::ItemStrings(QAbstractItemModel& model) : model_(model) {}

QModelIndex ItemStrings::At(int index) const { return model_.index(index, 0); }

int ItemStrings::Count() const { return model_.rowCount(); }

std::string ItemStrings::Get(int index) const {
  CheckIndex(index, Count());
  return TextAt(At(index));
}

platform::TObjectRef ItemStrings::Object(int index) const {
  CheckIndex(index, Count());
  return model_.data(At(index), kObjectRole).value<platform::TObjectRef>();
}

void ItemStrings::Clear() { model_.removeRows(0, Count()); }

void ItemStrings::InsertObject(int index, const std::string& text, platform::TObjectRef object) {
  // The limit is one above Count() because an index equal to Count() appends.
  CheckIndex(index, Count() + 1);
  // The row has to exist first, since Put checks the index against the new count.
  model_.insertRows(index, 1);
  Put(index, text);
  model_.setData(At(index), QVariant::fromValue(std::move(object)), kObjectRole);
}

void ItemStrings::Put(int index, const std::string& text) {
  CheckIndex(index, Count());
  model_.setData(At(index), BytesOf(text), kBytesRole);
  model_.setData(At(index), platform::ToShownUnicode(text), Qt::DisplayRole);
}

// The target index counts in the list without the moved entry: moving 0 to 2 in A, B, C gives B,
// C, A. Text and object are read before Delete, which removes both with the row.
void ItemStrings::Move(int from, int to) {
  if (from == to) return;
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  std::string text = Get(from);
  platform::TObjectRef object = Object(from);
  Delete(from);
  InsertObject(to, text, std::move(object));
}

void ItemStrings::Delete(int index) {
  CheckIndex(index, Count());
  model_.removeRows(index, 1);
}

bool ItemStrings::ObjectsChanged(const QList<int>& roles) {
  // Qt sends an empty role list when any role may have changed.
  return roles.isEmpty() || roles.contains(kObjectRole);
}

std::optional<std::string> ItemStrings::TextOf(const QAbstractItemModel& model, int index,
                                               const QString& shown) {
  QModelIndex entry = model.index(index, 0);
  if (entry.isValid() && entry.data(Qt::DisplayRole).toString() == shown) return TextAt(entry);
  return platform::FromUnicodeExact(shown);
}

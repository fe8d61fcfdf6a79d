/*
 * Implements the text list on a vector of entries, with each index checked before the vector is
 * touched, so a bad one raises EListError and changes nothing.
 */
#include "platform/Strings.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Errors.h"

namespace platform {

int TStrings::IndexOf(const std::string& text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(Get(i), text)) return i;
  return -1;
}

// The limit itself is already outside: with limit 3, the indexes 0 to 2 pass.
void TStrings::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) throw EListError(index);
}

int TStringList::Count() const { return static_cast<int>(entries_.size()); }

std::string TStringList::Get(int index) const {
  CheckIndex(index, Count());
  return entries_[index].text;
}

TObjectRef TStringList::Object(int index) const {
  CheckIndex(index, Count());
  return entries_[index].object;
}

void TStringList::Clear() { entries_.clear(); }

void TStringList::InsertObject(int index, const std::string& text, TObjectRef object) {
  // One more than Count() is allowed, since inserting at Count() appends.
  CheckIndex(index, Count() + 1);
  entries_.insert(entries_.begin() + index, Entry{text, std::move(object)});
}

void TStringList::Put(int index, const std::string& text) {
  CheckIndex(index, Count());
  entries_[index].text = text;
}

void TStringList::Move(int from, int to) {
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  if (from == to) return;
  Entry entry = std::move(entries_[from]);
  entries_.erase(entries_.begin() + from);
  // The target is the entry's final position, counted after the removal: moving 0 to 2 in A, B, C
  // gives B, C, A.
  entries_.insert(entries_.begin() + to, std::move(entry));
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  entries_.erase(entries_.begin() + index);
}

}  // namespace platform

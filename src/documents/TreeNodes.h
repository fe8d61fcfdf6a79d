#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Errors.h"

// The nodes of a tree settings file and their lists. Names are bytes of the code page; lookups by
// name find the first node, in list order, whose name equals the wanted one ignoring case
// (platform::SameText).

class TreeNode;

// A key or value with a CR or LF, which would end its line in the file and make the rest a line
// of its own. Raised before the tree changes.
class ELineBreakError : public platform::EError {
 public:
  ELineBreakError();
};

inline bool HasLineBreak(std::string_view name) {
  return name.find_first_of("\r\n") != std::string_view::npos;
}

// Raises ELineBreakError when the name holds a CR or LF.
inline void CheckNoLineBreak(std::string_view name) {
  if (HasLineBreak(name)) throw ELineBreakError();
}

// An ordered list of nodes, owned. Duplicate names are allowed. Large lists keep an index from
// the case-folded name to the first node of that name, so that a lookup costs the same in a list
// of ten or of ten thousand; the index only speeds the lookup and keeps every rule (first match
// in list order, ignoring case, duplicates allowed). Appending keeps it; inserting at an index,
// deleting, moving and renaming drop it, and the next lookup rebuilds it.
class TreeNodeList {
 public:
  TreeNodeList();
  ~TreeNodeList();
  TreeNodeList(const TreeNodeList&) = delete;
  TreeNodeList& operator=(const TreeNodeList&) = delete;

  int Count() const;
  bool Empty() const { return Count() == 0; }
  // Indexes outside the list raise platform::EListError.
  TreeNode& At(int index);
  const TreeNode& At(int index) const;
  TreeNode& operator[](int index) { return At(index); }
  const TreeNode& operator[](int index) const { return At(index); }
  TreeNode& Last();  // raises platform::EListError when the list is empty

  // Index of the first node whose name equals the name ignoring case, or -1.
  int IndexOf(std::string_view name) const;
  TreeNode* Find(std::string_view name);

  // A new node with an empty child list, at the end or at an index (0 to Count()). A name with a
  // CR or LF raises ELineBreakError before anything changes, as Rename does.
  TreeNode& Add(std::string_view name);
  TreeNode& Insert(int index, std::string_view name);
  // Disposes of the node and everything below it.
  void Delete(int index);
  // Moves the node so that it ends up at the index `to`.
  void Move(int from, int to);
  void Rename(int index, std::string_view name);
  // Disposes of every node with everything below it (iteratively: a tree thousands of levels
  // deep is freed without deep recursion).
  void Clear();

  // At most the memory that adding a node of the name takes: the node, its name, and its share of
  // the list's block and index, counting the moment when they grow and the old one still lives.
  std::size_t AddCost(std::string_view name) const;

 private:
  friend class TTreeIniFile;
  struct Index;
  struct Block;
  // Add without the check of the name, for the lines of a file.
  TreeNode& Append(std::string_view name);
  void DropIndex() const;
  void CheckIndex(int index, int limit) const;
  TreeNode* NodeAt(std::size_t index) const;
  Block* GetBlock() const;
  // The nodes as a block with room for at least `room` of them, the single node moved into it.
  Block& Reserve(std::size_t room);
  // Takes the node out of the list without disposing of it.
  TreeNode* Unlink(std::size_t index);

  // Most lists of a file hold one node or none, so the list is one word: 0 when empty, the single
  // node's address with the lowest bit set, or a Block with the nodes' addresses.
  std::uintptr_t bits_ = 0;
};

// A node: a name, possibly empty, and its own ordered list of child nodes. A node takes 16 bytes
// from a shared pool, and a name of up to 7 bytes is kept within it: a file of short keys costs a
// few times its size rather than a hundred.
class TreeNode {
 public:
  TreeNode(const TreeNode&) = delete;
  TreeNode& operator=(const TreeNode&) = delete;

  std::string Name() const { return std::string(NameView()); }
  std::string_view NameView() const;
  // At most the memory that a node of the name takes, in a list of its own.
  static std::size_t Cost(std::string_view name);
  TreeNodeList& Children() { return children_; }
  const TreeNodeList& Children() const { return children_; }

 private:
  friend class TreeNodeList;
  explicit TreeNode(std::string_view name);
  ~TreeNode();
  static TreeNode* Make(std::string_view name);
  static void Dispose(TreeNode* node);
  void SetName(std::string_view name);
  void FreeName();

  // Up to 7 bytes: the length times two plus one in the first byte, the bytes after it. Longer:
  // the address (even) of a heap block of the length and the bytes. All zero: the empty name.
  alignas(8) unsigned char name_[8] = {};
  TreeNodeList children_;
};

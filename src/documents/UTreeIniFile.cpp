#include "documents/UTreeIniFile.h"

#include <errno.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "settings/UIniFileReader.h"

namespace {

// Lists shorter than this are scanned; longer ones get an index at their first lookup.
constexpr std::size_t kIndexThreshold = 16;

constexpr char kCtrlZ = '\x1A';

// How much of a file's text is built before it is written.
constexpr std::size_t kSaveChunk = 1 << 20;

struct LineParts {
  std::string_view path;
  std::string_view value;
};

// A line cut at "=" with the path-segment rule: the first part is the path and the second the
// value; further parts are ignored. Fewer than two parts (no "=", or nothing after the only one)
// is a line that adds nothing. Only the first two parts are needed, so they are taken without
// cutting the whole line.
std::optional<LineParts> SplitLine(std::string_view line) {
  const std::size_t first = line.find('=');
  if (first == std::string_view::npos || first + 1 >= line.size()) return std::nullopt;
  const std::string_view rest = line.substr(first + 1);
  return LineParts{line.substr(0, first), rest.substr(0, rest.find('='))};
}

// A CR or LF in a name would end its line in the file: the rest would be read as a line of its
// own, with keys and values that nobody set.
bool HasLineBreak(std::string_view name) {
  return name.find_first_of("\r\n") != std::string_view::npos;
}

void CheckName(std::string_view name) {
  if (HasLineBreak(name)) throw ELineBreakError();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The node pool

namespace {

// Nodes come from chunks of this many bytes, aligned to their size, so that a node's chunk is
// found from its address. A chunk is given back when its last node goes.
constexpr std::size_t kChunkBytes = 1 << 16;

struct FreeSlot {
  FreeSlot* next;
};

struct Chunk {
  Chunk* prev = nullptr;  // in the list of chunks with free slots
  Chunk* next = nullptr;
  FreeSlot* free = nullptr;
  std::uint32_t live = 0;
  std::uint32_t used = 0;  // slots handed out at least once
  bool listed = false;
};

constexpr std::size_t kSlot = sizeof(TreeNode);
constexpr std::size_t kFirstSlot = (sizeof(Chunk) + kSlot - 1) / kSlot;
constexpr std::size_t kSlots = kChunkBytes / kSlot;

class NodePool {
 public:
  void* Take() {
    const Lock lock(busy_);
    Chunk* chunk = open_;
    if (chunk == nullptr) {
      void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
      if (memory == nullptr) throw std::bad_alloc();
      chunk = new (memory) Chunk;
      chunk->used = kFirstSlot;
      Link(chunk);
    }
    void* slot;
    if (chunk->free != nullptr) {
      slot = chunk->free;
      chunk->free = chunk->free->next;
    } else {
      slot = reinterpret_cast<unsigned char*>(chunk) + kSlot * chunk->used++;
    }
    if (++chunk->live + kFirstSlot == kSlots) Unlink(chunk);
    return slot;
  }

  void Give(void* slot) {
    const Lock lock(busy_);
    Chunk* chunk = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(slot) &
                                            ~static_cast<std::uintptr_t>(kChunkBytes - 1));
    chunk->free = new (slot) FreeSlot{chunk->free};
    --chunk->live;
    if (!chunk->listed) Link(chunk);
    // One empty chunk stays, so that a node made and disposed of in turn costs no chunk each time.
    if (chunk->live == 0 && (chunk->prev != nullptr || chunk->next != nullptr)) {
      Unlink(chunk);
      chunk->~Chunk();
      std::free(chunk);
    }
  }

 private:
  void Link(Chunk* chunk) {
    chunk->prev = nullptr;
    chunk->next = open_;
    if (open_ != nullptr) open_->prev = chunk;
    open_ = chunk;
    chunk->listed = true;
  }
  void Unlink(Chunk* chunk) {
    if (chunk->prev != nullptr) chunk->prev->next = chunk->next;
    if (chunk->next != nullptr) chunk->next->prev = chunk->prev;
    if (open_ == chunk) open_ = chunk->next;
    chunk->prev = chunk->next = nullptr;
    chunk->listed = false;
  }

  // Taking a node is a few instructions, so a lock that only spins when held does better than a
  // mutex; trees are made on one thread at a time in practice.
  class Lock {
   public:
    explicit Lock(std::atomic<bool>& busy) : busy_(busy) {
      while (busy_.exchange(true, std::memory_order_acquire)) std::this_thread::yield();
    }
    ~Lock() { busy_.store(false, std::memory_order_release); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::atomic<bool>& busy_;
  };

  std::atomic<bool> busy_{false};
  Chunk* open_ = nullptr;  // chunks with a free slot
};

NodePool& Pool() {
  // Never destroyed: trees that outlive the static objects (a tree held by a static) still give
  // their nodes back.
  static NodePool* pool = new NodePool;
  return *pool;
}

constexpr std::size_t kInlineName = sizeof(std::uintptr_t) - 1;

}  // namespace

// ---------------------------------------------------------------------------------------------
// TreeNode

TreeNode::TreeNode(std::string_view name) { SetName(name); }

TreeNode::~TreeNode() { FreeName(); }

TreeNode* TreeNode::Make(std::string_view name) {
  void* slot = Pool().Take();
  try {
    return new (slot) TreeNode(name);
  } catch (...) {
    Pool().Give(slot);
    throw;
  }
}

void TreeNode::Dispose(TreeNode* node) {
  node->~TreeNode();
  Pool().Give(node);
}

std::string_view TreeNode::NameView() const {
  if (name_[0] & 1u)
    return std::string_view(reinterpret_cast<const char*>(name_ + 1), name_[0] >> 1);
  const char* heap;
  std::memcpy(&heap, name_, sizeof heap);
  if (heap == nullptr) return std::string_view();
  std::size_t length;
  std::memcpy(&length, heap, sizeof length);
  return std::string_view(heap + sizeof length, length);
}

void TreeNode::SetName(std::string_view name) {
  unsigned char bytes[sizeof name_] = {};
  if (name.size() <= kInlineName) {
    if (!name.empty()) {
      bytes[0] = static_cast<unsigned char>(name.size() * 2 + 1);
      std::memcpy(bytes + 1, name.data(), name.size());
    }
  } else {
    const std::size_t length = name.size();
    char* heap = static_cast<char*>(::operator new(sizeof length + length));
    std::memcpy(heap, &length, sizeof length);
    std::memcpy(heap + sizeof length, name.data(), length);
    std::memcpy(bytes, &heap, sizeof heap);
  }
  FreeName();
  std::memcpy(name_, bytes, sizeof name_);
}

void TreeNode::FreeName() {
  if (name_[0] & 1u) return;
  char* heap;
  std::memcpy(&heap, name_, sizeof heap);
  ::operator delete(heap);
  std::memset(name_, 0, sizeof name_);
}

// ---------------------------------------------------------------------------------------------
// TreeNodeList

// The index of the first node of each name, ignoring case: an open-addressed table of the
// folded names' hashes and the nodes' indexes, a few words a node where a map of folded copies
// took ten. Folding is the code page's, so the index remembers the code page it was built for.
struct TreeNodeList::Index {
  struct Slot {
    std::uint32_t hash;
    std::int32_t node;  // -1: free
  };
  std::string codePage;
  std::vector<Slot> slots;  // a power of two, at most half full
  std::size_t used = 0;

  static std::uint32_t Hash(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string>{}(platform::FoldCase(name)));
  }
  std::size_t Mask() const { return slots.size() - 1; }
  // The slot of the entry for the name, or of the free slot that ends its probe.
  std::size_t Probe(std::uint32_t hash, std::string_view name, TreeNode* const* nodes) const {
    std::size_t at = hash & Mask();
    while (slots[at].node >= 0 &&
           (slots[at].hash != hash || !platform::SameText(nodes[slots[at].node]->NameView(), name)))
      at = (at + 1) & Mask();
    return at;
  }
  int Find(std::string_view name, TreeNode* const* nodes) const {
    return slots[Probe(Hash(name), name, nodes)].node;
  }
  // Adds the node unless an earlier node has its name: the first node of a name stays first.
  void Add(std::uint32_t hash, int node, TreeNode* const* nodes) {
    if ((used + 1) * 2 > slots.size()) Grow();
    const std::size_t at = Probe(hash, nodes[node]->NameView(), nodes);
    if (slots[at].node >= 0) return;
    slots[at] = Slot{hash, node};
    ++used;
  }
  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(32, slots.size() * 2), Slot{0, -1});
    old.swap(slots);
    for (const Slot& slot : old) {
      if (slot.node < 0) continue;
      std::size_t at = slot.hash & Mask();
      while (slots[at].node >= 0) at = (at + 1) & Mask();
      slots[at] = slot;
    }
  }
  // Takes out the entry of the node, if it is the first of its name, and closes the gap so that
  // every later entry of the probe stays reachable.
  void Remove(int node, TreeNode* const* nodes) {
    std::size_t gap = Probe(Hash(nodes[node]->NameView()), nodes[node]->NameView(), nodes);
    if (slots[gap].node != node) return;
    for (std::size_t next = (gap + 1) & Mask(); slots[next].node >= 0; next = (next + 1) & Mask()) {
      const std::size_t home = slots[next].hash & Mask();
      // The entry may fill the gap when its home is not in the stretch (gap, next].
      const bool between = gap < next ? (home > gap && home <= next) : (home > gap || home <= next);
      if (!between) {
        slots[gap] = slots[next];
        gap = next;
      }
    }
    slots[gap].node = -1;
    --used;
  }
};

// The nodes' addresses follow the block.
struct TreeNodeList::Block {
  std::uint32_t count;
  std::uint32_t capacity;
  std::unique_ptr<Index> index;
  TreeNode** Nodes() { return reinterpret_cast<TreeNode**>(this + 1); }
};

static_assert(sizeof(TreeNode) == 16, "a node is two words");
static_assert(alignof(TreeNode) >= 2, "the lowest bit of a node's address tells it from a block");

TreeNodeList::TreeNodeList() = default;

TreeNodeList::~TreeNodeList() {
  Clear();
  if (Block* block = GetBlock()) {
    block->~Block();
    ::operator delete(block);
  }
}

TreeNodeList::Block* TreeNodeList::GetBlock() const {
  return (bits_ & 1u) != 0 ? nullptr : reinterpret_cast<Block*>(bits_);
}

TreeNode* TreeNodeList::NodeAt(std::size_t index) const {
  if (bits_ & 1u) return reinterpret_cast<TreeNode*>(bits_ & ~std::uintptr_t{1});
  return GetBlock()->Nodes()[index];
}

int TreeNodeList::Count() const {
  if (bits_ == 0) return 0;
  if (bits_ & 1u) return 1;
  return static_cast<int>(GetBlock()->count);
}

TreeNodeList::Block& TreeNodeList::Reserve(std::size_t room) {
  Block* block = GetBlock();
  if (block != nullptr && block->capacity >= room) return *block;
  const std::size_t count = static_cast<std::size_t>(Count());
  std::size_t capacity = block != nullptr ? block->capacity * std::size_t{2} : 4;
  if (capacity < room) capacity = room;
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto* grown = new (::operator new(sizeof(Block) + capacity * sizeof(TreeNode*)))
      Block{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(capacity), nullptr};
  for (std::size_t i = 0; i < count; ++i) grown->Nodes()[i] = NodeAt(i);
  if (block != nullptr) {
    grown->index = std::move(block->index);
    block->~Block();
    ::operator delete(block);
  }
  bits_ = reinterpret_cast<std::uintptr_t>(grown);
  return *grown;
}

void TreeNodeList::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) throw platform::EListError(index);
}

TreeNode& TreeNodeList::At(int index) {
  CheckIndex(index, Count());
  return *NodeAt(static_cast<std::size_t>(index));
}

const TreeNode& TreeNodeList::At(int index) const {
  CheckIndex(index, Count());
  return *NodeAt(static_cast<std::size_t>(index));
}

TreeNode& TreeNodeList::Last() {
  CheckIndex(Count() - 1, Count());
  return *NodeAt(static_cast<std::size_t>(Count() - 1));
}

void TreeNodeList::DropIndex() const {
  if (Block* block = GetBlock()) block->index.reset();
}

int TreeNodeList::IndexOf(std::string_view name) const {
  const std::size_t count = static_cast<std::size_t>(Count());
  if (count < kIndexThreshold) {
    for (std::size_t i = 0; i < count; ++i)
      if (platform::SameText(NodeAt(i)->NameView(), name)) return static_cast<int>(i);
    return -1;
  }
  Block& block = *GetBlock();
  if (!block.index || block.index->codePage != platform::CodePage()) {
    auto index = std::make_unique<Index>();
    index->codePage = platform::CodePage();
    for (std::size_t i = 0; i < count; ++i)
      index->Add(Index::Hash(block.Nodes()[i]->NameView()), static_cast<int>(i), block.Nodes());
    block.index = std::move(index);
  }
  return block.index->Find(name, block.Nodes());
}

TreeNode* TreeNodeList::Find(std::string_view name) {
  int index = IndexOf(name);
  return index < 0 ? nullptr : NodeAt(static_cast<std::size_t>(index));
}

TreeNode& TreeNodeList::Add(std::string_view name) {
  CheckName(name);
  return Append(name);
}

TreeNode& TreeNodeList::Append(std::string_view name) {
  TreeNode* node = TreeNode::Make(name);
  if (bits_ == 0) {
    bits_ = reinterpret_cast<std::uintptr_t>(node) | 1u;
    return *node;
  }
  Block* block;
  try {
    block = &Reserve(static_cast<std::size_t>(Count()) + 1);
  } catch (...) {
    TreeNode::Dispose(node);
    throw;
  }
  block->Nodes()[block->count++] = node;
  if (block->index && block->index->codePage != platform::CodePage()) DropIndex();
  if (block->index) {
    // Without room for the entry the index goes; the next lookup builds it again.
    try {
      block->index->Add(Index::Hash(name), Count() - 1, block->Nodes());
    } catch (...) {
      DropIndex();
    }
  }
  return *node;
}

TreeNode& TreeNodeList::Insert(int index, std::string_view name) {
  CheckIndex(index, Count() + 1);
  CheckName(name);
  if (index == Count()) return Append(name);
  Block& block = Reserve(static_cast<std::size_t>(Count()) + 1);
  TreeNode* node = TreeNode::Make(name);
  DropIndex();
  TreeNode** nodes = block.Nodes();
  std::memmove(nodes + index + 1, nodes + index, (block.count - index) * sizeof(TreeNode*));
  nodes[index] = node;
  ++block.count;
  return *node;
}

TreeNode* TreeNodeList::Unlink(std::size_t index) {
  TreeNode* node = NodeAt(index);
  if (Block* block = GetBlock()) {
    TreeNode** nodes = block->Nodes();
    std::memmove(nodes + index, nodes + index + 1, (block->count - index - 1) * sizeof(TreeNode*));
    --block->count;
  } else {
    bits_ = 0;
  }
  return node;
}

void TreeNodeList::Delete(int index) {
  CheckIndex(index, Count());
  Block* block = GetBlock();
  if (block != nullptr && block->index && index == Count() - 1 &&
      block->index->codePage == platform::CodePage()) {
    // The last node is the first of its name only when no other node has that name.
    block->index->Remove(index, block->Nodes());
  } else {
    DropIndex();
  }
  TreeNode* node = Unlink(static_cast<std::size_t>(index));
  // The node's child list frees itself iteratively.
  node->children_.Clear();
  TreeNode::Dispose(node);
}

void TreeNodeList::Move(int from, int to) {
  CheckIndex(from, Count());
  CheckIndex(to, Count());
  if (from == to) return;
  DropIndex();
  Block& block = *GetBlock();  // two nodes or more
  TreeNode** nodes = block.Nodes();
  TreeNode* node = nodes[from];
  if (from < to)
    std::memmove(nodes + from, nodes + from + 1, (to - from) * sizeof(TreeNode*));
  else
    std::memmove(nodes + to + 1, nodes + to, (from - to) * sizeof(TreeNode*));
  nodes[to] = node;
}

void TreeNodeList::Rename(int index, std::string_view name) {
  CheckIndex(index, Count());
  CheckName(name);
  NodeAt(static_cast<std::size_t>(index))->SetName(name);
  DropIndex();
}

void TreeNodeList::Clear() {
  DropIndex();
  if (bits_ == 0) return;
  // Free depth-first without recursion: every node's children move to the work list before the
  // node itself goes, so no destructor ever meets a non-empty child list.
  std::vector<TreeNode*> work;
  auto take = [&work](TreeNodeList& list) {
    const std::size_t count = static_cast<std::size_t>(list.Count());
    for (std::size_t i = 0; i < count; ++i) work.push_back(list.NodeAt(i));
    if (Block* block = list.GetBlock()) {
      block->~Block();
      ::operator delete(block);
    }
    list.bits_ = 0;
  };
  take(*this);
  while (!work.empty()) {
    TreeNode* node = work.back();
    work.pop_back();
    take(node->children_);
    TreeNode::Dispose(node);
  }
}

// ---------------------------------------------------------------------------------------------
// TTreeIniFile

EKeyDepthError::EKeyDepthError(const std::string& path, long long line)
    : EError(MessageText(
          "doc_error_keydepth",
          {platform::ShownPath(path), line, static_cast<long long>(TTreeIniFile::kMaxKeyDepth)})),
      path_(path),
      line_(line) {}

ELineBreakError::ELineBreakError() : EError(MessageText("doc_error_linebreak")) {}

TTreeIniFile::TTreeIniFile() = default;

TTreeIniFile::~TTreeIniFile() { Clear(); }

void TTreeIniFile::Clear() { ClearList(Root); }

void TTreeIniFile::ClearList(TreeNodeList& list) { list.Clear(); }

template <typename Part>
void TTreeIniFile::SplitSegments(std::string_view text, char delimiter, std::vector<Part>& parts) {
  // The path-segment rule: cut at every delimiter; an empty last part is dropped; the empty text
  // has no parts.
  std::size_t count = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(delimiter, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    if (end == text.size() && part.empty()) break;  // the empty last part
    if (count < parts.size()) {
      parts[count] = part;
    } else {
      parts.emplace_back(part);
    }
    ++count;
    start = end + 1;
  }
  parts.resize(count);
}

void TTreeIniFile::LoadFromFile(const std::string& path, platform::FileStamp* stamp) {
  std::string bytes;
  bool found;
  try {
    found = platform::ReadWholeFile(path, bytes, stamp);
  } catch (const platform::EInOutError&) {
    LoadFromBytes(bytes, false, path);
    throw;
  }
  if (found) LoadFromBytes(bytes, true, path);
}

void TTreeIniFile::LoadFromBytes(std::string_view bytes, bool endOfFile, const std::string& path) {
  // Ctrl+Z ends the file: nothing after it is read; the line before it is a last line.
  if (const void* z = std::memchr(bytes.data(), kCtrlZ, bytes.size())) {
    bytes = bytes.substr(0, static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data()));
    endOfFile = true;
  }
  long long lineNumber = 0;
  auto addLine = [&](std::string_view line) {
    ++lineNumber;
    const std::optional<LineParts> parts = SplitLine(line);
    if (!parts) return;
    // The key's segments, counted before any is made: the empty last one is dropped.
    const std::string_view key = parts->path;
    const std::size_t depth =
        key.empty() ? 0 : std::count(key.begin(), key.end(), '.') + (key.back() == '.' ? 0 : 1);
    if (depth > kMaxKeyDepth) throw EKeyDepthError(path, lineNumber);
    // The file's bytes as they are: a CR that ends no line is part of the key or the value.
    SplitSegments(key, '.', lineSegments_);
    Reach(lineSegments_, false)->Append(parts->value);
  };
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) {
      // A last line without a line end is read like any other, unless reading failed in it.
      if (endOfFile) addLine(bytes.substr(start));
      return;
    }
    // A CR just before the LF belongs to the line end.
    const std::size_t lineEnd = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
    addLine(bytes.substr(start, lineEnd - start));
    start = end + 1;
  }
}

void TTreeIniFile::AddLine(std::string_view line) {
  if (const std::optional<LineParts> parts = SplitLine(line)) AddValue(parts->path, parts->value);
}

namespace {

// Every line of the list's nodes and of everything below them, in file order: a node's own line,
// then the lines of its children. The line is the parent path, "=", the name and CR LF;
// top-level nodes (empty parent path) and nodes with an empty name have no line of their own.
// Depth-first without recursion, so that a tree thousands of levels deep needs no deep stack.
template <typename Line>
void ForEachLine(const std::string& parentPath, const TreeNodeList& list, Line&& line) {
  struct Frame {
    const TreeNodeList* list;
    int next;
    std::size_t pathLength;  // the parent path of the list's nodes is path[0, pathLength)
  };
  std::string path = parentPath;
  std::vector<Frame> stack{{&list, 0, path.size()}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next >= frame.list->Count()) {
      stack.pop_back();
      continue;
    }
    const TreeNode& node = frame.list->At(frame.next++);
    path.resize(frame.pathLength);
    const std::string_view name = node.NameView();
    if (!path.empty() && !name.empty()) line(path, name);
    if (node.Children().Empty()) continue;
    if (!path.empty()) path += '.';
    path += name;
    stack.push_back({&node.Children(), 0, path.size()});
  }
}

}  // namespace

std::size_t TTreeIniFile::TextLength() const {
  std::size_t total = 0;
  ForEachLine(std::string(), Root, [&total](const std::string& path, std::string_view name) {
    total += path.size() + 1 + name.size() + 2;
  });
  return total;
}

void TTreeIniFile::CollectLines(std::string& text, const std::string& parentPath,
                                const TreeNodeList& list,
                                const std::function<void(std::string&)>* sink) const {
  ForEachLine(parentPath, list, [&](const std::string& path, std::string_view name) {
    text += path;
    text += '=';
    text += name;
    text += "\r\n";
    if (sink != nullptr && text.size() >= kSaveChunk) {
      (*sink)(text);
      text.clear();
    }
  });
}

std::string TTreeIniFile::SaveToText() const {
  std::string text;
  text.reserve(TextLength());
  CollectLines(text, std::string(), Root);
  return text;
}

platform::FileStamp TTreeIniFile::SaveToFile(const std::string& path) const {
  platform::SafeFileWriter writer(path);
  std::string chunk;
  const std::function<void(std::string&)> sink = [&writer](std::string& text) {
    writer.Write(text);
  };
  try {
    chunk.reserve(kSaveChunk + 4096);
    CollectLines(chunk, std::string(), Root, &sink);
  } catch (const std::bad_alloc&) {
    // A tree whose lines do not fit in memory (thousands of levels deep) cannot be saved; the
    // previous file stays as it was.
    throw platform::EInOutError(path, ENOMEM);
  } catch (const std::length_error&) {
    throw platform::EInOutError(path, EFBIG);
  }
  writer.Write(chunk);
  return writer.Commit();
}

TreeNodeList& TTreeIniFile::ForcePath(const std::vector<std::string>& segments) {
  if (TreeNodeList* list = Reach(segments, true)) return *list;
  throw ELineBreakError();
}

template <typename Part>
TreeNodeList* TTreeIniFile::Reach(const std::vector<Part>& segments, bool checked) {
  TreeNodeList* current = &Root;
  std::size_t next = 0;
  for (; next < segments.size(); ++next) {
    TreeNode* node = current->Find(segments[next]);
    if (node == nullptr) break;
    current = &node->Children();
  }
  // Every name to be made is checked before the first is made, so that a refused path leaves no
  // part of itself behind.
  if (checked)
    for (std::size_t i = next; i < segments.size(); ++i)
      if (HasLineBreak(segments[i])) return nullptr;
  for (; next < segments.size(); ++next) current = &current->Append(segments[next]).Children();
  return current;
}

TreeNodeList& TTreeIniFile::GetValues(std::string_view path) {
  SplitSegments(path, '.', Scratch);
  return ForcePath(Scratch);
}

namespace {

// The name of the list's last value, or empty text without a list or a value.
std::string LastValue(const TreeNodeList* values) {
  return values == nullptr || values->Empty() ? std::string()
                                              : values->At(values->Count() - 1).Name();
}

}  // namespace

std::string TTreeIniFile::ReadValue(std::string_view path) {
  // A path that is there already is read as FindValue reads it; only one to be made is cut up.
  if (const TreeNodeList* found = FoundList(path)) return LastValue(found);
  SplitSegments(path, '.', Scratch);
  return LastValue(Reach(Scratch, true));
}

const TreeNodeList* TTreeIniFile::FoundList(std::string_view path) const {
  // The segments as GetValues cuts them, walked without building the list of them.
  const TreeNodeList* current = &Root;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('.', start);
    if (end == std::string_view::npos) end = path.size();
    const int index = current->IndexOf(path.substr(start, end - start));
    if (index < 0) return nullptr;
    current = &current->At(index).Children();
    start = end + 1;
  }
  return current;
}

std::string TTreeIniFile::FindValue(std::string_view path) const {
  return LastValue(FoundList(path));
}

// The value is checked before the path is made: a refused value makes no key.
void TTreeIniFile::WriteValue(std::string_view path, std::string_view value) {
  CheckName(value);
  std::string copy(value);  // the value may live in the list that is cleared
  TreeNodeList& values = GetValues(path);
  values.Clear();
  values.Append(copy);
}

void TTreeIniFile::AddValue(std::string_view path, std::string_view value) {
  CheckName(value);
  GetValues(path).Append(value);
}

void TTreeIniFile::InsertValue(int index, std::string_view path, std::string_view value) {
  CheckName(value);
  GetValues(path).Insert(index, value);
}

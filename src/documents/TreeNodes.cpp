#include "documents/TreeNodes.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "settings/UIniFileReader.h"

ELineBreakError::ELineBreakError() : EError(MessageText("doc_error_linebreak")) {}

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

std::size_t TreeNode::Cost(std::string_view name) {
  // A heap name takes its length, its length word and the allocator's header and rounding.
  return sizeof(TreeNode) + (name.size() <= kInlineName ? 0 : name.size() + 32);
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

namespace {

// Lists shorter than this are scanned; longer ones get an index at their first lookup.
constexpr std::size_t kIndexThreshold = 16;

}  // namespace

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

std::size_t TreeNodeList::AddCost(std::string_view name) const {
  // A second node and later ones take their word of the block (at most half the capacity is
  // used, and growing holds the old block too: three words) and of the index (at most a quarter
  // of its slots are used, and growing holds the old slots too: six slots), with room for the
  // block's and the index's own headers.
  constexpr std::size_t kListed = 3 * sizeof(TreeNode*) + 6 * sizeof(Index::Slot) + 8;
  return TreeNode::Cost(name) + (bits_ == 0 ? 0 : kListed);
}

TreeNode& TreeNodeList::Add(std::string_view name) {
  CheckNoLineBreak(name);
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
  CheckNoLineBreak(name);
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
  CheckNoLineBreak(name);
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

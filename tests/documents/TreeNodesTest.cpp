#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DocumentsTestSupport.h"
#include "documents/TreeNodes.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The lookup index keeps every rule of the list.

int NaiveIndexOf(const TreeNodeList& list, const std::string& name) {
  for (int i = 0; i < list.Count(); ++i)
    if (platform::SameText(list[i].Name(), name)) return i;
  return -1;
}

TEST(TreeNodeList, IndexKeepsFirstMatchDuplicatesAndOrder) {
  std::mt19937 random(12345);
  const char* names[] = {"a",
                         "A",
                         "b",
                         "B",
                         "Office",
                         "office",
                         "OFFICE",
                         "x",
                         "\x82\x60",
                         "\x82\x81",
                         "",
                         "long name beyond the small string",
                         "Long Name Beyond The Small String"};
  TreeNodeList list;
  std::vector<std::string> model;
  for (int step = 0; step < 6000; ++step) {
    int op = static_cast<int>(random() % 10);
    const std::string name =
        names[random() % std::size(names)] + std::to_string(random() % 3 == 0 ? random() % 40 : 0);
    if (op <= 3 || model.empty()) {
      list.Add(name);
      model.push_back(name);
    } else if (op == 4) {
      int at = random() % 4 == 0 ? static_cast<int>(model.size())
                                 : static_cast<int>(random() % (model.size() + 1));
      list.Insert(at, name);
      model.insert(model.begin() + at, name);
    } else if (op == 5 && model.size() > 20) {
      int at = random() % 4 == 0 ? static_cast<int>(model.size()) - 1
                                 : static_cast<int>(random() % model.size());
      list.Delete(at);
      model.erase(model.begin() + at);
    } else if (op == 6) {
      int from = static_cast<int>(random() % model.size());
      int to = static_cast<int>(random() % model.size());
      list.Move(from, to);
      std::string moved = model[from];
      model.erase(model.begin() + from);
      model.insert(model.begin() + to, moved);
    } else if (op == 7) {
      int at = static_cast<int>(random() % model.size());
      list.Rename(at, name);
      model[at] = name;
    } else {
      int expected = -1;
      for (size_t i = 0; i < model.size(); ++i)
        if (platform::SameText(model[i], name)) {
          expected = static_cast<int>(i);
          break;
        }
      ASSERT_EQ(list.IndexOf(name), expected) << "step " << step << " name " << name;
    }
  }
  ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
  for (int i = 0; i < list.Count(); ++i) {
    ASSERT_EQ(list[i].Name(), model[i]);
    ASSERT_EQ(list.IndexOf(model[i]), NaiveIndexOf(list, model[i]));
  }
}

TEST(TreeNodeList, IndexOutsideRaisesListError) {
  TreeNodeList list;
  list.Add("a");
  EXPECT_THROW(list.At(1), platform::EListError);
  EXPECT_THROW(list.Delete(-1), platform::EListError);
  EXPECT_THROW(list.Move(0, 1), platform::EListError);
  EXPECT_THROW(list.Rename(2, "x"), platform::EListError);
  EXPECT_THROW(list.Insert(2, "x"), platform::EListError);
}

// Small lists change form as they grow and shrink (none, one node, many): every step through
// those forms, with names either side of the length kept within a node, keeps order and names.
TEST(TreeNodeList, SmallListsKeepOrderAndNamesThroughEveryStep) {
  std::mt19937 random(777);
  const std::string names[] = {"", "a", "seven b", "eight by", std::string(300, 'L')};
  for (int round = 0; round < 500; ++round) {
    TreeNodeList list;
    std::vector<std::string> model;
    for (int step = 0; step < 12; ++step) {
      const std::string& name = names[random() % std::size(names)];
      const int op = static_cast<int>(random() % 5);
      if (op == 0 && model.size() < 4) {
        list.Add(name);
        model.push_back(name);
      } else if (op == 1 && model.size() < 4) {
        const int at = static_cast<int>(random() % (model.size() + 1));
        list.Insert(at, name);
        model.insert(model.begin() + at, name);
      } else if (op == 2 && !model.empty()) {
        const int at = static_cast<int>(random() % model.size());
        list.Delete(at);
        model.erase(model.begin() + at);
      } else if (op == 3 && !model.empty()) {
        const int from = static_cast<int>(random() % model.size());
        const int to = static_cast<int>(random() % model.size());
        list.Move(from, to);
        const std::string moved = model[from];
        model.erase(model.begin() + from);
        model.insert(model.begin() + to, moved);
      } else if (!model.empty()) {
        const int at = static_cast<int>(random() % model.size());
        list.Rename(at, name);
        model[at] = name;
      }
      ASSERT_EQ(list.Count(), static_cast<int>(model.size())) << "round " << round;
      ASSERT_EQ(list.Empty(), model.empty());
      for (int i = 0; i < list.Count(); ++i) ASSERT_EQ(list[i].Name(), model[i]);
    }
  }
}

// The index holds names folded by one code page: after a switch, lookups, appends and deletes of
// the last node must not use entries folded by the other. Ä and ä are one letter in UTF-8 only,
// full-width Ａ and ａ in CP932 only.
class TreeNodeIndexCodePage : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 20; ++i) list.Add("k" + std::to_string(i));
    list.IndexOf("k0");  // builds the index under CP932
  }
  void TearDown() override { platform::SetCodePage(""); }
  TreeNodeList list;
};

TEST_F(TreeNodeIndexCodePage, LookupAfterASwitchFoldsByTheNewCodePage) {
  list.Add("\xC3\x84");
  list.Add("\x82\x60");
  EXPECT_EQ(list.IndexOf("\xC3\xA4"), -1);
  EXPECT_EQ(list.IndexOf("\x82\x81"), 21);
  platform::SetCodePage("UTF-8");
  EXPECT_EQ(list.IndexOf("\xC3\xA4"), 20);
  EXPECT_EQ(list.IndexOf("\x82\x81"), -1);
  platform::SetCodePage("");
  EXPECT_EQ(list.IndexOf("\xC3\xA4"), -1);
  EXPECT_EQ(list.IndexOf("\x82\x81"), 21);
}

TEST_F(TreeNodeIndexCodePage, NodeAppendedUnderAnotherCodePageIsFound) {
  platform::SetCodePage("UTF-8");
  list.Add("\xC3\x84");
  platform::SetCodePage("");
  EXPECT_EQ(list.IndexOf("\xC3\x84"), 20);
  EXPECT_EQ(list.IndexOf("\xC3\xA4"), -1);
}

TEST_F(TreeNodeIndexCodePage, LastNodeDeletedUnderAnotherCodePageIsGone) {
  list.Add("\xC3\x84");
  platform::SetCodePage("UTF-8");
  list.Delete(20);
  platform::SetCodePage("");
  // The next node made takes the deleted node's slot: here one of that name in another list.
  TreeNodeList other;
  other.Add("\xC3\x84");
  EXPECT_EQ(list.IndexOf("\xC3\x84"), -1);
}

// ---------------------------------------------------------------------------------------------
// The node pool

// The name of node `id`: short names live in the node, every seventh is long and on the heap.
std::string PoolName(int id) {
  return id % 7 == 0 ? "long name of node " + std::to_string(id) : std::to_string(id);
}

// Many lists of many nodes, half of every list deleted and added again in rounds: the slots of
// the deleted nodes are taken again (every chunk loses nodes, so it must be offered again), no
// slot is handed out twice, and clearing gives the chunks back.
TEST(TreeNodePool, FreedSlotsAreTakenAgainAndChunksGoBack) {
  constexpr int kLists = 1000;
  constexpr int kNodes = 200;
  std::vector<std::vector<int>> model(kLists);
  for (std::vector<int>& ids : model) ids.reserve(kNodes);
#if !defined(__SANITIZE_ADDRESS__)
  const std::size_t before = HeapInUse();
#endif
  TreeNodeList root;
  int next = 0;
  for (int l = 0; l < kLists; ++l) {
    TreeNodeList& children = root.Add("list").Children();
    for (int n = 0; n < kNodes; ++n, ++next) {
      children.Add(PoolName(next));
      model[l].push_back(next);
    }
  }
#if !defined(__SANITIZE_ADDRESS__)
  const std::size_t built = HeapInUse();
#endif
  for (int round = 0; round < 3; ++round) {
    for (int l = 0; l < kLists; ++l) {
      TreeNodeList& children = root[l].Children();
      for (int n = kNodes - 1; n >= 0; n -= 2) {
        children.Delete(n);
        model[l].erase(model[l].begin() + n);
      }
      for (int n = 0; n < kNodes / 2; ++n, ++next) {
        children.Add(PoolName(next));
        model[l].push_back(next);
      }
    }
  }
  for (int l = 0; l < kLists; ++l) {
    const TreeNodeList& children = root[l].Children();
    ASSERT_EQ(children.Count(), kNodes);
    for (int n = 0; n < kNodes; ++n) ASSERT_EQ(children[n].Name(), PoolName(model[l][n]));
  }
#if !defined(__SANITIZE_ADDRESS__)
  // Each round frees and takes 100,000 slots, 1.6 MB of chunks.
  EXPECT_LE(HeapInUse(), built + (256u << 10));
  // The nodes took 3.2 MB; what stays is an empty chunk of 64 KB and the allocator's own.
  root.Clear();
  EXPECT_LE(HeapInUse(), before + (512u << 10));
#endif
}

// The pool is shared by every tree: trees made and disposed of on several threads at once keep
// their nodes.
TEST(TreeNodePool, TreesOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int round = 0; round < 20; ++round) {
        TreeNodeList list;
        for (int n = 0; n < 5000; ++n) list.Add(PoolName(t * 5000 + n)).Children().Add("child");
        for (int n = 4999; n >= 0; n -= 2) list.Delete(n);
        for (int n = 0; n < list.Count(); ++n)
          if (list[n].Name() != PoolName(t * 5000 + 2 * n) ||
              list[n].Children()[0].Name() != "child")
            ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace

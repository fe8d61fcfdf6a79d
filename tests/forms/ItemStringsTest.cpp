/*
 * Puts one script of edits through ItemStrings over the models of a list box and a combo box, and
 * checks that each text keeps its object. A last test reads back bytes outside ASCII and asks
 * TextOf about texts that match the current entry or differ from it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "forms/main/ItemStrings.h"
#include "platform/Errors.h"

namespace {

struct TaggedObject : platform::TObject {
  explicit TaggedObject(int tag) : value(tag) {}
  int value;
};

platform::TObjectRef Tagged(int value) { return std::make_shared<TaggedObject>(value); }

// Gives -1 for a null object or one of another type, so a lost object shows as "b:-1" in Entries.
int TagOf(const platform::TObjectRef& object) {
  auto tagged = std::dynamic_pointer_cast<TaggedObject>(object);
  return tagged ? tagged->value : -1;
}

// Texts and objects of every entry, as "text:tag".
std::vector<std::string> Entries(const platform::TStrings& items) {
  std::vector<std::string> entries;
  for (int i = 0; i < items.Count(); ++i)
    entries.push_back(items.Get(i) + ":" + std::to_string(TagOf(items.Object(i))));
  return entries;
}

void ExpectEntriesAndObjectsStayTogether(QAbstractItemModel& model) {
  ItemStrings items(model);
  items.Add("stale");
  items.Clear();
  items.InsertObject(0, "b", Tagged(2));
  items.InsertObject(0, "a", Tagged(1));
  items.InsertObject(2, "c", Tagged(3));
  // The target counts after the removal: a, b, c becomes b, c, a. Put then changes the text alone,
  // so "B" keeps tag 2.
  items.Move(0, 2);
  items.Put(0, "B");
  EXPECT_EQ(Entries(items), (std::vector<std::string>{"B:2", "c:3", "a:1"}));
  items.Move(2, 0);
  items.Delete(2);
  EXPECT_EQ(Entries(items), (std::vector<std::string>{"a:1", "B:2"}));
  EXPECT_EQ(model.data(model.index(1, 0)).toString(), "B");
  EXPECT_EQ(items.IndexOf("b"), 1);
  EXPECT_THROW(items.Get(2), platform::EListError);
  // An insert may name the index just past the end, as the one at 2 above did; with two entries
  // left, 3 is the first refused.
  EXPECT_THROW(items.InsertObject(3, "x", nullptr), platform::EListError);
  EXPECT_THROW(items.Move(0, 2), platform::EListError);
  EXPECT_EQ(items.Count(), 2);
}

}  // namespace

TEST(ItemStrings, KeepEachEntrysObjectThroughEveryChangeOfAListBox) {
  QListWidget list;
  ExpectEntriesAndObjectsStayTogether(*list.model());
}

TEST(ItemStrings, KeepEachEntrysObjectThroughEveryChangeOfAComboBox) {
  QComboBox box;
  ExpectEntriesAndObjectsStayTogether(*box.model());
}

TEST(ItemStrings, ReadBackBytesThatTheCodePageCannotShow) {
  QComboBox box;
  box.setEditable(true);
  box.addItem("plain");
  ItemStrings items(*box.model());
  const std::string odd = "Caf\x80";
  items.Add(odd);
  EXPECT_EQ(items.Get(0), "plain");
  EXPECT_EQ(items.Get(1), odd);
  box.setCurrentIndex(1);
  EXPECT_EQ(ItemStrings::TextOf(*box.model(), box.currentIndex(), box.currentText()), odd);
  // A typed text is no entry's text.
  EXPECT_EQ(ItemStrings::TextOf(*box.model(), box.currentIndex(), "typed"), "typed");
  // Nor is one that the code page cannot hold made into another text.
  EXPECT_EQ(ItemStrings::TextOf(*box.model(), box.currentIndex(), QString::fromUtf8("Café☃")),
            std::nullopt);
}

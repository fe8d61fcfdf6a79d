/*
 * Checks that a string list keeps texts and their objects together through edits, searches without
 * regard to case and refuses bad indexes. Texts and TagAt reduce a list to plain values, so one
 * comparison covers the order and another the object at an index.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Errors.h"
#include "platform/Strings.h"

using namespace platform;

namespace {

struct Tag : TObject {
  explicit Tag(int v) : value(v) {}
  int value;
};

std::string Texts(const TStrings& list) {
  std::string out;
  for (int i = 0; i < list.Count(); ++i) {
    if (i) out += ',';
    out += list.Get(i);
  }
  return out;
}

// Gives 0 for no object as well as for one that is no Tag, so tests use tags other than 0.
int TagAt(const TStrings& list, int index) {
  auto tag = std::dynamic_pointer_cast<Tag>(list.Object(index));
  return tag ? tag->value : 0;
}

TEST(StringsTest, EditingKeepsEachTextWithItsObject) {
  TStringList list;
  list.Add("b");
  list.InsertObject(0, "a", std::make_shared<Tag>(1));
  // Index 2 equals Count here, which is allowed and appends.
  list.InsertObject(2, "d", std::make_shared<Tag>(4));
  list.InsertObject(2, "c", nullptr);
  EXPECT_EQ(Texts(list), "a,b,c,d");

  list.Put(0, "A");
  EXPECT_EQ(TagAt(list, 0), 1);

  // The target is the index after the move: 0 to 3 turns A,b,c,d into b,c,d,A.
  list.Move(0, 3);
  EXPECT_EQ(Texts(list), "b,c,d,A");
  EXPECT_EQ(TagAt(list, 3), 1);
  list.Move(2, 0);
  EXPECT_EQ(Texts(list), "d,b,c,A");
  EXPECT_EQ(TagAt(list, 0), 4);

  list.Delete(1);
  EXPECT_EQ(Texts(list), "d,c,A");

  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringsTest, IndexOfIgnoresCaseAndTakesTheFirstMatch) {
  TStringList list;
  // The last text is a double-byte letter, whose small form differs in the second byte: 60 against
  // 81.
  for (const char* text : {"Default", "Tokyo", "TOKYO", "\x82\x60"}) list.Add(text);  // Ａ
  EXPECT_EQ(list.IndexOf("tokyo"), 1);
  EXPECT_EQ(list.IndexOf("\x82\x81"), 3);  // ａ
  EXPECT_EQ(list.IndexOf("Osaka"), -1);
  EXPECT_EQ(list.IndexOf(""), -1);
}

TEST(StringsTest, IndexesOutsideTheListRaise) {
  TStringList list;
  list.Add("a");
  list.Add("b");
  // InsertObject accepts Count itself, so its first bad index is 3, not 2.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"Get(-1)", [&] { list.Get(-1); }},
      {"Get(Count)", [&] { list.Get(2); }},
      {"Object(Count)", [&] { list.Object(2); }},
      {"Put(Count)", [&] { list.Put(2, "x"); }},
      {"InsertObject(Count + 1)", [&] { list.InsertObject(3, "x", nullptr); }},
      {"InsertObject(-1)", [&] { list.InsertObject(-1, "x", nullptr); }},
      {"Move from Count", [&] { list.Move(2, 0); }},
      {"Move to Count", [&] { list.Move(0, 2); }},
      {"Move onto itself outside", [&] { list.Move(5, 5); }},
      {"Delete(Count)", [&] { list.Delete(2); }},
  };
  for (const auto& [what, action] : cases) EXPECT_THROW(action(), EListError) << what;
  EXPECT_EQ(Texts(list), "a,b");
  try {
    list.Delete(7);
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (7)");
  }
}

}  // namespace

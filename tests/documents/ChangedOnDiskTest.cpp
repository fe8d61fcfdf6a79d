// A document file that another program changes between loading and saving: the user decides,
// and nothing is lost unasked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "DocumentsTestSupport.h"
#include "ScriptedUi.h"
#include "documents/UMagazineReader.h"

namespace {

using Texts = std::vector<std::string>;

const std::string kLibrary = CrLf({"Name=Mine", "File.Magazine=a.pmg"});
const std::string kOther = CrLf({"Name=Theirs", "File.Magazine=a.pmg", "File.Magazine=b.pmg"});

struct ChangeCase {
  const char* name;
  // What the other program leaves at the path; nullopt removes the file.
  std::optional<std::string> onDisk;
  // The answer to the question, when one is asked.
  std::optional<bool> answer;
  // What the file holds after the save; nullopt: what the program wrote.
  std::optional<std::string> saved;
  Texts messages;
};

// The case by its name, in the test's output.
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

const std::string kAsked = "doc_title_changed|doc_ask_overwrite[%s]";

const ChangeCase kChangeCases[] = {
    {"Unchanged", kLibrary, std::nullopt, std::nullopt, {}},
    {"SameBytesWrittenAgain", kLibrary + "", std::nullopt, std::nullopt, {}},
    {"ChangedAndOverwritten", kOther, true, std::nullopt, {kAsked}},
    {"ChangedAndKept", kOther, false, kOther, {kAsked}},
    {"Removed", std::nullopt, std::nullopt, std::nullopt, {"doc_saved_again[%s]"}},
};

class LibraryChangedOnDiskTest : public ::testing::TestWithParam<ChangeCase> {
 protected:
  void SetUp() override {
    path = temp.Write("lib.plb", kLibrary);
    host.Open(path);
  }
  // The texts shown, the path in place of %s; questions as caption|text.
  Texts Shown() const {
    Texts texts;
    for (const auto& shown : ui.shown) {
      std::string text = shown.kind == "message" ? shown.text : shown.caption + "|" + shown.text;
      texts.push_back(text);
    }
    return texts;
  }
  Texts Expected(const Texts& messages) const {
    Texts texts;
    for (std::string text : messages) texts.push_back(text.replace(text.find("%s"), 2, path));
    return texts;
  }

  TempDir temp;
  std::string path;
  ScriptedUi ui;
  TestHost host;
};

TEST_P(LibraryChangedOnDiskTest, SaveAsksBeforeLosingAnotherProgramsChange) {
  const ChangeCase& c = GetParam();
  if (c.onDisk)
    temp.Write("lib.plb", *c.onDisk);
  else
    std::filesystem::remove(path);
  if (c.answer) ui.answers.push_back(*c.answer);
  host.Library.SetDescription("made here");
  const std::string mine = host.Library.Tree.SaveToText();

  host.Library.Save();

  EXPECT_EQ(Shown(), Expected(c.messages));
  EXPECT_EQ(ReadBytes(path), c.saved.value_or(mine));
  const bool kept = c.answer == false;
  EXPECT_EQ(host.reloads, kept ? 1 : 0);
  // Kept: the library is the file's again, and its lists with it.
  EXPECT_EQ(host.Library.GetName(), kept ? "Theirs" : "Mine");
  EXPECT_EQ(host.magazines.Count(), kept ? 2 : 1);
  // The next save finds the file as this one left it, and asks nothing.
  ui.shown.clear();
  host.Library.Save();
  EXPECT_TRUE(ui.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(ChangedOnDisk, LibraryChangedOnDiskTest, testing::ValuesIn(kChangeCases),
                         [](const testing::TestParamInfo<ChangeCase>& test) {
                           return std::string(test.param.name);
                         });

TEST(ChangedOnDisk, LibraryCreatedByAnotherProgramAfterTheLoadIsAskedAbout) {
  TempDir temp;
  ScriptedUi ui;
  TestHost host;
  const std::string path = temp.Path() + "new.plb";
  host.Open(path);  // no file yet
  temp.Write("new.plb", kOther);
  host.Library.SetName("Mine");
  ui.answers.push_back(false);
  host.Library.Save();
  EXPECT_EQ(ReadBytes(path), kOther);
  EXPECT_EQ(host.Library.GetName(), "Theirs");
}

TEST(ChangedOnDisk, MagazineKeptIsReadAgainAndItsEntryRenamed) {
  TempDir temp;
  ScriptedUi ui;
  TestHost host;
  temp.Write("a.pmg", "Name=Old\r\n");
  host.Open(temp.Write("lib.plb", kLibrary));
  auto magazine = host.Library.GetMagazine(0);
  magazine->SetArticle("mine.txt");
  temp.Write("a.pmg", "Name=Theirs\r\nFile.Article=theirs.txt\r\n");

  ui.answers.push_back(false);
  magazine->Save();
  EXPECT_EQ(temp.Read("a.pmg"), "Name=Theirs\r\nFile.Article=theirs.txt\r\n");
  EXPECT_EQ(magazine->GetArticle(), "theirs.txt");
  EXPECT_EQ(host.Texts(host.magazines), Texts{"Theirs"});

  magazine->SetArticle("mine.txt");
  temp.Write("a.pmg", "Name=Third\r\n");
  ui.answers.push_back(true);
  magazine->Save();
  EXPECT_EQ(temp.Read("a.pmg"), CrLf({"Name=Theirs", "File=Article", "File.Article=mine.txt"}));
  EXPECT_EQ(ui.shown.size(), 2u);
}

}  // namespace

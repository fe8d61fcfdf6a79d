// Libraries and magazines whose files cannot be read: refused at once, reported, never saved
// over, and the magazine list stays in step with the library file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ChildProcess.h"
#include "DocumentsTestSupport.h"
#include "NotAFile.h"
#include "ScriptedUi.h"
#include "documents/UMagazineReader.h"
#include "platform/Errors.h"

namespace {

using Texts = std::vector<std::string>;

const std::string kLibrary = CrLf({"Name=Three", "Dir.Magazine=mag\\", "File.Magazine=one.pmg",
                                   "File.Magazine=two.pmg", "File.Magazine=three.pmg"});
const std::string kTooDeep = std::string(TTreeIniFile::kMaxKeyDepth + 1, '.') + "=deep\r\n";

// The file values of the library file, in order.
Texts FileValues(const std::string& library) {
  TTreeIniFile tree;
  tree.LoadFromFile(library);
  Texts values;
  const TreeNodeList& list = tree.GetValues("File.Magazine");
  for (int i = 0; i < list.Count(); ++i) values.push_back(list[i].Name());
  return values;
}

// Whatever is at a document's path, it is refused at once: the child's deadline fails a hang.
class NotAFileDocumentTest : public ::testing::TestWithParam<NotAFile> {};

TEST_P(NotAFileDocumentTest, AsTheLibraryIsRefusedAndNeverSaved) {
  EXPECT_TRUE(RunInChild(
      [] {
        TempDir temp;
        const std::string path = temp.Path() + "lib.plb";
        MakeNotAFile(GetParam(), path);
        TestHost host;
        EXPECT_THROW(host.Library.LoadFromFile(path), platform::ENotAFile);
        host.Library.SetName("x");
        try {
          host.Library.Save();
          ADD_FAILURE() << "saved";
        } catch (const platform::EError& error) {
          EXPECT_EQ(std::string(error.what()), "lib_error_partlyread[" + path + "]");
        }
      },
      {.deadline = std::chrono::seconds(5)}));
}

TEST_P(NotAFileDocumentTest, AsAMagazineIsListedMarkedAndReported) {
  EXPECT_TRUE(RunInChild(
      [] {
        TempDir temp;
        const std::string library = temp.Write("lib.plb", kLibrary);
        temp.Write("mag/one.pmg", "Name=One\r\n");
        MakeNotAFile(GetParam(), temp.Path() + "mag/two.pmg");
        ScriptedUi ui;
        TestHost host;
        host.Open(library);
        EXPECT_EQ(host.Texts(host.magazines),
                  (Texts{"One", "mag_unreadable_name[two.pmg]", "three.pmg"}));
        const std::string reason = host.Library.GetMagazine(1)->ReadError();
        EXPECT_NE(reason.find(temp.Path() + "mag/two.pmg"), std::string::npos) << reason;
        EXPECT_EQ(ui.Messages(), Texts{"lib_error_unreadable[" + reason + "]"});
      },
      {.deadline = std::chrono::seconds(5)}));
}

INSTANTIATE_TEST_SUITE_P(UnreadableFiles, NotAFileDocumentTest, testing::ValuesIn(kNotAFileKinds),
                         [](const testing::TestParamInfo<NotAFile>& test) {
                           return std::string(NameOf(test.param));
                         });

// Magazines two and three cannot be read, one of them for a key too deep, the other for the
// system's reason (/proc/self/mem fails to read, even for root).
class UnreadableMagazinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = temp.Write("lib.plb", kLibrary);
    temp.Write("mag/one.pmg", "Name=One\r\n");
    temp.Write("mag/two.pmg", "Name=Two\r\n" + kTooDeep);
    ASSERT_EQ(symlink("/proc/self/mem", (temp.Path() + "mag/three.pmg").c_str()), 0);
    host.Open(library);
  }

  TempDir temp;
  std::string library;
  ScriptedUi ui;
  TestHost host;
};

TEST_F(UnreadableMagazinesTest, AreListedUnderTheirFileNamesAndReportedInOneMessage) {
  EXPECT_EQ(host.Texts(host.magazines),
            (Texts{"One", "mag_unreadable_name[two.pmg]", "mag_unreadable_name[three.pmg]"}));
  auto two = host.Library.GetMagazine(1);
  auto three = host.Library.GetMagazine(2);
  EXPECT_TRUE(host.Library.GetMagazine(0)->Readable());
  EXPECT_FALSE(two->Readable());
  EXPECT_FALSE(three->Readable());
  EXPECT_EQ(two->ReadError(), "doc_error_keydepth[" + temp.Path() + "mag/two.pmg][2][" +
                                  std::to_string(TTreeIniFile::kMaxKeyDepth) + "]");
  EXPECT_NE(three->ReadError().find(temp.Path() + "mag/three.pmg"), std::string::npos);
  // What was read before the failure is no document.
  EXPECT_EQ(two->GetName(), "");
  EXPECT_EQ(ui.Messages(),
            Texts{"lib_error_unreadable[" + two->ReadError() + "\r\n" + three->ReadError() + "]"});
}

TEST_F(UnreadableMagazinesTest, AreNeverSavedOver) {
  auto two = host.Library.GetMagazine(1);
  two->SetArticle("changed.txt");
  EXPECT_THROW(two->Save(), platform::EError);
  EXPECT_THROW(two->CheckReadable(), platform::EError);
  try {
    two->CheckReadable();
    ADD_FAILURE() << "readable";
  } catch (const platform::EError& error) {
    EXPECT_EQ(std::string(error.what()), "mag_error_unreadable[" + two->ReadError() + "]");
  }
  EXPECT_EQ(temp.Read("mag/two.pmg"), "Name=Two\r\n" + kTooDeep);
  EXPECT_NO_THROW(host.Library.GetMagazine(0)->CheckReadable());
}

// Entry i of the list and value i of the library file stay the same magazine through every
// change of the list.
TEST_F(UnreadableMagazinesTest, ListAndLibraryFileStayInStep) {
  auto two = host.Library.GetMagazine(1);
  host.Library.MoveMagazine(1, 0);
  EXPECT_EQ(host.Library.GetMagazine(0), two);
  EXPECT_EQ(FileValues(library), (Texts{"two.pmg", "one.pmg", "three.pmg"}));
  host.Library.DeleteMagazine(2);
  EXPECT_EQ(FileValues(library), (Texts{"two.pmg", "one.pmg"}));
  EXPECT_EQ(host.Texts(host.magazines), (Texts{"mag_unreadable_name[two.pmg]", "One"}));
}

}  // namespace

/*
 * Exercises the location reader, which maps short keys onto the part of the library tree below
 * Location and the selected name. Select chooses the name, the accessors then read or write the
 * tree, and nothing reaches the file until Save, which writes the whole library. The exact name
 * Default is a special case: its getters answer with empty strings without consulting the tree,
 * while its setters do store values. Renaming also has to update the location list that the host
 * shares with the library.
 */
#include <gtest/gtest.h>

#include "DocumentsTestSupport.h"
#include "platform/Errors.h"

namespace {

using Texts = std::vector<std::string>;

// Values are stored under Location.Default as well, so that the tests can tell the built-in
// Default, which ignores them, from other spellings of the name, which reach them.
const std::string kLibrary = CrLf({
    "Location=Office",
    "Location=Default",
    "Location.Office.File.Dictionary=o.dic",
    "Location.Office.File.Cover=o-cover.html",
    "Location.Office.File.Page=o-page.html",
    "Location.Office.Dir.Article=o-art\\",
    "Location.Office.Dir.Destination=o-dst\\",
    "Location.Office.File.LayoutCSS=o-layout.css",
    "Location.Office.File.DesignCSS=o-design.css",
    "Location.Default.File.Dictionary=d.dic",
    "Location.Default.File.Cover=d-cover.html",
    "Location.Default.File.Page=d-page.html",
    "Location.Default.Dir.Article=d-art\\",
    "Location.Default.Dir.Destination=d-dst\\",
    "Location.Default.File.LayoutCSS=d-layout.css",
    "Location.Default.File.DesignCSS=d-design.css",
});

// Collects the results of seven getters so that one comparison covers them together. The expected
// lists below must keep this order.
Texts Getters(const TLocationReader& location) {
  return {location.GetDictionary(), location.GetCover(),          location.GetPage(),
          location.GetArticleDir(), location.GetDestinationDir(), location.GetLayoutCSS(),
          location.GetDesignCSS()};
}

class LocationReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { host.Open(temp.Write("lib.plb", kLibrary)); }
  // Declared before host so that the folder outlives it, since members are destroyed in reverse
  // order.
  TempDir temp;
  TestHost host;
};

// The built-in location is recognised by its exact text: another letter case or a trailing space
// makes it an ordinary name. The check needs no library, so a reader that is attached to nothing
// can answer it.
TEST_F(LocationReaderTest, DefaultName) {
  EXPECT_EQ(TLocationReader::DefaultLocationName(), "Default");
  TLocationReader fresh;
  EXPECT_EQ(fresh.Name, "");
  EXPECT_FALSE(fresh.IsDefault());
  fresh.Select("Default");
  EXPECT_TRUE(fresh.IsDefault());
  fresh.Select("default");
  EXPECT_FALSE(fresh.IsDefault());
  fresh.Select("Default ");
  EXPECT_FALSE(fresh.IsDefault());
}

TEST_F(LocationReaderTest, GettersUnderDefaultAreEmptyAndTouchNothing) {
  std::string before = host.Library.Tree.SaveToText();
  host.Select("Default");
  // Seven empty strings are expected although the tree holds d.dic, d-cover.html and the rest
  // under Location.Default.
  EXPECT_EQ(Getters(*host.CurrentLocation), Texts(7, ""));
  EXPECT_EQ(host.Library.Tree.SaveToText(), before);
}

// Two rules meet here: the test for the built-in name respects case, but the tree lookup ignores
// it. So default counts as an ordinary location and finds the values stored under
// Location.Default.
TEST_F(LocationReaderTest, GettersUnderLowerCaseDefaultReadTheStoredValues) {
  host.Select("default");
  EXPECT_EQ(Getters(*host.CurrentLocation),
            (Texts{"d.dic", "d-cover.html", "d-page.html", "d-art\\", "d-dst\\", "d-layout.css",
                   "d-design.css"}));
}

TEST_F(LocationReaderTest, GettersOfALocation) {
  host.Select("OFFICE");
  EXPECT_EQ(Getters(*host.CurrentLocation),
            (Texts{"o.dic", "o-cover.html", "o-page.html", "o-art\\", "o-dst\\", "o-layout.css",
                   "o-design.css"}));
  // ReadKey takes a key relative to the location, so File.Cover stands for
  // Location.Office.File.Cover.
  EXPECT_EQ(host.CurrentLocation->ReadKey("File.Cover"), "o-cover.html");
}

TEST(LocationReader, SettersWriteInTableOrderAndSave) {
  TempDir other;
  TestHost fresh;
  fresh.Open(other.Write("lib.plb", "Name=L\r\n"));
  // Home is not in the file yet. The first setter call creates it, which is where the line
  // Location=Home in the output comes from.
  fresh.Select("Home");
  TLocationReader& location = *fresh.CurrentLocation;
  location.SetDictionary("h.dic");
  location.SetCover("");
  location.SetPage("h-page.html");
  location.SetArticleDir("h-art\\");
  location.SetDestinationDir("h-dst\\");
  location.SetLayoutCSS("h-layout.css");
  location.SetDesignCSS("h-design.css");
  location.Save();
  // The empty cover leaves the line that names the key but no value line, and the two CSS files
  // join the File group although they were set after the directories. The closing File=Magazine
  // comes from none of the setters: it is the node for the magazine list, which writes its line
  // even without a magazine.
  EXPECT_EQ(other.Read("lib.plb"),
            CrLf({"Name=L", "Location=Home", "Location.Home=File", "Location.Home.File=Dictionary",
                  "Location.Home.File.Dictionary=h.dic", "Location.Home.File=Cover",
                  "Location.Home.File=Page", "Location.Home.File.Page=h-page.html",
                  "Location.Home.File=LayoutCSS", "Location.Home.File.LayoutCSS=h-layout.css",
                  "Location.Home.File=DesignCSS", "Location.Home.File.DesignCSS=h-design.css",
                  "Location.Home=Dir", "Location.Home.Dir=Article",
                  "Location.Home.Dir.Article=h-art\\", "Location.Home.Dir=Destination",
                  "Location.Home.Dir.Destination=h-dst\\", "File=Magazine"}));
}

// Writing and reading differ under Default: the setter stores the value at
// Location.Default.File.Cover, but the getter still returns an empty string. The write also makes
// Default a stored location, so FillLocations lists it after Office in addition to the built-in
// first entry.
TEST(LocationReader, SetterUnderDefaultStoresUnderLocationDefault) {
  TempDir other;
  TestHost fresh;
  fresh.Open(other.Write("lib.plb", "Location=Office\r\n"));
  fresh.Select("Default");
  fresh.CurrentLocation->SetCover("c.html");
  EXPECT_EQ(fresh.Library.Tree.ReadValue("Location.Default.File.Cover"), "c.html");
  EXPECT_EQ(fresh.CurrentLocation->GetCover(), "");
  fresh.Library.FillLocations(fresh.locations);
  EXPECT_EQ(fresh.Texts(fresh.locations), (Texts{"Default", "Office", "Default"}));
}

// Whatever a read goes through, the next save writes the library as it was: a name typed into
// the location box becomes no location by being shown, nor does a listed one gain empty keys.
TEST_F(LocationReaderTest, ReadingThroughAnyNameAddsNothingToTheSave) {
  // The first save adds the parent lines that kLibrary lacks, so the text to compare with is taken
  // after it and not from kLibrary.
  host.Library.Save();
  const std::string saved = temp.Read("lib.plb");
  // Each pair holds a name to select and the dictionary expected under it. The names include an
  // empty one and ones with a dot or an equals sign, which have a meaning of their own in keys and
  // lines; reading through them must still create no node.
  const std::pair<const char*, const char*> reads[] = {
      {"Kyoto", ""},       {"Defaultx", ""},    {"", ""}, {"a.b", ""}, {"x=y", ""},
      {"Office", "o.dic"}, {"office", "o.dic"},
  };
  for (const auto& [name, dictionary] : reads) {
    SCOPED_TRACE(name);
    host.Select(name);
    Getters(*host.CurrentLocation);
    EXPECT_EQ(host.CurrentLocation->GetDictionary(), dictionary);
    EXPECT_EQ(host.CurrentLocation->ReadKey("Extra.Key"), "");
    host.Library.Save();
    EXPECT_EQ(temp.Read("lib.plb"), saved);
    host.Library.FillLocations(host.locations);
    EXPECT_EQ(host.Texts(host.locations), (Texts{"Default", "Office", "Default"}));
  }
}

TEST_F(LocationReaderTest, AnAddedLocationIsListedAndSavedWithoutKeys) {
  host.Library.FillLocations(host.locations);
  host.Library.AddLocation("Kyoto");
  EXPECT_EQ(host.Texts(host.locations), (Texts{"Default", "Office", "Default", "Kyoto"}));
  host.Select("Kyoto");
  EXPECT_EQ(host.CurrentLocation->GetPage(), "");
  host.CurrentLocation->Save();
  // A location without settings is kept by its single Location line. That File=Magazine follows
  // directly shows that no Location.Kyoto line was written.
  EXPECT_NE(temp.Read("lib.plb").find("Location=Kyoto\r\nFile=Magazine\r\n"), std::string::npos);
  // Listed, it can be renamed like any other.
  host.CurrentLocation->Rename("Nara");
  EXPECT_EQ(host.Texts(host.locations).back(), "Nara");
}

TEST_F(LocationReaderTest, WriteKeyAndReadKey) {
  host.Select("Office");
  host.CurrentLocation->WriteKey("Extra.Key", "v");
  EXPECT_EQ(host.Library.Tree.ReadValue("Location.Office.Extra.Key"), "v");
  // The key is written as Extra.Key and read as extra.key, since key lookup ignores case.
  EXPECT_EQ(host.CurrentLocation->ReadKey("extra.key"), "v");
}

// Rename updates the reader's Name, the list entry and the settings in the tree together, but
// leaves the file alone until Save is called.
TEST_F(LocationReaderTest, RenameMovesSettingsAndTheListEntry) {
  host.Select("Office");
  host.CurrentLocation->Rename("Home");
  EXPECT_EQ(host.CurrentLocation->Name, "Home");
  EXPECT_EQ(host.Texts(host.locations), (Texts{"Default", "Home", "Default"}));
  EXPECT_EQ(host.CurrentLocation->GetCover(), "o-cover.html");
  EXPECT_EQ(temp.Read("lib.plb"), kLibrary);  // nothing saved yet
  host.CurrentLocation->Save();
  EXPECT_NE(temp.Read("lib.plb").find("Location.Home.File.Cover=o-cover.html\r\n"),
            std::string::npos);
}

TEST_F(LocationReaderTest, RenameUnchangedName) {
  host.Select("Office");
  // The new name equals the existing one, which must not be taken for a clash or add a second
  // entry.
  host.CurrentLocation->Rename("Office");
  EXPECT_EQ(host.Texts(host.locations), (Texts{"Default", "Office", "Default"}));
}

TEST_F(LocationReaderTest, RenameOfAnUnknownLocationFails) {
  host.Select("Nowhere");
  std::string before = host.Library.Tree.SaveToText();
  // Select accepts an unknown name, so the failure appears only here. Name, tree and list must all
  // keep their old state after the throw.
  EXPECT_THROW(host.CurrentLocation->Rename("Somewhere"), platform::EListError);
  EXPECT_EQ(host.CurrentLocation->Name, "Nowhere");
  EXPECT_EQ(host.Library.Tree.SaveToText(), before);
  EXPECT_EQ(host.Texts(host.locations), (Texts{"Default", "Office", "Default"}));
}

TEST_F(LocationReaderTest, NamesDifferingInCaseAreOneLocation) {
  host.Select("office");
  host.CurrentLocation->SetPage("p.html");
  host.Select("OFFICE");
  EXPECT_EQ(host.CurrentLocation->GetPage(), "p.html");
  // The two are Office and Default: a write through the spelling office must reuse the existing
  // entry and not add a third.
  EXPECT_EQ(host.Library.Tree.GetValues("Location").Count(), 2);
}

TEST(LocationReader, WithoutAnOpenLibraryRaises) {
  TLocationReader location;
  location.Select("Office");
  // Select works without a library, and the error is raised only when a value has to be looked up
  // in the tree.
  EXPECT_THROW(location.GetCover(), platform::EError);
  location.Select("Default");
  EXPECT_EQ(location.GetCover(), "");  // the built-in location needs no library
}

}  // namespace

/*
 * Checks what NotifyAssociationsChanged makes of the file associations in a registry store: MIME
 * package XML, desktop entries, the list of default applications and runs of the two database
 * tools. Each test fills the store through Put, calls Notify, then compares the files under
 * temporary user folders or the recorded tool runs. In the store an extension key names a class,
 * and the class key holds the description and, under shell, the verbs with their commands.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TempUserFolders.h"
#include "platform/Registry.h"
#include "platform/ShellNotify.h"

using namespace platform;

namespace {

class ShellNotifyTest : public testing::Test {
 protected:
  // Writes a string value, creating its key.
  void Put(const std::string& key, const std::string& value, const std::string& name = "") {
    TRegistry registry(store);
    // A failed ASSERT_TRUE returns from Put only: the calling test runs on, already marked as
    // failed.
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString(name, value);
  }
  // The first string starts the name of every file the call owns, as in test-myclass.xml. The
  // others are the program's path, matched against commands, and the icon for entries that start
  // it.
  void Notify() { NotifyAssociationsChanged(store, {"test", "/opt/pwb/pwb", "/opt/pwb/pwb.png"}); }

  std::string Package(const std::string& name) const {
    return ReadBytes(user.Data() + "mime/packages/" + name);
  }
  std::string Entry(const std::string& name) const {
    return ReadBytes(user.Data() + "applications/" + name);
  }
  // Sorted, because directory_iterator gives no fixed order. A missing folder throws.
  std::vector<std::string> Files(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(user.Data() + folder))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempUserFolders user;
  // Must stay below user, whose folder its initializer reads: members are initialized in the order
  // of declaration.
  const std::string store = user.dir.Path() + "store.reg";
};

TEST_F(ShellNotifyTest, OneTypePerClassWithAGlobPerExtensionAndItsDescription) {
  Put(".abc", "MyClass");
  // Differs from MyClass in case only, so both extensions land in one type. The glob keeps the
  // spelling .ABD, while the type and file names are lower case.
  Put(".ABD", "myclass");
  Put("MyClass", "Mine & <yours>");
  Notify();
  EXPECT_EQ(Package("test-myclass.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-myclass\">\n"
            "    <comment>Mine &amp; &lt;yours&gt;</comment>\n"
            "    <glob pattern=\"*.abc\"/>\n"
            "    <glob pattern=\"*.ABD\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  // Without commands there is nothing to run the type with.
  EXPECT_FALSE(std::filesystem::exists(user.Data() + "applications/test-myclass.desktop"));
  // No desktop entry was written, so update-desktop-database is not run.
  EXPECT_EQ(user.ToolRuns(),
            std::vector<std::string>{"update-mime-database " + user.Data() + "mime"});
}

// An extension perceived as text makes its class a kind of plain text, which the desktop's text
// editors open.
TEST_F(ShellNotifyTest, AClassOfAnExtensionPerceivedAsTextIsAKindOfPlainText) {
  Put(".abc", "MyClass");
  // Upper case on purpose: the perceived type is matched whatever its case.
  Put(".abc", "TEXT", "PerceivedType");
  Put(".def", "Other");
  Put(".def", "image", "PerceivedType");
  Put("MyClass", "Mine");
  Put("Other", "Theirs");
  Notify();
  EXPECT_NE(
      Package("test-myclass.xml").find("</comment>\n    <sub-class-of type=\"text/plain\"/>\n"),
      std::string::npos)
      << Package("test-myclass.xml");
  EXPECT_EQ(Package("test-other.xml").find("sub-class-of"), std::string::npos);
}

TEST_F(ShellNotifyTest, IgnoresExtensionsWithoutAClassAndExtensionsNoGlobCanHold) {
  // Names a class that has no key. The next three fail on the extension: a wildcard character,
  // nothing after the dot, no dot at all.
  Put(".none", "Missing");
  Put(".a*b", "MyClass");
  Put(".", "MyClass");
  Put("notanextension", "MyClass");
  Put("MyClass", "Mine");
  Notify();
  EXPECT_FALSE(std::filesystem::exists(user.Data() + "mime"));
  EXPECT_TRUE(user.ToolRuns().empty());
}

TEST_F(ShellNotifyTest, TheDefaultVerbRunsAndTheOthersAreActions) {
  Put(".abc", "MyClass");
  Put("MyClass", "Mine");
  // The default value of shell picks the default verb, so edit supplies the entry's main Exec
  // although open exists too.
  Put("MyClass\\shell", "edit");
  Put("MyClass\\shell\\open\\command", "\"/opt/pwb/pwb\" \"%1\"");
  Put("MyClass\\shell\\edit\\command", "\"/usr/bin/my editor\" \"%1\"");
  Put("MyClass\\shell\\print it", "Print the file");
  Put("MyClass\\shell\\print it\\command", "lp -d \"office 1\" \"%1\"");
  // A command whose program is an empty string gives no action.
  Put("MyClass\\shell\\empty\\command", "\"\" \"%1\"");
  Notify();
  // "%1" becomes %f, and quotes stay only around arguments that need them, such as "office 1". The
  // space in "print it" becomes -20, its hex code, because action names allow only letters, digits
  // and hyphens. A verb without a text of its own, like open, is shown by its key name.
  EXPECT_EQ(Entry("test-myclass.desktop"),
            "[Desktop Entry]\nType=Application\nVersion=1.4\nName=my editor\nComment=Mine\n"
            "Exec=\"/usr/bin/my editor\" %f\nTryExec=/usr/bin/my "
            "editor\nMimeType=application/x-myclass;\nNoDisplay=true\n"
            "Actions=open;print-20it;\n"
            "\n[Desktop Action open]\nName=open\nExec=/opt/pwb/pwb %f\n"
            "\n[Desktop Action print-20it]\nName=Print the file\n"
            "Exec=lp -d \"office 1\" %f\n");
  EXPECT_EQ(ReadBytes(user.Config() + "mimeapps.list"),
            "[Default Applications]\napplication/x-myclass=test-myclass.desktop;\n");
  EXPECT_EQ(user.ToolRuns(),
            (std::vector<std::string>{"update-mime-database " + user.Data() + "mime",
                                      "update-desktop-database " + user.Data() + "applications/"}));
}

TEST_F(ShellNotifyTest, TheEntryThatStartsTheProgramShowsItsIcon) {
  Put(".abc", "MyClass");
  Put("MyClass\\shell\\open\\command", "\"/opt/pwb/pwb\" \"%1\"");
  Notify();
  // The class has no description, so its name serves as the comment. The leading line break pins
  // the match to the start of a line.
  EXPECT_NE(Entry("test-myclass.desktop").find("\nName=pwb\nComment=MyClass\n"), std::string::npos);
  EXPECT_NE(Entry("test-myclass.desktop").find("\nIcon=/opt/pwb/pwb.png\n"), std::string::npos);
}

TEST_F(ShellNotifyTest, RemovesTheFilesAndDefaultsOfTheStoreNoLongerHoldsAndNoOthers) {
  Put(".abc", "Kept");
  Put("Kept\\shell\\open\\command", "\"/opt/pwb/pwb\" \"%1\"");
  Put(".old", "Gone");
  Put("Gone\\shell\\open\\command", "\"/opt/pwb/pwb\" \"%1\"");
  Notify();
  // Without the test- prefix these files belong to someone else and must survive the second
  // Notify.
  user.dir.Write("data/applications/other-gone.desktop", "not ours");
  user.dir.Write("data/mime/packages/other-gone.xml", "not ours");
  user.dir.Write("config/mimeapps.list",
                 user.dir.Read("config/mimeapps.list") + "text/html=firefox.desktop;\n");
  // Only the class goes; .old still names it and now counts as an extension without a class.
  TRegistry(store).DeleteKey("Gone");
  Notify();
  EXPECT_EQ(Files("applications"),
            (std::vector<std::string>{"other-gone.desktop", "test-kept.desktop"}));
  EXPECT_EQ(Files("mime/packages"), (std::vector<std::string>{"other-gone.xml", "test-kept.xml"}));
  EXPECT_EQ(ReadBytes(user.Config() + "mimeapps.list"),
            "[Default Applications]\napplication/x-kept=test-kept.desktop;\n"
            "text/html=firefox.desktop;\n");
}

TEST_F(ShellNotifyTest, GoesOnPastWhatFailsAndReportsEveryFailure) {
  Put(".abc", "Equal");
  // An equals sign is not allowed in the program path of a desktop entry, so this class gets its
  // MIME package but no entry.
  Put("Equal\\shell\\open\\command", "\"/opt/a=b/pwb\" \"%1\"");
  Put(".def", "Fine");
  Put("Fine\\shell\\open\\command", "\"/opt/pwb/pwb\" \"%1\"");
  user.SetToolExitCode(3);
  try {
    Notify();
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    // One exception, thrown after all the work, carries the texts of all three failures.
    const std::string text = error.what();
    EXPECT_NE(text.find("/opt/a=b/pwb"), std::string::npos) << text;
    EXPECT_NE(text.find("update-mime-database ended with exit code 3"), std::string::npos) << text;
    EXPECT_NE(text.find("update-desktop-database ended with exit code 3"), std::string::npos)
        << text;
  }
  EXPECT_EQ(Files("applications"), std::vector<std::string>{"test-fine.desktop"});
  EXPECT_EQ(Files("mime/packages"), (std::vector<std::string>{"test-equal.xml", "test-fine.xml"}));
}

TEST_F(ShellNotifyTest, AMissingToolIsNamed) {
  Put(".abc", "MyClass");
  Put("MyClass", "Mine");
  // Leaves no folder in which the tool could be found, so starting it fails, unlike a tool that
  // runs and returns an error code.
  setenv("PATH", "/nonexistent", 1);
  try {
    Notify();
    FAIL() << "no error";
  } catch (const ERegistryException& error) {
    EXPECT_NE(std::string(error.what()).find("update-mime-database could not be started"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace

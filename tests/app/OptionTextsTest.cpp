// The texts that list the command line's options by hand, against the table that the command
// line parses: a new option that a text leaves out fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/CommandOptions.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The text from the line `from` up to the next `to`; nothing when there is no such line.
std::string Section(const std::string& text, const std::string& from, const std::string& to) {
  const size_t start = text.find(from);
  if (start == std::string::npos) return "";
  return text.substr(start, text.find(to, start + from.size()) - start);
}

// A language file's message, as it stands in the file.
std::string Message(const std::string& file, const std::string& key) {
  return Section(ReadText(std::string(PWB_SOURCE_DIR) + "/dist/" + file), "\n" + key + "=", "\n");
}

// The manual page's section, its "\-" read as "-".
std::string ManualSection(const std::string& from, const std::string& to) {
  const std::string page = ReadText(PWB_MAN_PAGE);
  return std::regex_replace(Section(page, from, to), std::regex(R"(\\-)"), "-");
}

// Whether the text has the spelling as a word of its own: "--jobs" in "--jobs N" and "--jobs=N",
// "-j" in "-j N", but not "-j" in "-jN" nor "--list" in "--listed".
bool Names(const std::string& text, const std::string& spelling) {
  const std::regex word("(^|[^-\\w])" + spelling + "($|[^-\\w])");
  return std::regex_search(text, word);
}

struct Copy {
  const char* name;
  std::string text;
  bool letters;      // it names the short letters too
  bool onlyOptions;  // every long option that it names is one of the table
};

TEST(OptionTexts, EveryCopyOfTheOptionsNamesEachOptionAndNoOther) {
  const Copy copies[] = {
      {"cli_usage of English.lng", Message("English.lng", "cli_usage"), true, true},
      {"cli_usage of Japanese.lng", Message("Japanese.lng.utf8", "cli_usage"), true, true},
      {"the manual page's synopsis", ManualSection(".SH SYNOPSIS", ".SH "), false, true},
      {"the manual page's options", ManualSection(".SH OPTIONS", ".SH "), true, true},
      // Its recipes call other programs' options too.
      {"the README's command line",
       Section(ReadText(std::string(PWB_SOURCE_DIR) + "/README.md"),
               "\n## Building from the command line", "\n## "),
       true, false},
  };
  std::set<std::string> names;
  for (const OptionRow& row : kOptions) names.insert(row.name);
  for (const Copy& copy : copies) {
    SCOPED_TRACE(copy.name);
    ASSERT_FALSE(copy.text.empty());
    for (const OptionRow& row : kOptions) {
      EXPECT_TRUE(Names(copy.text, row.name)) << row.name;
      if (copy.letters && row.letter != 0) {
        EXPECT_TRUE(Names(copy.text, std::string("-") + row.letter)) << row.name;
      }
    }
    if (!copy.onlyOptions) continue;
    const std::regex longOption(R"((?:^|[^-\w])(--[a-z][-a-z]*))");
    for (std::sregex_iterator it(copy.text.begin(), copy.text.end(), longOption), end; it != end;
         ++it)
      EXPECT_TRUE(names.count((*it)[1]) != 0) << (*it)[1] << " is no option";
  }
}

}  // namespace

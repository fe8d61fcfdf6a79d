// Every case of a parameterised test shows in the test's output by its name, not as the bytes of
// its object ("GetParam() = 120-byte object <98-CD ...>"), which say nothing of the failed case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each type that a TestWithParam takes, with the file that takes it, and each type that a PrintTo
// prints, in the test sources.
TEST(TestNames, EveryCaseTypeHasAPrintTo) {
  static const std::regex parameter(R"(TestWithParam<\s*([A-Za-z_][\w:]*)\s*>)");
  static const std::regex printer(R"(PrintTo\(\s*(?:const\s+)?([A-Za-z_][\w:]*)\s*&?\s*\w*\s*,)");
  // gtest prints these itself, as what they hold.
  const std::set<std::string> printable = {"int", "bool", "std::string", "std::string_view"};
  std::map<std::string, std::string> parameters;
  std::set<std::string> printed;
  const fs::path tests = fs::path(PWB_SOURCE_DIR) / "tests";
  for (const auto& entry : fs::recursive_directory_iterator(tests)) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream text(entry.path());
    for (std::string line; std::getline(text, line);) {
      std::smatch m;
      if (std::regex_search(line, m, parameter))
        parameters.emplace(m[1], fs::relative(entry.path(), tests).generic_string());
      if (std::regex_search(line, m, printer)) printed.insert(m[1]);
    }
  }
  ASSERT_FALSE(parameters.empty()) << "no parameterised tests found under " << tests;
  for (const auto& [type, file] : parameters)
    EXPECT_TRUE(printable.count(type) != 0 || printed.count(type) != 0)
        << file << ": " << type << " has no PrintTo(const " << type
        << "&, std::ostream*) that prints its name";
}

}  // namespace

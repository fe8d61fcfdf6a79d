/*
 * Gives a test its own folder, with helpers that write and read whole files in it as unchanged
 * bytes.
 */
#include "TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

TempDir::TempDir() {
  // mkdtemp replaces the six X in place, so the pattern must be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "pwb-test-XXXXXX").string();
  path_ = std::string(mkdtemp(pattern.data())) + "/";
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken rights from the folder, and without them its entries could not be
  // removed. The error code keeps the destructor from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& relative, const std::string& bytes) const {
  std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << bytes;
  return full.string();
}

std::string TempDir::Read(const std::string& relative) const { return ReadBytes(path_ + relative); }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

#pragma once

#include <string>

// A fresh folder below the system's temporary folder, removed with everything in it. Path()
// ends in "/".
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Writes bytes to a file below the folder, creating its folders; returns the full path.
  std::string Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string path_;
};

// The bytes of a file, or empty when it cannot be read.
std::string ReadBytes(const std::string& path);

#pragma once

#include <string>
#include <string_view>

// Whole files as bytes. Every failure raises EInOutError with the path and the system's reason.
namespace platform {

// False when no file is at the path (or only a folder). When reading fails part way, the bytes
// read so far are left in `bytes` before the error is raised.
bool ReadWholeFile(std::string_view path, std::string& bytes);

// Writes a temporary file beside the target and renames it over the target, so that a failed
// save leaves the previous file whole. An existing file keeps its permissions.
void WriteWholeFile(std::string_view path, std::string_view bytes);

// The same in pieces: nothing replaces the target before Commit, and a writer that is destroyed
// uncommitted removes its temporary file.
class SafeFileWriter {
 public:
  explicit SafeFileWriter(std::string_view path);
  ~SafeFileWriter();
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  void Write(std::string_view bytes);
  void Commit();

 private:
  std::string path_;    // as given, for the errors
  std::string target_;  // native, a link followed
  std::string temp_;
  int fd_ = -1;
};

// Creates an empty file (truncating one that is there).
void CreateEmptyFile(std::string_view path);

}  // namespace platform

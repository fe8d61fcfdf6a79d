#pragma once

#include <ostream>
#include <string>

// Things that are no regular file, as they meet the program at a document's path.
enum class NotAFile { Fifo, Device, Socket, Folder };

inline constexpr NotAFile kNotAFileKinds[] = {NotAFile::Fifo, NotAFile::Device, NotAFile::Socket,
                                              NotAFile::Folder};

const char* NameOf(NotAFile kind);
// The kind by its name, in the test's output.
void PrintTo(NotAFile kind, std::ostream* out);

// Makes one at the path: a device as a link to /dev/zero, which never ends; a socket listens
// while the process lives, so that opening it could wait for it.
void MakeNotAFile(NotAFile kind, const std::string& path);

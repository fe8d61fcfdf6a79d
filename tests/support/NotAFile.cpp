/*
 * Makes the things that are no regular file, one system call per kind, and names them for
 * messages. Each case of MakeNotAFile only sets a flag, so that every failure ends in the one
 * throw.
 */
#include "NotAFile.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

const char* NameOf(NotAFile kind) {
  switch (kind) {
    case NotAFile::Fifo:
      return "Fifo";
    case NotAFile::Device:
      return "Device";
    case NotAFile::Socket:
      return "Socket";
    case NotAFile::Folder:
      return "Folder";
  }
  return "?";
}

void PrintTo(NotAFile kind, std::ostream* out) { *out << NameOf(kind); }

void MakeNotAFile(NotAFile kind, const std::string& path) {
  bool made = false;
  switch (kind) {
    case NotAFile::Fifo:
      made = mkfifo(path.c_str(), 0666) == 0;
      break;
    case NotAFile::Device:
      made = symlink("/dev/zero", path.c_str()) == 0;
      break;
    case NotAFile::Socket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The break leaves the switch with nothing made, so a path too long for the address throws;
      // with a sun_path of 108 bytes, 107 characters still fit beside the closing zero.
      if (path.size() >= sizeof address.sun_path) break;
      std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(fd, 1) == 0;
      break;
    }
    case NotAFile::Folder:
      // An existing folder gives false here and so also throws.
      made = std::filesystem::create_directory(path);
      break;
  }
  if (!made)
    throw std::runtime_error(std::string("could not make a ") + NameOf(kind) + " at " + path);
}

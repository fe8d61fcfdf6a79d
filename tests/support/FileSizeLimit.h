#pragma once

#include <sys/resource.h>

// Makes every write beyond the limit fail with EFBIG, also for root, while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes = 8);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit saved_;
  void (*oldHandler_)(int);
};

#include "FileSizeLimit.h"

#include <signal.h>

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &saved_);
  struct rlimit small = saved_;
  small.rlim_cur = bytes;
  // The failed write reports EFBIG instead of ending the program.
  oldHandler_ = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &saved_);
  signal(SIGXFSZ, oldHandler_);
}

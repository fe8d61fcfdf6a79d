/*
 * Carries signals from the handler to the event loop: OnStopSignal writes the signal's number as
 * one byte to a pipe, and a notifier on the other end reads it and calls caught_. Handler,
 * constructor and destructor share the variables below, so one object at a time can own them.
 */
#include "platform/StopSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <iterator>
#include <stdexcept>

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalled = 128;

volatile sig_atomic_t caughtSignal = 0;
int signalPipe[2] = {-1, -1};
struct sigaction previousActions[std::size(kStopSignals)];
bool watching = false;

void OnStopSignal(int signal) {
  // Later signals still go through the pipe but do not replace the first.
  if (caughtSignal == 0) caughtSignal = signal;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> caught) : caught_(std::move(caught)) {
  if (watching) throw std::logic_error("Stop signals are watched already");
  caughtSignal = 0;
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  watching = true;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    // One activation may stand for several signals; the non-blocking read fails once the pipe is
    // empty, which ends the loop.
    char byte;
    while (::read(signalPipe[0], &byte, 1) > 0) caught_(static_cast<unsigned char>(byte));
  });
  // Installed last, so the handler finds the pipe ready.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kStopSignals); ++i)
    ::sigaction(kStopSignals[i], &action, &previousActions[i]);
}

StopSignals::~StopSignals() {
  if (!watching) return;
  // The handler is gone before the pipe it writes to.
  for (size_t i = 0; i < std::size(kStopSignals); ++i)
    ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
  notifier_.reset();
  for (int& end : signalPipe) {
    ::close(end);
    end = -1;
  }
  watching = false;
}

int StopSignals::Caught() { return caughtSignal; }

int StopSignals::ExitStatus(int otherwise) {
  // SIGINT, number 2, gives 130.
  return caughtSignal != 0 ? kSignalled + caughtSignal : otherwise;
}

}  // namespace platform

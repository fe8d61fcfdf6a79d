#include "external/RunLog.h"

#include <algorithm>
#include <utility>

namespace {

// The memory that the text takes beside its string: its buffer, unless it fits in the string.
std::size_t BufferBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() : 0;
}

}  // namespace

RunLog::Room::Room(Room&& other) noexcept
    : log_(std::exchange(other.log_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

RunLog::Room& RunLog::Room::operator=(Room&& other) noexcept {
  if (this != &other) {
    GiveBack();
    log_ = std::exchange(other.log_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

RunLog::Room::~Room() { GiveBack(); }

void RunLog::Room::GiveBack() {
  if (log_ != nullptr) log_->roomBytes_ -= bytes_;
  log_ = nullptr;
  bytes_ = 0;
}

bool RunLog::MakeSpace(std::size_t bytes) {
  bool letGo = false;
  while (keptBytes_ + roomBytes_ + bytes > budget_ && holding_ > 0) {
    std::string& oldest = runs_[--holding_].output;
    keptBytes_ -= BufferBytes(oldest);
    letGo = letGo || !oldest.empty();
    // Assigning an empty string would keep the buffer.
    std::string().swap(oldest);
  }
  return letGo;
}

RunLog::Room RunLog::MakeRoom() {
  const std::size_t bytes = std::min(kKeptBytesPerRun, Unspoken());
  const bool letGo = MakeSpace(bytes);
  roomBytes_ += bytes;
  if (letGo && changed) changed();
  return Room(this, bytes);
}

void RunLog::Add(EngineRun run, Room room) {
  std::string& output = run.output;
  const std::size_t others = roomBytes_ - room.bytes_;
  const std::size_t limit = budget_ > others ? budget_ - others : 0;
  const std::size_t kept = std::min(output.size(), limit);
  // A buffer larger than what is kept of it goes for a copy of that size. The room still stands
  // for the buffer, so the copy gets space of its own first; without that space a buffer that
  // fits stays as it is.
  if (BufferBytes(output) > kept) {
    MakeSpace(kept);
    if (BufferBytes(output) > limit || keptBytes_ + roomBytes_ + kept <= budget_)
      std::string(output, 0, kept).swap(output);
  }
  room.GiveBack();
  MakeSpace(BufferBytes(output));
  keptBytes_ += BufferBytes(output);
  runs_.push_front(std::move(run));
  ++holding_;
  if (changed) changed();
}

void RunLog::SetBudget(std::size_t bytes) {
  budget_ = bytes;
  if (MakeSpace(0) && changed) changed();
}

RunLog& EngineRunLog() {
  static RunLog log;
  return log;
}

#include "external/RunLog.h"

void RunLog::Add(EngineRun run) {
  keptBytes_ += run.output.size();
  runs_.push_front(std::move(run));
  for (auto oldest = runs_.rbegin(); keptBytes_ > kKeptBytes && oldest != runs_.rend(); ++oldest) {
    keptBytes_ -= oldest->output.size();
    oldest->output = std::string();
  }
  if (changed) changed();
}

RunLog& EngineRunLog() {
  static RunLog log;
  return log;
}

/*
 * Holds a single unowned host pointer for the whole process; DocumentHost raises an error while it
 * is null, which HasDocumentHost can test beforehand.
 */
#include "documents/UDocumentHost.h"

#include "platform/Errors.h"

namespace {
TDocumentHost* installedHost = nullptr;
}  // namespace

TDocumentHost::~TDocumentHost() = default;

TDocumentHost& DocumentHost() {
  if (installedHost == nullptr) throw platform::EError("No library is open");
  return *installedHost;
}

void SetDocumentHost(TDocumentHost* host) { installedHost = host; }

bool HasDocumentHost() { return installedHost != nullptr; }

/*
 * Keeps the one host pointer that Host() hands out by reference; destroying a host does not clear
 * it, so uninstall it with nullptr first.
 */
#include "documents/DocumentHost.h"

#include "documents/ULibraryReader.h"
#include "platform/Errors.h"

namespace {
DocumentHost* installedHost = nullptr;
}  // namespace

DocumentHost::~DocumentHost() = default;

ParentLibrary& DocumentHost::Parent() { return OpenLibrary(); }

DocumentHost& Host() {
  if (installedHost == nullptr) throw platform::EError("No library is open");
  return *installedHost;
}

void SetDocumentHost(DocumentHost* host) { installedHost = host; }

bool HasDocumentHost() { return installedHost != nullptr; }

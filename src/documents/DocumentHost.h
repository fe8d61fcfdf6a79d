#pragma once

#include <memory>

class ParentLibrary;
class TLibraryReader;
class TLocationReader;
class TMagazineReader;

// The narrow interface through which the documents and the dialogs reach "the open library, the
// selected location and the current magazine" (the main window's Library, CurrentLocation and
// CurrentMagazine). The main window implements it; tests give a plain one.
class DocumentHost {
 public:
  virtual ~DocumentHost();

  // The main window's Library.
  virtual TLibraryReader& OpenLibrary() = 0;
  // The open library as the locations and the magazines reach it: OpenLibrary, unless a host
  // gives them a plain one.
  virtual ParentLibrary& Parent();
  // The main window's CurrentLocation; nullptr while no location is selected.
  virtual TLocationReader* SelectedLocation() = 0;
  // The main window's CurrentMagazine; nullptr while no magazine is current.
  virtual std::shared_ptr<TMagazineReader> SelectedMagazine() = 0;
  // The open library was read again from its file (the user kept another program's change
  // instead of saving over it): its lists and everything shown of it are to be filled afresh.
  virtual void LibraryReloaded() = 0;
};

// The installed host. Raises platform::EError when none is installed: documents that reach the
// open library need one.
DocumentHost& Host();
// The host is not owned; nullptr uninstalls it.
void SetDocumentHost(DocumentHost* host);
// Whether a host is installed.
bool HasDocumentHost();

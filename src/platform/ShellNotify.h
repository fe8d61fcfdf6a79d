#pragma once

#include <string>

// The shell's notice that file associations changed: the registry's file classes become the
// desktop's own files under the user's data folder, and the desktop's databases are refreshed.
namespace platform {

// Whose files the notice writes. Texts are in the code page.
struct DesktopIdentity {
  // Begins the names of every file written, so that those no longer wanted are found.
  std::string prefix;
  // A desktop entry that starts this program shows the icon.
  std::string program;
  std::string icon;
};

// For every extension key (".plb") whose default value names a class key that is there: a
// shared-mime-info package <data>/mime/packages/<prefix>-<class>.xml with the class's description
// and a glob per extension, MIME type application/x-<class>, a kind of text/plain when an
// extension's PerceivedType is "text"; for a class with commands under
// shell\<verb>\command, a desktop entry <data>/applications/<prefix>-<class>.desktop that runs
// (TryExec: when its program is there) the default verb (the value of shell, else "open") and
// offers the others as actions, and is the type's default in the user's mimeapps.list. A command
// whose program is empty is left out. Files of the prefix that the store no longer asks for are
// removed, and so are their defaults; then update-mime-database and update-desktop-database refresh
// the folders.
//
// Goes on past a file that cannot be written or a tool that fails, and raises ERegistryException
// with every failure at the end. A stop (RequestStop) while a tool runs ends the notice: that tool
// is stopped and no later one starts; false then.
bool NotifyAssociationsChanged(const std::string& storePath, const DesktopIdentity& identity);

}  // namespace platform

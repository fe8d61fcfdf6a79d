#pragma once

#include <string>

#include "documents/SettingKeys.h"
#include "documents/SettingLevel.h"
#include "documents/UTreeIniFile.h"
#include "external/UExecuter.h"
#include "platform/Strings.h"

// One magazine document, a .pmg file, with the magazine level of the inheritance and
// its effective paths. Shared by the entries of the library's magazine list and the
// main window's CurrentMagazine (std::shared_ptr); it keeps no reference to its library.
class TMagazineReader : public platform::TObject {
 public:
  TMagazineReader();
  ~TMagazineReader() override;
  TMagazineReader(const TMagazineReader&) = delete;
  TMagazineReader& operator=(const TMagazineReader&) = delete;

  // Folder of the document file, ending with its delimiter, and the file name; empty before
  // loading.
  std::string Dir;
  std::string FileName;
  TTreeIniFile Tree;
  // Scratch slots of the effective-path operations.
  std::string ResolvedFolder;
  std::string ResolvedFile;
  TSettingLevel ResolvedFolderLevel = slNone;
  TSettingLevel ResolvedFileLevel = slNone;

  // Dir and FileName from the path, then the tree is loaded (not cleared: meant for a new
  // document). A missing file is an empty document. A file that cannot be read raises the error
  // and leaves the document empty and unreadable.
  void LoadFromFile(const std::string& path);
  // The same with the file's bytes and stamp as platform::ReadFilesAhead read them.
  void LoadFromRead(const std::string& path, platform::AheadRead&& read);
  // Tree.SaveToFile(Dir + FileName) through SaveChecked: when another program has changed the
  // file and the user keeps it, the document is read again from it and its list entry renamed.
  // Nothing happens while both are empty; an unreadable document raises CheckReadable's error.
  void Save();

  // Whether the file could be read, and else why not (the error's text, naming the file).
  bool Readable() const { return readError_.empty(); }
  // A document whose file was not there when it was read is an empty one, which may yet be
  // saved; no engine builds it, which would run it on the library's settings alone.
  bool MissingWhenRead() const { return Readable() && !stamp_.exists && !FileName.empty(); }
  // For the command line, which never saves it: such a document becomes unreadable, saying so.
  // True when it did.
  bool UnreadableIfMissing();
  const std::string& ReadError() const { return readError_; }
  // The file's identity (platform::FileIdentity) when it was read; empty after a save.
  const std::string& IdentityWhenRead() const { return stamp_.identity; }
  // Raises platform::EError saying that the file could not be read, for a command that needs the
  // document.
  void CheckReadable() const;

  std::string GetName();
  // GetName, or FileName when the name is empty; an unreadable document: its file name marked as
  // unreadable.
  std::string GetDisplayName();
  // Writes "Name"; every entry of this document in the open library's magazine list shows the new
  // display name.
  void SetName(const std::string& value);
  std::string GetArticle();
  void SetArticle(const std::string& value);
  std::string GetDestination();
  void SetDestination(const std::string& value);
  std::string GetDictionary();
  void SetDictionary(const std::string& value);
  std::string GetCover();
  void SetCover(const std::string& value);
  std::string GetPage();
  void SetPage(const std::string& value);
  std::string GetArticleDir();
  void SetArticleDir(const std::string& value);
  std::string GetDestinationDir();
  void SetDestinationDir(const std::string& value);
  std::string GetLayoutCSS();
  void SetLayoutCSS(const std::string& value);
  std::string GetDesignCSS();
  void SetDesignCSS(const std::string& value);

  // The magazine level of the inheritance, for one setting: fill the parts that are still empty
  // from this document's keys, then hand the four slots on to the selected location (or, while
  // none is selected, straight to the open library). The operations named after a setting do the
  // same for theirs.
  void Resolve(InheritedSetting setting, std::string& folder, std::string& file,
               TSettingLevel& folderLevel, TSettingLevel& fileLevel);
  void ResolveDictionary(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                         TSettingLevel& fileLevel);
  void ResolveCover(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                    TSettingLevel& fileLevel);
  void ResolvePage(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                   TSettingLevel& fileLevel);
  void ResolveArticle(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                      TSettingLevel& fileLevel);
  void ResolveDestination(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                          TSettingLevel& fileLevel);
  void ResolveLayoutCSS(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                        TSettingLevel& fileLevel);
  void ResolveDesignCSS(std::string& folder, std::string& file, TSettingLevel& folderLevel,
                        TSettingLevel& fileLevel);

  // Empty resolved slots, both levels slNone.
  void ResolveReset();
  // Effective paths relative to the library's folder: reset, resolve into the Resolved* slots,
  // and join folder and file by plain concatenation.
  std::string Path(InheritedSetting setting);
  std::string DictionaryPath();
  std::string CoverPath();
  std::string PagePath();
  std::string ArticlePath();
  std::string DestinationPath();
  std::string LayoutCSSPath();
  std::string DesignCSSPath();

  // The engine run of this magazine under the selected location, in the open library's folder;
  // `everyMagazine` when it is part of a run of every magazine.
  EngineJob Job(bool everyMagazine = false);
  // Runs the engine for this magazine through Executer, which holds the page's lock too when
  // there is one. An unreadable document is not run: the user is told, and it failed.
  EngineResult Build(bool everyMagazine = false, const platform::FileLock* pageLock = nullptr);
  // Whether Build built it.
  bool Execute();

 private:
  // Dir and FileName from the path, then `read` fills the tree; a failure leaves it empty and
  // unreadable, and is raised.
  template <typename Read>
  void Load(const std::string& path, Read&& read);
  std::string UnreadableText() const;

  std::string readError_;
  // The document file as it was read or last saved.
  platform::FileStamp stamp_;
};

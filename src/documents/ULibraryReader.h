#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "documents/ParentLibrary.h"
#include "documents/SettingKeys.h"
#include "documents/SettingLevel.h"
#include "documents/ULocationReader.h"
#include "documents/UTreeIniFile.h"
#include "external/BuildPass.h"
#include "platform/Strings.h"

class TMagazineReader;

// The library document, a .plb file: its keys, its locations, the list of
// its magazine documents, and the library level of the inheritance.
class TLibraryReader : public ParentLibrary {
 public:
  TLibraryReader();
  ~TLibraryReader() override;
  TLibraryReader(const TLibraryReader&) = delete;
  TLibraryReader& operator=(const TLibraryReader&) = delete;

  // Folder of the library file, ending with its delimiter: the base of every relative path.
  std::string Dir;
  // Name of the library file without folder.
  std::string FileName;
  TTreeIniFile Tree;
  // The one object that stands for the selected location.
  TLocationReader LocationReader;
  // The main window's lists, not owned; nullptr until FillLocations / LoadMagazines.
  platform::TStrings* LocationList = nullptr;
  platform::TStrings* MagazineList = nullptr;

  // Dir and FileName from the path (split at the last "\", "/" or ":" that is no second byte of
  // a double-byte character), then the tree is cleared and loaded. The lists and LocationReader
  // are not touched. When reading fails part way, the lines read stay but FileName is emptied,
  // so that no save can overwrite the file with them.
  void LoadFromFile(const std::string& path);
  // Tree.SaveToFile(Dir + FileName) through SaveChecked: when another program has changed the
  // file and the user keeps it, the library is read again from it and the host shows it afresh.
  // Before any library was loaded there is no file to write, and nothing happens; after a load
  // that failed part way, raises platform::EError.
  void Save() override;

  // ParentLibrary: Dir, and the Tree's FindValue and WriteValue.
  std::string Folder() const override { return Dir; }
  std::string FindValue(const std::string& key) const override { return Tree.FindValue(key); }
  void WriteValue(const std::string& key, const std::string& value) override {
    Tree.WriteValue(key, value);
  }

  std::string GetName();
  void SetName(const std::string& value);
  std::string GetDescription();
  void SetDescription(const std::string& value);
  std::string GetDirMagazine();
  void SetDirMagazine(const std::string& value);
  std::string GetDirSkelton();
  void SetDirSkelton(const std::string& value);
  std::string GetDefaultDictionary();
  void SetDefaultDictionary(const std::string& value);
  std::string GetDefaultCover();
  void SetDefaultCover(const std::string& value);
  std::string GetDefaultPage();
  void SetDefaultPage(const std::string& value);
  std::string GetDefaultArticleDir();
  void SetDefaultArticleDir(const std::string& value);
  std::string GetDefaultDestinationDir();
  void SetDefaultDestinationDir(const std::string& value);
  std::string GetDefaultLayoutCSS();
  void SetDefaultLayoutCSS(const std::string& value);
  std::string GetDefaultDesignCSS();
  void SetDefaultDesignCSS(const std::string& value);

  // Attaches and fills the location list: "Default" first, then every value of "Location".
  void FillLocations(platform::TStrings& list);
  // Appends the name to the locations of the tree and to the location list; nothing is saved.
  void AddLocation(const std::string& name);
  // Points LocationReader at the name (any text) and returns it.
  TLocationReader& GetLocation(const std::string& name);
  // The first "Location" value equal to the old name ignoring case, and the first such entry of
  // the location list, get the new name. A missing old name raises platform::EListError before
  // anything changes. Nothing is saved.
  void RenameLocation(const std::string& newName, const std::string& oldName) override;
  // Removes every "Location" value equal to the name ignoring case, with the settings below it,
  // fills the location list afresh and saves the library; a save that fails puts everything
  // back and raises its error. The built-in location, which has no entry, raises
  // platform::EError, and a name that is no location raises platform::EListError; nothing
  // changes then.
  void DeleteLocation(const std::string& name);

  // The magazine list. Entry i of MagazineList and value i of "File.Magazine" stand
  // for the same magazine, also when its file cannot be read; every change of the list saves the
  // library at once. The operations
  // that take an index raise platform::EListError for an index outside the list (and before
  // LoadMagazines, when there is no list), and change and save nothing then.
  // A magazine file that cannot be read is listed all the same, marked (TMagazineReader::Readable),
  // and every such file is reported in one message once the list is filled.
  void LoadMagazines(platform::TStrings& list);
  // The magazine files as the library names them, in list order: paths relative to the magazine
  // folder. Nothing is read.
  std::vector<std::string> MagazineFiles();
  std::shared_ptr<TMagazineReader> GetMagazine(int index) const;
  // The first entry whose text equals the old name ignoring case gets the new text; none (or no
  // list): nothing changes.
  void RenameMagazine(const std::string& newName, const std::string& oldName);
  // Every entry that holds the document gets the new text; an entry of another document that
  // shows the same name keeps it. No list: nothing changes.
  void RenameEntriesOf(const TMagazineReader& magazine, const std::string& newName) override;
  // The listed document whose Dir + FileName equals the path byte for byte (the last such
  // entry), or nullptr.
  std::shared_ptr<TMagazineReader> ListedMagazine(const std::string& path) const;
  // The listed document of the path, or a new document loaded from the path and in no list yet.
  std::shared_ptr<TMagazineReader> FindMagazine(const std::string& path) const;
  void InsertMagazine(int index, std::shared_ptr<TMagazineReader> magazine);
  void MoveMagazine(int from, int to);
  void DeleteMagazine(int index);

  // The library level of the inheritance, for one setting: fill the parts that are still empty
  // from the library's keys; the library ends the chain. The operations named after a setting do
  // the same for theirs.
  void Resolve(InheritedSetting setting, std::string& folder, std::string& file,
               TSettingLevel& folderLevel, TSettingLevel& fileLevel) override;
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

  // What a build of every entry of the magazine list runs (BuildMagazines), in list order: the
  // documents listed now, so that nothing that happens to the list while the engine runs changes
  // what is run, and no document goes while it runs. An entry without a document (which
  // LoadMagazines never makes) counts as a failed run.
  BuildList ToBuild();
  // What a build of the one magazine runs (BuildMagazine).
  BuildList ToBuild(const std::shared_ptr<TMagazineReader>& magazine);
  // True while ToBuild resolves every magazine's settings ahead of the runs.
  bool ResolvingEveryMagazine() const override { return resolvedOnce_ != nullptr; }

 private:
  // The magazine as a build runs and records it, under the selected location.
  BuildItem ItemOf(const std::shared_ptr<TMagazineReader>& magazine) const;
  // The native paths of every magazine file that the library lists.
  std::vector<std::string> ListedFiles();
  // While it lives, Resolve reads each of the library's keys once: a pass that resolves every
  // magazine's settings before any engine runs writes none of them.
  class ResolvedOnce {
   public:
    explicit ResolvedOnce(const TLibraryReader& library);
    ~ResolvedOnce();
    ResolvedOnce(const ResolvedOnce&) = delete;
    ResolvedOnce& operator=(const ResolvedOnce&) = delete;

   private:
    const TLibraryReader& library_;
    std::map<const char*, std::string> values_;  // by the key of the setting table
  };

  platform::TStrings& CheckedMagazineList(long long index) const;
  // How the library file names the magazine: its path relative to the magazine folder.
  std::string StoredMagazineName(const TMagazineReader& magazine);
  // Saves; when that fails, runs `undo` and raises the failure.
  void SaveOrUndo(const std::function<void()>& undo);

  // The path of a library that could be read only in part, else empty.
  std::string partlyRead_;
  // The library file as it was read or last saved.
  platform::FileStamp stamp_;
  // The values of a ResolvedOnce while it lives.
  mutable std::map<const char*, std::string>* resolvedOnce_ = nullptr;
};

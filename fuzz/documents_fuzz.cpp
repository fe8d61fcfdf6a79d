// Fuzz target of the document core: any bytes as a tree settings file, then as a library and a
// magazine document that are resolved, renamed and written, all in memory. Its seeds are
// documents.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTarget.h"
#include "TestHost.h"
#include "documents/ULibraryReader.h"
#include "documents/ULocationReader.h"
#include "documents/UMagazineReader.h"
#include "documents/UTreeIniFile.h"
#include "platform/Errors.h"
#include "platform/Strings.h"

namespace {

// Texts larger than this are measured but not built (a tree thousands of levels deep writes its
// path on every line).
constexpr std::size_t kMaxText = 32u << 20;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

bool HasEmptyName(const TreeNodeList& root) {
  std::vector<const TreeNodeList*> work{&root};
  while (!work.empty()) {
    const TreeNodeList* list = work.back();
    work.pop_back();
    for (int i = 0; i < list->Count(); ++i) {
      if ((*list)[i].Name().empty()) return true;
      work.push_back(&(*list)[i].Children());
    }
  }
  return false;
}

// Pieces of the input used as key paths and values.
std::vector<std::string_view> Pieces(std::string_view bytes) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start < bytes.size() && pieces.size() < 64) {
    std::size_t end = bytes.find_first_of("\n|", start);
    if (end == std::string_view::npos) end = bytes.size();
    pieces.push_back(bytes.substr(start, std::min<std::size_t>(end - start, 4096)));
    start = end + 1;
  }
  return pieces;
}

// Loads the bytes as a file's; a line beyond a limit ends the loading as it ends a file's, with the
// lines before it kept. False then.
bool Load(TTreeIniFile& tree, std::string_view bytes) {
  try {
    tree.LoadFromBytes(bytes);
    return true;
  } catch (const ELineLimitError&) {
    return false;
  }
}

void FuzzTree(std::string_view bytes) {
  TTreeIniFile tree;
  Load(tree, bytes);
  std::size_t length = tree.TextLength();
  if (length <= kMaxText) {
    std::string text = tree.SaveToText();
    Check(text.size() == length, "TextLength is the saved size");
    Check(text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0),
          "every line ends with CR LF");
    // A written file reads back as the same tree, within the limits of the format: what is
    // written once is written again byte for byte when no name is empty (and no name's dots
    // make a key too deep to read).
    TTreeIniFile again;
    if (Load(again, text) && !HasEmptyName(tree.Root))
      Check(again.SaveToText() == text, "saved text is stable");
  }
  // Operations with paths and values taken from the input. One that would make a name with a
  // CR (the pieces hold no LF) is refused and leaves the tree as it was.
  std::vector<std::string_view> pieces = Pieces(bytes);
  for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
    std::string_view path = pieces[i];
    std::string_view value = pieces[i + 1];
    const std::size_t before = tree.TextLength() <= kMaxText ? tree.TextLength() : 0;
    try {
      switch (static_cast<unsigned char>(path.empty() ? 0 : path[0]) % 5) {
        case 0:
          tree.ReadValue(path);
          break;
        case 1:
          tree.WriteValue(path, value);
          break;
        case 2:
          tree.AddValue(path, value);
          break;
        case 3:
          try {
            tree.InsertValue(static_cast<int>(value.size() % 4) - 1, path, value);
          } catch (const platform::EListError&) {
          }
          break;
        default:
          tree.AddLine(path);
          break;
      }
    } catch (const ELineBreakError&) {
      Check(before == 0 || tree.TextLength() == before, "a refused name changes nothing");
    }
  }
  if (tree.TextLength() <= kMaxText) tree.SaveToText();
}

void FuzzDocuments(std::string_view bytes) {
  TestHost host;
  Load(host.Library.Tree, bytes);
  host.Library.FillLocations(host.locations);
  auto magazine = std::make_shared<TMagazineReader>();
  Load(magazine->Tree, bytes);
  magazine->FileName = "fuzz.pmg";
  host.magazines.InsertObject(0, magazine->GetDisplayName(), magazine);
  host.Library.MagazineList = &host.magazines;
  for (int i = 0; i < host.locations.Count() && i < 8; ++i) {
    host.CurrentLocation = &host.Library.GetLocation(host.locations.Get(i));
    magazine->DictionaryPath();
    magazine->CoverPath();
    magazine->PagePath();
    magazine->ArticlePath();
    magazine->DestinationPath();
    magazine->LayoutCSSPath();
    magazine->DesignCSSPath();
    std::string folder, file;
    TSettingLevel folderLevel = slNone, fileLevel = slNone;
    host.CurrentLocation->ResolveDesignCSS(folder, file, folderLevel, fileLevel);
    Check(folderLevel <= slNone && fileLevel <= slNone, "levels stay in range");
    try {
      host.CurrentLocation->Rename(host.locations.Get(i) + "x");
    } catch (const platform::EListError&) {
      // "Default" and names not among the values are no host.locations of the library.
    } catch (const ELineBreakError&) {
      // A name read with a CR is kept, but no name with one is made.
    }
  }
  try {
    magazine->SetName(magazine->GetName() + "y");
  } catch (const ELineBreakError&) {
  }
  Check(host.Library.FindMagazine("fuzz.pmg") == magazine, "the listed document is found");
  if (host.Library.Tree.TextLength() <= kMaxText) host.Library.Tree.SaveToText();
  if (magazine->Tree.TextLength() <= kMaxText) magazine->Tree.SaveToText();
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  return {
      "Name=Lib A\r\nFile.Magazine=a.pmg\r\nLocation=Tokyo\r\nLocation.Tokyo.Dir.Article=art\\\r\n"
      "File.Magazine=b.pmg\r\nName=Old\r\nno equals sign here\r\n\r\nDescription=x=y\r\n"
      "Dir.Skelton=\r\n",
      "Name=Sample library\r\nDescription=Two magazines\r\nDir.Magazine=magazine\\\r\n"
      "Default.File.Dictionary=dic\\dictionary.txt\r\nDefault.File.Cover=template\\cover.html\r\n"
      "Default.Dir.Destination=public\\\r\nDefault.File.LayoutCSS=layout.css\r\n"
      "Location=Office\r\nLocation.Office.Dir.Destination=office\\\r\n"
      "Location.Office.File.DesignCSS=office.css\r\nLocation=Default\r\nLocation=default\r\n"
      "Location.default.File.Cover=c\r\nFile.Magazine=spring.pmg\r\n",
      "Name=Spring issue\r\nFile=Article\r\nFile.Article=spring.txt\r\nFile=Destination\r\n"
      "File.Destination=spring.html\r\nFile=Dictionary\r\nDir=Destination\r\n"
      "Dir.Destination=spring\\\r\n",
      "a..b=x\r\n=v\r\nv.w=x\r\n.=y\r\n==\r\nkey==x\r\na=1\rb=2\r\x1A"
      "after",
      "Location=\x82\x60\r\nLocation.\x82\x81.Dir=x\r\nName=\x95\x5C\r\n\x95\x5C.\x83\x5C="
      "\x94\x5C\r\n",
      // A key at the most segments a file's line may have: one dot more is refused.
      "Name=Deep\r\n" + std::string(TTreeIniFile::kMaxKeyDepth - 1, '.') + "k=v\r\nb=c\r\n",
  };
}

std::vector<std::string> FuzzTokens() {
  return {".",
          "=",
          "\r",
          "\n",
          "\r\n",
          "\x1A",
          std::string(1, '\0'),
          "..",
          "==",
          "Location.",
          "File.Magazine=",
          "Default.",
          "Dir.Destination",
          "\x82\x60",
          "\x95\x5C",
          "\x81",
          "Default",
          "default",
          "Name="};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FuzzTree(bytes);
  FuzzDocuments(bytes);
  return 0;
}

// Fuzz target of the settings layer: any bytes as the program's settings, language and version
// files in a program folder, read through the one reader as the program reads them: the code
// page and the language file that the settings name, settings, the captions of a window,
// messages with arguments of both kinds, and version entries.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzTarget.h"
#include "TempDir.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "settings/UIniFileReader.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

// The program folder, made once; every input writes its three files afresh.
const TempDir& Folder() {
  static const TempDir folder;
  return folder;
}

// The settings, language and version files: the input cut at its first two form feeds; without
// them each file is the whole input.
std::array<std::string_view, 3> Parts(std::string_view bytes) {
  const std::size_t first = bytes.find('\f');
  if (first == std::string_view::npos) return {bytes, bytes, bytes};
  const std::size_t second = bytes.find('\f', first + 1);
  const std::string_view rest = bytes.substr(first + 1);
  if (second == std::string_view::npos) return {bytes.substr(0, first), rest, rest};
  return {bytes.substr(0, first), bytes.substr(first + 1, second - first - 1),
          bytes.substr(second + 1)};
}

// The text before "=" of each line (at most 32): the names that the reader is asked for.
std::vector<std::string> Names(std::string_view text) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < text.size() && names.size() < 32) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    names.emplace_back(line.substr(0, std::min<std::size_t>(line.find('='), 256)));
    start = end + 1;
  }
  return names;
}

// A window of every kind of component, named by the input.
class FuzzForm : public TranslatableForm {
 public:
  explicit FuzzForm(const std::vector<std::string>& names) : names_(names) {
    for (const std::string& name : names) captions_.push_back(name);
  }
  std::string FormName() const override { return "FrmMain"; }
  std::string FormCaption() const override { return caption_; }
  void SetFormCaption(const std::string& caption) override { caption_ = caption; }
  int ComponentCount() const override { return static_cast<int>(names_.size()); }
  ComponentType ComponentKind(int index) const override {
    return static_cast<ComponentType>(index % 5);
  }
  std::string ComponentName(int index) const override { return names_[Index(index)]; }
  std::string ComponentCaption(int index) const override { return captions_[Index(index)]; }
  void SetComponentCaption(int index, const std::string& caption) override {
    captions_[Index(index)] = caption;
  }

 private:
  static std::size_t Index(int index) { return static_cast<std::size_t>(index); }

  std::vector<std::string> names_;
  std::vector<std::string> captions_;
  std::string caption_ = "FrmMain";
};

void Read(const std::array<std::string_view, 3>& parts) {
  // The reader knows only the files beside the program: settings that name any other file
  // (Lang=/dev/zero, Lang=..) are read as the program would read them.
  std::unique_ptr<TIniFileReader> reader;
  try {
    reader = std::make_unique<TIniFileReader>(Folder().Path() + "PelorinWebBuilder");
  } catch (const platform::EError&) {
    return;  // a start-up error: reported, and the program ends
  }
  std::vector<std::string> names = Names(parts[0]);
  for (const std::string& key : Names(parts[1])) names.push_back(key);
  for (const ProgramSettingRow& row : ProgramSettings()) reader->ReadSetting(row.setting);
  reader->Jobs();
  for (const std::string& name : names) {
    reader->ReadCaption(name, "default");
    reader->ReadVersionInfo(name);
    for (const std::vector<platform::FormatArg>& args :
         {std::vector<platform::FormatArg>{},
          std::vector<platform::FormatArg>{std::string("a%s\\n"), 7LL},
          std::vector<platform::FormatArg>{3LL, std::string(), std::string("%d")}}) {
      // Raises nothing: a text whose placeholders do not fit gives its key and arguments.
      reader->ReadMessage(name, args);
    }
  }
  FuzzForm form(names);
  reader->TranslateForm(form);
  Check(form.ComponentCount() == static_cast<int>(names.size()), "the window keeps its parts");
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  return {
      "[PelorinWebBuilder]\r\nLang=English.lng\r\nCodePage=CP932\r\nEditorPath=/usr/bin/vi\r\n"
      "PerlPath=perl\r\nEngine=engine\\sample_engine.pl\r\n\f[Caption]\r\nFrmMain=Builder\r\n"
      "main_lb_library=Library\r\n[Message]\r\nmain_mag_done=Magazine \"%s\" has been built.\r\n"
      "exec_error_noexecute=Error %d\\nagain\r\nver_copyright=Copyright (C) %s %s\r\n"
      "\fappliname=PelorinWebBuilder\r\nversion=4.0\r\nyears=2024\r\nauthor=a=b\r\n",
      "[pelorinwebbuilder]\r\n  lang = 'lang\\x.lng'  \r\ncodepage=UTF-8\r\n[Caption]\r\n"
      "\xE8\xA1\xA8=\xE8\xA1\xA8\r\n[Message]\r\nkey=100%%\\n%s %d\r\nbad=%\r\n",
      "[Message]\r\nmain_loc_new_notfound=\x83\x8D\x83\x50\x81\x5B\x83\x56\x83\x87\x83\x93"
      "\x81\x75%s\x81\x76\\n\x95\x5C\\n\r\n[Caption]\r\n[\x95\x5C]\r\nk=\"quoted\"\r\n",
      "[PelorinWebBuilder]\r\nLang=/dev/zero\r\n\f\f",
      "[PelorinWebBuilder]\r\nLang=\r\nCodePage=NOPE\r\n[PelorinWebBuilder]\r\nLang=x\r\n",
  };
}

std::vector<std::string> FuzzTokens() {
  return {"[",
          "]",
          "=",
          "\r\n",
          "\n",
          "\f",
          "%s",
          "%d",
          "%%",
          "%",
          "\\n",
          "\\",
          "\"",
          "'",
          " ",
          "\t",
          "Lang=",
          "CodePage=",
          "[Message]\r\n",
          "[Caption]\r\n",
          "[PelorinWebBuilder]\r\n",
          "UTF-8",
          "\x95\x5C",
          "\x81",
          std::string(1, '\0')};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::array<std::string_view, 3> parts = Parts(bytes);
  // "Lang" of the settings decides which file is the language file; the usual name is written.
  Folder().Write("PelorinWebBuilder.ini", std::string(parts[0]));
  Folder().Write("English.lng", std::string(parts[1]));
  Folder().Write("version.txt", std::string(parts[2]));
  Read(parts);
  platform::SetCodePage("");
  return 0;
}

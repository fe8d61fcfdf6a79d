// Fuzz target of the layout style sheet's value block: any bytes as a style sheet, shown by the
// layout editor, written from the skeleton and shown again. The values come back as they were
// shown, unless one of them holds a placeholder, which the writing fills in too.
#include <QApplication>
#include <QLineEdit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "TempDir.h"
#include "forms/layout/UFrmEditLayout.h"
#include "platform/Errors.h"
#include "settings/UIniFileReader.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

// The editor as the program has it: in the application, beside a program folder with the
// installed skeleton and a language file whose messages name their key.
struct Editor {
  Editor() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "layout_fuzz";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
    folder.Write("PelorinWebBuilder.ini", "[PelorinWebBuilder]\r\nLang=lang.lng\r\n");
    folder.Write("lang.lng",
                 "[Message]\r\nedlayout_new=new\r\nedlayout_error_codepage=codepage[%s][%s]\r\n");
    folder.Write("version.txt", "appliname=fuzz\r\n");
    folder.Write("layout_skelton.css", ReadBytes(PWB_SOURCE_DIR "/dist/layout_skelton.css"));
    reader = std::make_unique<TIniFileReader>(folder.Path() + "PelorinWebBuilder");
    IniReader = reader.get();
    window = std::make_unique<TFrmEditLayout>();
    window->SetBaseFolder(folder.Path().substr(0, folder.Path().size() - 1));
  }

  std::vector<QString> Values() const {
    std::vector<QString> values;
    for (const TEditPair& pair : window->Pairs) {
      Check(pair.PictureEdit->text() == pair.ColumnEdit->text(), "both edits show one value");
      values.push_back(pair.PictureEdit->text());
    }
    return values;
  }

  TempDir folder;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<TIniFileReader> reader;
  std::unique_ptr<TFrmEditLayout> window;
};

Editor& TheEditor() {
  static Editor editor;
  return editor;
}

}  // namespace

std::vector<std::string> FuzzSeeds() {
  return {
      ReadBytes(PWB_SOURCE_DIR "/examples/public/layout.css"),
      "**begin**\r\nUpside=10px\r\nLeftside=1em\r\nRightside=\r\nBottom=5%\r\nWidthLeft=180px\r\n"
      "WidthRight=auto\r\nBelowHeader=0\r\nAboveFooter=2px\r\nLeftMain=3px\r\nRightMain=4px\r\n"
      "**end**\r\n",
      "**begin**\nUpside=a=b\nUpside=twice\nunknown=x\n\x95\x5C=\x95\x5C\n**end**\nLeftside="
      "after\n",
      "no block at all\r\n**begin\r\n**end**\r\n",
  };
}

std::vector<std::string> FuzzTokens() {
  return {"**begin**",
          "**end**",
          "\r\n",
          "\n",
          "\r",
          "=",
          "Upside=",
          "Leftside=",
          "RightMain=",
          "<Upside>",
          "\x95\x5C",
          "\x81",
          std::string(1, '\0'),
          " "};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Editor& editor = TheEditor();
  const std::string shown =
      editor.folder.Write("shown.css", std::string(reinterpret_cast<const char*>(data), size));
  editor.window->LoadLayout(shown);
  const std::vector<QString> values = editor.Values();
  const std::string saved = editor.folder.Path() + "saved.css";
  try {
    editor.window->SaveLayout(saved);
  } catch (const platform::EError&) {
    return 0;  // a value that the code page cannot hold: refused with a message
  }
  editor.window->LoadLayout(saved);
  bool placeholder = false;
  for (const QString& value : values) placeholder = placeholder || value.contains('<');
  if (!placeholder)
    Check(editor.Values() == values, "a written style sheet shows its values again");
  return 0;
}

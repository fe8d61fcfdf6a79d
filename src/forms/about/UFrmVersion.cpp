#include "forms/about/UFrmVersion.h"

#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "forms/Colors.h"
#include "forms/about/ProgramLogo.h"
#include "forms/controls/Image.h"
#include "platform/CodePage.h"
#include "settings/UIniFileReader.h"

TFrmVersion* FrmVersion = nullptr;

namespace {

// Read-only, on the colour of buttons, so that it reads like a label and can still be copied.
QLineEdit* AddEdit(FormComponents& components, QWidget* window, const char* name, int top) {
  auto* edit = components.Add(new QLineEdit(window), name);
  edit->setGeometry(116, top, 329, 20);
  edit->setReadOnly(true);
  SetBackground(edit, QPalette::Base, edit->palette().color(QPalette::Button));
  return edit;
}

}  // namespace

TFrmVersion::TFrmVersion()
    : DialogForm("FrmVersion", QSize(462, 183), FormBorder::DialogWithClose) {
  LogoImage = components_.Add(new Image(this), "LogoImage");
  LogoImage->setGeometry(20, 8, 33, 29);
  // The logo is 32 x 28 pixels and is drawn unscaled, so the 33 x 29 control shows it whole.
  LogoImage->SetPicture(ProgramLogo());
  // Each label starts 4 pixels below the top of its edit, here 44 against 40, and the rows follow
  // every 28 pixels.
  ver_appliname = components_.AddLabel("ver_appliname", this, {16, 44});
  EdAppliName = AddEdit(components_, this, "EdAppliName", 40);
  ver_version = components_.AddLabel("ver_version", this, {16, 72});
  EdVersion = AddEdit(components_, this, "EdVersion", 68);
  ver_homepage = components_.AddLabel("ver_homepage", this, {16, 100});
  EdHomepage = AddEdit(components_, this, "EdHomepage", 96);
  ver_email = components_.AddLabel("ver_email", this, {16, 128});
  EdEmail = AddEdit(components_, this, "EdEmail", 124);
  ver_copyright = components_.AddLabel("ver_copyright", this, {128, 156});
  const std::pair<QLabel*, QLineEdit*> rows[] = {{ver_appliname, EdAppliName},
                                                 {ver_version, EdVersion},
                                                 {ver_homepage, EdHomepage},
                                                 {ver_email, EdEmail}};
  for (auto [label, edit] : rows) components_.AddRow(label, edit);
}

void TFrmVersion::Translate() { TranslateForm(); }

// IniReader must exist before this call, as all the texts come from it.
void TFrmVersion::FillVersionInfo() {
  const std::pair<QLineEdit*, const char*> entries[] = {{EdAppliName, "appliname"},
                                                        {EdVersion, "version"},
                                                        {EdHomepage, "homepage"},
                                                        {EdEmail, "email"}};
  for (const auto& [edit, name] : entries) {
    edit->setText(platform::ToShownUnicode(IniReader->ReadVersionInfo(name)));
    // setText leaves the cursor at the end, which would scroll a text wider than the edit to its
    // tail; position 0 shows its beginning.
    edit->setCursorPosition(0);
  }
  // The message takes the years first and the author second, so this order must match its text.
  ver_copyright->setText(platform::ToShownUnicode(
      IniReader->ReadMessage("ver_copyright", {IniReader->ReadVersionInfo("years"),
                                               IniReader->ReadVersionInfo("author")}),
      platform::kShownMessageBytes));
  // The label was sized before this text was known, so it is fitted again to keep the line from
  // being cut.
  ver_copyright->adjustSize();
}

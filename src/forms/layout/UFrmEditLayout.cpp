#include "forms/layout/UFrmEditLayout.h"

#include <errno.h>

#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "documents/CheckedSave.h"
#include "documents/LayoutSheet.h"
#include "forms/Colors.h"
#include "forms/EventHandler.h"
#include "platform/CodePage.h"
#include "platform/ErrorReport.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "platform/UiService.h"
#include "settings/UIniFileReader.h"

TFrmEditLayout* FrmEditLayout = nullptr;

namespace {

const QColor kShapeFill(244, 245, 218);

// A label that sits on a shape shows the shape's fill around its text.
void OnShapeFill(QLabel* label) {
  label->setAutoFillBackground(true);
  SetBackground(label, QPalette::Window, kShapeFill);
}

// The ten values in their fixed order, with the edits and labels that show each: one on the
// picture of the page, one in the column beside it.
struct PicturePlace {
  const char* edit;
  QRect place;
  const char* label;
  QPoint labelPlace;
};
struct ColumnPlace {
  const char* edit;
  int top;
  const char* label;
};
struct ValuePlace {
  const char* name;
  PicturePlace picture;
  ColumnPlace column;
};
const ValuePlace kValues[] = {
    {"Upside",
     {"EdMarginUpside", {232, 44, 81, 20}, "edlayout_lb_margin_top1", {320, 48}},
     {"Ed2MarginUpside", 64, "edlayout_lb_margin_top2"}},
    {"Leftside",
     {"EdMarginLeftside", {16, 220, 73, 20}, "edlayout_lb_margin_left1", {48, 244}},
     {"Ed2MarginLeftside", 88, "edlayout_lb_margin_left2"}},
    {"Rightside",
     {"EdMarginRightside", {456, 220, 73, 20}, "edlayout_lb_margin_right1", {432, 244}},
     {"Ed2MarginRightside", 112, "edlayout_lb_margin_right2"}},
    {"Bottom",
     {"EdMarginBottom", {232, 508, 81, 20}, "edlayout_lb_margin_bottom1", {320, 512}},
     {"Ed2MarginBottom", 136, "edlayout_lb_margin_bottom2"}},
    {"WidthLeft",
     {"EdWidthLeftside", {56, 324, 73, 20}, "edlayout_lb_width_left1", {56, 308}},
     {"Ed2WidthLeftside", 184, "edlayout_lb_width_left2"}},
    {"WidthRight",
     {"EdWidthRightside", {416, 324, 73, 20}, "edlayout_lb_width_right1", {416, 308}},
     {"Ed2WidthRightside", 208, "edlayout_lb_width_right2"}},
    {"BelowHeader",
     {"EdMarginBelowHeader", {232, 164, 81, 20}, "edlayout_lb_margin_header1", {320, 168}},
     {"Ed2MarginBelowHeader", 256, "edlayout_lb_margin_header2"}},
    {"AboveFooter",
     {"EdMarginAboveFooter", {232, 388, 81, 20}, "edlayout_lb_margin_footer1", {320, 392}},
     {"Ed2MarginAboveFooter", 280, "edlayout_lb_margin_footer2"}},
    {"LeftMain",
     {"EdMarginLeftMain", {128, 252, 81, 20}, "edlayout_lb_margin_left_main1", {184, 276}},
     {"Ed2MarginLeftMain", 304, "edlayout_lb_margin_left_main2"}},
    {"RightMain",
     {"EdMarginRightMain", {344, 252, 81, 20}, "edlayout_lb_margin_right_main1", {296, 276}},
     {"Ed2MarginRightMain", 328, "edlayout_lb_margin_right_main2"}},
};
constexpr int kColumnEditLeft = 648;
constexpr int kColumnEditWidth = 121;
constexpr int kColumnLabelLeft = 560;
// A label stands this far below the top of the edit beside it, level with the edit's text.
constexpr int kLabelDrop = 4;

// The regions of the page picture, each with its bold labels.
struct RegionLabel {
  const char* name;
  const char* caption;
  QPoint place;
};
struct Region {
  const char* name;
  QRect place;
  RegionLabel labels[2];
};
const Region kRegions[] = {
    {"Shape1", {8, 36, 529, 501}, {{"Label1", "#body", {20, 44}}}},
    {"ShapeHeader", {40, 68, 465, 89}, {{"Label2", "#header", {48, 76}}}},
    {"ShapeLeft",
     {40, 188, 105, 193},
     {{"Label3", "#left", {48, 348}}, {"Label21", ".sidebar", {48, 362}}}},
    {"ShapeMain", {176, 188, 193, 193}, {{"Label22", "#main", {184, 196}}}},
    {"ShapeRight",
     {400, 188, 105, 193},
     {{"Label23", "#right", {408, 348}}, {"Label24", ".sidebar", {408, 362}}}},
    {"ShapeFooter", {40, 412, 465, 89}, {{"Label25", "#footer", {48, 420}}}},
};

const char* const kSkeltonName = "\\layout_skelton.css";
// Shown as it is in every language.
const char* const kSkeltonRefusal = "出力ファイルにスケルトンファイルを指定することは出来ません";

}  // namespace

TFrmEditLayout::TFrmEditLayout()
    : DialogForm("FrmEditLayout", QSize(777, 543), FormBorder::DialogWithClose) {
  CreateControls();
  FormCreate();
}

void TFrmEditLayout::CreateControls() {
  EdFileName = components_.Add(new QLineEdit(QStringLiteral("EdFileName"), this), "EdFileName");
  EdFileName->setGeometry(8, 8, 761, 20);
  EdFileName->setReadOnly(true);

  QFont bold = font();
  bold.setBold(true);
  for (const Region& region : kRegions) {
    auto* shape = components_.Add(new QFrame(this), region.name);
    shape->setGeometry(region.place);
    shape->setFrameStyle(QFrame::Box | QFrame::Plain);
    shape->setAutoFillBackground(true);
    SetBackground(shape, QPalette::Window, kShapeFill);
    for (const RegionLabel& place : region.labels) {
      if (!place.name) continue;
      QLabel* label = components_.AddLabel(place.name, this, place.place, place.caption);
      label->setFont(bold);
      label->adjustSize();
      OnShapeFill(label);
    }
  }
  auto* line = components_.Add(new QFrame(this), "Shape7");
  line->setGeometry(544, 36, 1, 501);
  line->setAutoFillBackground(true);
  SetColor(line, QPalette::Window, palette().color(QPalette::WindowText));

  auto addEdit = [this](const char* name, const QRect& place) {
    auto* edit = components_.Add(new QLineEdit(this), name);
    edit->setGeometry(place);
    SetValueBackground(edit);
    return edit;
  };
  std::vector<QWidget*> pictureEdits, columnEdits;
  for (const ValuePlace& value : kValues) {
    pictureEdits.push_back(addEdit(value.picture.edit, value.picture.place));
    QLabel* pictureLabel =
        components_.AddLabel(value.picture.label, this, value.picture.labelPlace);
    OnShapeFill(pictureLabel);
    components_.AddRow(pictureLabel, pictureEdits.back());
    const ColumnPlace& column = value.column;
    columnEdits.push_back(
        addEdit(column.edit, QRect(kColumnEditLeft, column.top, kColumnEditWidth, 20)));
    components_.AddRow(
        components_.AddLabel(column.label, this, QPoint(kColumnLabelLeft, column.top + kLabelDrop)),
        columnEdits.back());
  }

  edlayout_bt_save = components_.Add(new QPushButton(QStringLiteral("edlayout_bt_save"), this),
                                     "edlayout_bt_save");
  edlayout_bt_save->setGeometry(552, 480, 217, 25);
  edlayout_bt_cancel = components_.Add(new QPushButton(QStringLiteral("edlayout_bt_cancel"), this),
                                       "edlayout_bt_cancel");
  edlayout_bt_cancel->setGeometry(552, 512, 217, 25);
  // Enter in an edit saves nothing; Esc is the cancel button's (QDialog rejects).
  for (QPushButton* button : {edlayout_bt_save, edlayout_bt_cancel}) button->setAutoDefault(false);
  connect(edlayout_bt_save, &QPushButton::clicked, this,
          EventHandler([this] { edlayout_bt_saveClick(); }));
  connect(edlayout_bt_cancel, &QPushButton::clicked, this,
          EventHandler([this] { edlayout_bt_cancelClick(); }));

  // The Tab key visits the picture, then the column, then the buttons.
  std::vector<QWidget*> order{EdFileName};
  order.insert(order.end(), pictureEdits.begin(), pictureEdits.end());
  order.insert(order.end(), columnEdits.begin(), columnEdits.end());
  order.insert(order.end(), {edlayout_bt_save, edlayout_bt_cancel});
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TFrmEditLayout::FormCreate() {
  Pairs.resize(std::size(kValues));
  for (int i = 0; i < static_cast<int>(std::size(kValues)); ++i) {
    SetPair(i, kValues[i].name, findChild<QLineEdit*>(QString::fromLatin1(kValues[i].picture.edit)),
            findChild<QLineEdit*>(QString::fromLatin1(kValues[i].column.edit)));
  }
}

void TFrmEditLayout::Translate() {
  TranslateForm();
  // The file's field has no label: it is named as the settings dialogs label the layout CSS.
  EdFileName->setAccessibleName(WithoutMnemonic(
      platform::ToUnicode(IniReader->ReadCaption("uplib_lb_layoutcss", "uplib_lb_layoutcss"))));
}

void TFrmEditLayout::SetPair(int index, const std::string& name, QLineEdit* pictureEdit,
                             QLineEdit* columnEdit) {
  if (index < 0 || index >= static_cast<int>(Pairs.size())) throw platform::EListError(index);
  Pairs[index] = TEditPair{pictureEdit, columnEdit, name};
  pictureEdit->installEventFilter(this);
  columnEdit->installEventFilter(this);
}

void TFrmEditLayout::SetBaseFolder(const std::string& folder) {
  BaseFolder = folder;
  SkeltonFile = BaseFolder + kSkeltonName;
}

void TFrmEditLayout::ClearValues() {
  for (const TEditPair& pair : Pairs) {
    pair.PictureEdit->clear();
    pair.ColumnEdit->clear();
  }
}

void TFrmEditLayout::KeepShownValues() {
  keptValues_.clear();
  for (const TEditPair& pair : Pairs) keptValues_.push_back(pair.PictureEdit->text());
}

bool TFrmEditLayout::MayClose() {
  bool typed = false;
  // A value typed into either edit counts, also one not yet copied to its partner.
  for (size_t i = 0; i < Pairs.size() && i < keptValues_.size(); ++i)
    typed = typed || Pairs[i].PictureEdit->text() != keptValues_[i] ||
            Pairs[i].ColumnEdit->text() != keptValues_[i];
  if (!typed) return true;
  // Enter keeps what was typed.
  return platform::Ui().AskYesNoDefaultNo(IniReader->ReadMessage("edlayout_discard_title"),
                                          IniReader->ReadMessage("edlayout_discard"));
}

void TFrmEditLayout::closeEvent(QCloseEvent* event) {
  // When the question cannot be asked, the values stay.
  bool close = false;
  platform::Guarded([&] { close = MayClose(); });
  if (!close) {
    event->ignore();
    return;
  }
  DialogForm::closeEvent(event);
}

void TFrmEditLayout::keyPressEvent(QKeyEvent* event) {
  // Esc goes the close box's way, which asks; QDialog would reject at once.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    close();
    return;
  }
  DialogForm::keyPressEvent(event);
}

bool TFrmEditLayout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    // Another window taking the focus, or the edit's own menu, is no leaving of the edit.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      platform::Guarded([&] { EditExit(watched); });
  }
  return DialogForm::eventFilter(watched, event);
}

void TFrmEditLayout::EditExit(QObject* sender) {
  for (const TEditPair& pair : Pairs) {
    if (sender == pair.PictureEdit) {
      pair.ColumnEdit->setText(pair.PictureEdit->text());
      return;
    }
    if (sender == pair.ColumnEdit) {
      pair.PictureEdit->setText(pair.ColumnEdit->text());
      return;
    }
  }
}

void TFrmEditLayout::LoadLayout(const std::string& path) {
  LayoutFile = path;
  ClearValues();
  EdFileName->setText(platform::ToUnicode(platform::ShownPath(path)));
  std::string text;
  if (!platform::ReadWholeFile(path, text, &layoutStamp_)) {
    KeepShownValues();
    platform::Ui().ShowMessage(IniReader->ReadMessage("edlayout_new"));
    return;
  }
  bool inBlock = false;
  for (std::string_view line : layout_sheet::Lines(text)) {
    if (!inBlock) {
      inBlock = line == "**begin**";
      continue;
    }
    if (line == "**end**") break;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, equals);
    const QString value = platform::ToUnicode(line.substr(equals + 1));
    for (const TEditPair& pair : Pairs) {
      if (pair.Name != name) continue;
      pair.PictureEdit->setText(value);
      pair.ColumnEdit->setText(value);
    }
  }
  KeepShownValues();
}

void TFrmEditLayout::SaveLayout(const std::string& path) {
  // The skeleton under any spelling of its path: writing it would fill in its placeholders for
  // good.
  // The skeleton is a file of the program, the style sheet one of the library.
  const std::string skeletonFile = platform::FromProgramText(SkeltonFile);
  if (path == skeletonFile || platform::SameFile(path, skeletonFile)) {
    platform::Ui().ShowMessage(platform::FromUnicode(QString::fromUtf8(kSkeltonRefusal)));
    return;
  }
  std::vector<std::string> values;
  for (size_t i = 0; i < Pairs.size(); ++i) {
    // A character that the code page cannot hold would be written as another one.
    std::optional<std::string> value = platform::FromUnicodeExact(Pairs[i].PictureEdit->text());
    if (!value) {
      QLabel* label = findChild<QLabel*>(QString::fromLatin1(kValues[i].column.label));
      throw platform::EError(IniReader->ReadMessage(
          "edlayout_error_codepage", {platform::FromUnicode(label->text()), platform::CodePage()}));
    }
    values.push_back(std::move(*value));
  }
  // The skeleton is read first, so that a missing one leaves the style sheet as it was.
  std::string skeleton;
  if (!platform::ReadWholeFile(skeletonFile, skeleton))
    throw platform::EInOutError(skeletonFile, ENOENT);
  skeleton = platform::FromProgramText(skeleton);
  std::vector<std::pair<std::string, std::string>> named;
  for (size_t i = 0; i < Pairs.size(); ++i) named.emplace_back(Pairs[i].Name, values[i]);
  const std::optional<std::string> filled = layout_sheet::Fill(skeleton, named);
  if (!filled)
    throw platform::EError(IniReader->ReadMessage(
        "edlayout_error_toolarge", {static_cast<long long>(layout_sheet::kMaxStyleSheet >> 20)}));
  const std::string& written = *filled;
  // A failed write leaves the previous style sheet whole. What was read is known only of the
  // style sheet being edited; another path is written as it is.
  const auto write = [&] { return platform::WriteWholeFile(path, written); };
  if (path != LayoutFile) {
    WriteDocumentFile(path, write);
    return;
  }
  if (!SaveChecked(path, layoutStamp_, write)) LoadLayout(path);
}

void TFrmEditLayout::edlayout_bt_saveClick() {
  SaveLayout(LayoutFile);
  KeepShownValues();
  close();
}

void TFrmEditLayout::edlayout_bt_cancelClick() { close(); }

// Editing the open library's magazine list from the main window: append, insert, delete, up,
// down and the position chooser. Every change goes through the library, which saves its file
// at once.
#include <QAction>
#include <QLineEdit>
#include <QStringList>
#include <functional>

#include "documents/ULibraryReader.h"
#include "documents/UMagazineReader.h"
#include "forms/controls/ComboBox.h"
#include "forms/controls/ListBox.h"
#include "forms/main/UFrmMain.h"
#include "forms/settings/UFrmNewMagazine.h"
#include "forms/settings/UFrmUpdateMagazine.h"

void TFrmMain::ConnectList() {
  const std::pair<QAction*, void (TFrmMain::*)()> items[] = {
      {main_pop_append, &TFrmMain::main_pop_appendClick},
      {main_pop_append2, &TFrmMain::main_pop_appendClick},
      {main_pop_insert, &TFrmMain::main_pop_insertClick},
      {main_pop_delete, &TFrmMain::main_pop_deleteClick},
      {main_pop_up, &TFrmMain::main_pop_upClick},
      {main_pop_down, &TFrmMain::main_pop_downClick},
      {main_pop_goto, &TFrmMain::main_pop_gotoClick},
  };
  for (const auto& [item, action] : items) {
    auto handler = action;
    connect(item, &QAction::triggered, this, Command([this, handler] { (this->*handler)(); }));
  }
  // A pick from the chooser's list and every keystroke in it.
  connect(CbListMagazine, &ComboBox::Pick, this, Command([this] { CbListMagazineChange(); }));
  connect(CbListMagazine->lineEdit(), &QLineEdit::textEdited, this,
          Command([this] { CbListMagazineChange(); }));
}

bool TFrmMain::LibraryShown() const { return Library->MagazineList != nullptr; }

int TFrmMain::SelectedMagazineIndex() const {
  const QList<QListWidgetItem*> selected = LsMagazine->selectedItems();
  return selected.isEmpty() ? -1 : LsMagazine->row(selected.front());
}

void TFrmMain::main_pop_appendClick() {
  if (!LibraryShown()) return;
  AddMagazineAt(LsMagazine->count());
}

void TFrmMain::main_pop_insertClick() {
  const int index = SelectedMagazineIndex();
  if (index >= 0) AddMagazineAt(index);
}

void TFrmMain::AddMagazineAt(int index) {
  FrmNewMagazine->exec();
  if (!FrmNewMagazine->Accepted) return;
  std::shared_ptr<TMagazineReader> magazine = FrmNewMagazine->Magazine;
  // A listed file that could not be read has no settings to show, and its save would be refused.
  magazine->CheckReadable();
  // The entry is made once OK in the magazine's settings has saved its file: Cancel adds nothing,
  // and the library never lists a file that was not written.
  if (!FrmUpdateMagazine->EditToAdd(magazine)) return;
  ChangeMagazineList([&] { Library->InsertMagazine(index, magazine); }, SelectedMagazineIndex(),
                     index);
}

void TFrmMain::main_pop_deleteClick() {
  const int index = SelectedMagazineIndex();
  if (index < 0) return;
  // The entry that followed the deleted one, else the new last one.
  const int after = index + 1 < LsMagazine->count() ? index : index - 1;
  ChangeMagazineList([&] { Library->DeleteMagazine(index); }, index, after);
}

void TFrmMain::main_pop_upClick() {
  const int index = SelectedMagazineIndex();
  if (index <= 0) return;
  ChangeMagazineList([&] { Library->MoveMagazine(index, index - 1); }, index, index - 1);
}

void TFrmMain::main_pop_downClick() {
  const int index = SelectedMagazineIndex();
  if (index < 0 || index >= LsMagazine->count() - 1) return;
  ChangeMagazineList([&] { Library->MoveMagazine(index, index + 1); }, index, index + 1);
}

bool TFrmMain::ChangeMagazineList(const std::function<void()>& change, int before, int after) {
  const unsigned shows = libraryShows_;
  try {
    change();
  } catch (...) {
    // Taken back: the entry the change was made on holds the current magazine again.
    runs_->ShowBuildResults();
    SelectMagazineAt(before);
    throw;
  }
  // Read again, the library has made its own magazine current.
  if (libraryShows_ != shows) return false;
  // Moved and added entries are new items of the list, without their marks.
  runs_->ShowBuildResults();
  if (after >= 0 && after < LsMagazine->count()) {
    SelectMagazineAt(after);
  } else {
    // The last magazine went: nothing of it stays current or on screen.
    CurrentMagazine = nullptr;
    ClearMagazine();
    UpdateCommands();
  }
  return true;
}

void TFrmMain::main_pop_gotoClick() {
  const int index = SelectedMagazineIndex();
  if (index < 0) return;
  QStringList texts;
  for (int i = 0; i < LsMagazine->count(); ++i) texts << LsMagazine->item(i)->text();
  CbListMagazine->setGeometry(LsMagazine->visualItemRect(LsMagazine->item(index)));
  CbListMagazine->clear();
  CbListMagazine->addItems(texts);
  CbListMagazine->setCurrentIndex(index);
  CbListMagazine->show();
  CbListMagazine->raise();
}

void TFrmMain::CbListMagazineChange() {
  // A keystroke leaves no entry of the chooser selected; only a pick names a position.
  const int to = CbListMagazine->lineEdit()->isModified() ? -1 : CbListMagazine->currentIndex();
  const int from = SelectedMagazineIndex();
  CbListMagazine->lineEdit()->setModified(false);
  CbListMagazine->hide();
  if (to < 0 || from < 0) return;
  ChangeMagazineList([&] { Library->MoveMagazine(from, to); }, from, to);
}

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "settings/UIniFileReader.h"

using platform::TFormatArg;

namespace {

// Every caption key of every translated window, in the windows' own order.
const std::vector<std::vector<const char*>> kCaptionKeys = {
    {"FrmMain",
     "main_lb_library",
     "main_lb_location",
     "main_lb_magazine",
     "main_lb_ls_magazine",
     "main_lb_valid_argument",
     "main_lb_basepath",
     "main_bt_edit_article",
     "main_bt_edit_dictionary",
     "main_bt_display_destination",
     "main_bt_edit_destination",
     "main_bt_edit_layoutcss",
     "main_bt_edit_designcss",
     "main_bt_execute_magazine",
     "main_bt_execute_library",
     "main_bt_edit_library",
     "main_bt_edit_location",
     "main_bt_edit_magazine",
     "main_bt_new_location",
     "main_menu_file",
     "main_menu_open_library",
     "main_menu_quit",
     "main_menu_builder",
     "main_menu_b_version",
     "main_menu_b_setting",
     "main_menu_b_develop",
     "main_menu_registry",
     "main_menu_del_registry",
     "main_menu_engine",
     "main_menu_e_version",
     "main_menu_e_setting",
     "main_menu_e_develop",
     "main_menu_help",
     "main_menu_open_help",
     "main_menu_open_help_web",
     "main_menu_official_page",
     "main_menu_email",
     "main_pop_edit_article",
     "main_pop_edit",
     "main_pop_insert",
     "main_pop_append",
     "main_pop_delete",
     "main_pop_up",
     "main_pop_down",
     "main_pop_goto",
     "main_pop_append2",
     "main_cell_f_library",
     "main_cell_f_location",
     "main_cell_f_magazine",
     "main_cell_directory",
     "main_cell_filename",
     "main_cell_dictionary",
     "main_cell_cover",
     "main_cell_page",
     "main_cell_article",
     "main_cell_destination",
     "main_cell_location",
     "main_cell_layoutcss",
     "main_cell_designcss"},
    {"FrmUpdateLibrary",
     "uplib_lb_name",
     "uplib_lb_filename",
     "uplib_lb_description",
     "uplib_lb_skelton",
     "uplib_lb_magazinedir",
     "uplib_lb_skeltondir",
     "uplib_bt_open_file",
     "uplib_bt_ok",
     "uplib_bt_cancel",
     "uplib_gb_default",
     "uplib_lb_dictionary",
     "uplib_lb_cover",
     "uplib_lb_page",
     "uplib_lb_article",
     "uplib_lb_destination",
     "uplib_lb_layoutcss",
     "uplib_lb_designcss",
     "uplib_bt_open_dictionary",
     "uplib_bt_open_cover",
     "uplib_bt_open_page",
     "uplib_bt_open_articledir",
     "uplib_bt_open_destinationdir",
     "uplib_bt_open_layoutcss",
     "uplib_bt_open_designcss",
     "uplib_bt_edit_dictionary",
     "uplib_bt_edit_cover",
     "uplib_bt_edit_page",
     "uplib_bt_edit_layoutcss",
     "uplib_bt_edit_designcss"},
    {"FrmUpdateLocation",
     "uploc_lb_name",
     "uploc_gb_option",
     "uploc_lb_dictionary",
     "uploc_lb_cover",
     "uploc_lb_page",
     "uploc_lb_article",
     "uploc_lb_destination",
     "uploc_lb_layoutcss",
     "uploc_lb_designcss",
     "uploc_bt_edit_dictionary",
     "uploc_bt_open_dictionary",
     "uploc_bt_open_cover",
     "uploc_bt_edit_cover",
     "uploc_bt_edit_page",
     "uploc_bt_open_page",
     "uploc_bt_open_articledir",
     "uploc_bt_open_destinationdir",
     "uploc_bt_open_layoutcss",
     "uploc_bt_edit_layoutcss",
     "uploc_bt_edit_designcss",
     "uploc_bt_open_designcss",
     "uploc_bt_ok",
     "uploc_bt_cancel"},
    {"FrmUpdateMagazine",
     "upmag_lb_filename",
     "upmag_lb_name",
     "upmag_lb_article",
     "upmag_lb_destination",
     "upmag_bt_open_file",
     "upmag_gb_option",
     "upmag_lb_dictionary",
     "upmag_lb_cover",
     "upmag_lb_page",
     "upmag_lb_layoutcss",
     "upmag_lb_designcss",
     "upmag_lb_articledir",
     "upmag_lb_destinationdir",
     "upmag_bt_edit_dictionary",
     "upmag_bt_open_dictionary",
     "upmag_bt_open_cover",
     "upmag_bt_edit_cover",
     "upmag_bt_edit_page",
     "upmag_bt_open_page",
     "upmag_bt_open_layoutcss",
     "upmag_bt_edit_layoutcss",
     "upmag_bt_edit_designcss",
     "upmag_bt_open_designcss",
     "upmag_bt_open_article",
     "upmag_bt_open_destination",
     "upmag_bt_cancel",
     "upmag_bt_ok"},
    {"FrmNewMagazine", "newmag_lb_direction", "newmag_lb_filename", "newmag_bt_open",
     "newmag_bt_ok", "newmag_bt_cancel"},
    {"FrmEditLayout",
     "edlayout_lb_margin_top1",
     "edlayout_lb_margin_top2",
     "edlayout_lb_margin_left1",
     "edlayout_lb_margin_left2",
     "edlayout_lb_margin_right1",
     "edlayout_lb_margin_right2",
     "edlayout_lb_margin_bottom1",
     "edlayout_lb_margin_bottom2",
     "edlayout_lb_width_left1",
     "edlayout_lb_width_left2",
     "edlayout_lb_width_right1",
     "edlayout_lb_width_right2",
     "edlayout_lb_margin_header1",
     "edlayout_lb_margin_header2",
     "edlayout_lb_margin_footer1",
     "edlayout_lb_margin_footer2",
     "edlayout_lb_margin_left_main1",
     "edlayout_lb_margin_left_main2",
     "edlayout_lb_margin_right_main1",
     "edlayout_lb_margin_right_main2",
     "Label1",
     "Label2",
     "Label3",
     "Label21",
     "Label22",
     "Label23",
     "Label24",
     "Label25",
     "edlayout_bt_cancel",
     "edlayout_bt_save"},
    {"FrmVersion", "ver_appliname", "ver_version", "ver_homepage", "ver_email", "ver_copyright"},
};

// Each message with the kinds of the arguments its callers pass, in order.
const TFormatArg kText = std::string("x");
const TFormatArg kNumber = 2LL;
const std::vector<std::pair<const char*, std::vector<TFormatArg>>> kMessages = {
    {"exec_error_noeditor", {}},
    {"exec_title_filenotfound", {}},
    {"exec_error_filenotfound", {kText}},
    {"exec_error_noexecute", {kNumber}},
    {"exec_error_notexecute", {kNumber}},
    {"exec_error_noperl", {}},
    {"exec_error_shortargs", {}},
    {"exec_error_emessage", {kText}},
    {"exec_error_failpipe", {}},
    {"main_mag_done", {kText}},
    {"main_lib_done", {}},
    {"main_reg_register", {}},
    {"main_reg_delete", {}},
    {"main_loc_new_title", {}},
    {"main_loc_new_blank", {kText}},
    {"main_loc_new_notfound", {kText}},
    {"uploc_error_period", {}},
    {"newmag_fillall", {}},
    {"edlayout_new", {}},
    {"ver_copyright", {kText, kText}},
};

bool IsMenuItem(const std::string& key) {
  return key.rfind("main_menu_", 0) == 0 || key.rfind("main_pop_", 0) == 0;
}

// A text that the code page holds exactly, without a replaced character.
void ExpectCleanText(const std::string& key, const std::string& text) {
  QString unicode = platform::ToUnicode(text);
  EXPECT_FALSE(unicode.contains(QChar(0xFFFD))) << key;
  EXPECT_EQ(platform::FromUnicode(unicode), text) << key;
}

// The installed program folder, with the settings file the build put there.
class LanguageFileTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    reader = std::make_unique<TIniFileReader>(std::string(PWB_APPDIR) + "/PelorinWebBuilder4");
    reader->OpenLanguage(GetParam());
  }
  void TearDown() override { platform::SetCodePage(""); }

  std::unique_ptr<TIniFileReader> reader;
};

TEST_P(LanguageFileTest, EveryCaptionIsThere) {
  const std::string absent = "(absent)";
  for (const auto& window : kCaptionKeys) {
    for (const char* key : window) {
      std::string caption = reader->ReadCaption(key, absent);
      EXPECT_NE(caption, absent) << key;
      EXPECT_FALSE(caption.empty()) << key;
      if (!IsMenuItem(key)) {
        EXPECT_EQ(caption.find('&'), std::string::npos) << key;
      }
      ExpectCleanText(key, caption);
    }
  }
}

TEST_P(LanguageFileTest, EveryMessageTakesExactlyItsArguments) {
  for (const auto& [key, args] : kMessages) {
    std::string text;
    EXPECT_NO_THROW(text = reader->ReadMessage(key, args)) << key;
    EXPECT_FALSE(text.empty()) << key;
    ExpectCleanText(key, text);
    if (!args.empty()) {
      std::vector<TFormatArg> fewer(args.begin(), args.end() - 1);
      EXPECT_THROW(reader->ReadMessage(key, fewer), platform::EFormatError) << key;
    }
  }
}

std::string FileLabel(const ::testing::TestParamInfo<const char*>& file) {
  std::string name = file.param;
  return name.substr(0, name.find('.'));
}

INSTANTIATE_TEST_SUITE_P(Installed, LanguageFileTest,
                         ::testing::Values("Japanese.lng", "English.lng"), FileLabel);

TEST(InstalledSettingsTest, JapaneseInCp932IsTheDefault) {
  TIniFileReader reader(std::string(PWB_APPDIR) + "/PelorinWebBuilder4");
  EXPECT_EQ(reader.LanguageFileName, "Japanese.lng");
  EXPECT_EQ(platform::CodePage(), "CP932");
  EXPECT_EQ(platform::ToUnicode(reader.ReadCaption("main_bt_edit_library", "")),
            QString::fromUtf8("編集"));
  EXPECT_EQ(platform::ToUnicode(reader.ReadMessage("main_loc_new_notfound", {std::string("x")})),
            QString::fromUtf8("ロケーション「x」はありません。\r\n新しく作成しますか？"));
  for (const char* key :
       {"EditorPath", "PerlPath", "Engine", "EngineSetting", "Document", "WebDocument", "SrcPath"})
    EXPECT_NE(reader.ReadSetting(key), "") << key;
}

}  // namespace

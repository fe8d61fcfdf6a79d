/*
 * Checks that Guarded turns whatever an action throws into a message and lets the program go on.
 * ScriptedUi stands in for the screen and records what was shown. The other tests take the screen
 * away, once by an interface that throws and once by having none.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "ScriptedUi.h"
#include "platform/ErrorReport.h"
#include "platform/Errors.h"
#include "platform/UiService.h"

using namespace platform;

namespace {

TEST(ErrorReportTest, GuardedShowsTheErrorTextAndGoesOn) {
  ScriptedUi ui;
  SetApplicationTitle("PelorinWebBuilder4");
  bool after = false;
  Guarded([] { throw EInOutError("lib\\a.plb", ENOENT); });
  Guarded([] { throw std::runtime_error("plain"); });
  // An int has no what(), so the report falls back to "Unknown error".
  Guarded([] { throw 42; });
  Guarded([&] { after = true; });
  EXPECT_TRUE(after);
  EXPECT_EQ(ui.Messages(), (std::vector<std::string>{EInOutError("lib\\a.plb", ENOENT).what(),
                                                     "plain", "Unknown error"}));
  EXPECT_EQ(ui.shown[0].caption, "PelorinWebBuilder4");
}

// Fails during the report itself, while Guarded is already handling the first error.
class ThrowingUi : public ScriptedUi {
 public:
  void ShowMessage(const std::string&) override { throw std::runtime_error("no display"); }
};

TEST(ErrorReportTest, AReportThatCannotBeShownIsDropped) {
  ThrowingUi ui;
  EXPECT_NO_THROW(Guarded([] { throw EFormatError("bad"); }));
}

TEST(ErrorReportTest, WithoutAServiceNothingIsShownAndQuestionsAreDeclined) {
  // Ui() must still be callable after this: it answers no to questions and gives no file.
  SetUi(nullptr);
  EXPECT_NO_THROW(Guarded([] { throw EFormatError("bad"); }));
  EXPECT_FALSE(Ui().AskYesNo("c", "t"));
  EXPECT_FALSE(Ui().AskOkCancel("c", "t"));
  EXPECT_EQ(Ui().ChooseFileToOpen("*.plb", ""), std::nullopt);
}

}  // namespace

// The change-password dialog against stand-ins for MPR.DLL in the system
// directory: one with PwdChangePasswordA, which records how it was called,
// and one without it. This program runs with MPR.DLL preferred from the
// system directory over Wine's own (run-with-mpr-double).

#include "host_test.h"

#include "host/password.h"

using namespace host_test;

namespace {

class ChangePassword : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearStandInRecords();
        owner_ = CreateHostWindow(100, 80);
    }
    void TearDown() override
    {
        DestroyWindow(owner_);
        ClearStandInRecords();
    }
    std::string OwnerHex() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner_)));
        return text;
    }
    HWND owner_ = nullptr;
};

TEST_F(ChangePassword, CallsThePlatformsDialogForTheScreenSaverProvider)
{
    SystemLibrary mpr("mpr_full.dll", "mpr.dll");
    ASSERT_TRUE(mpr.installed());
    EXPECT_EQ(DoChangePwDialog(owner_), 1);
    EXPECT_EQ(EnvironmentText("KOSAVER_MPR_CALL"), "SCRSAVE|" + OwnerHex() + "|0|0");
    EXPECT_EQ(EnvironmentInt("KOSAVER_MPR_LOADS"), 1);
    EXPECT_EQ(GetModuleHandleA("mpr.dll"), nullptr) << "freed after the call";
}

TEST_F(ChangePassword, AnMprWithoutTheEntryGivesTwoAndNoMessage)
{
    SystemLibrary mpr("mpr_bare.dll", "mpr.dll");
    ASSERT_TRUE(mpr.installed());
    // A message box would hold the call until answered; nothing answers one here.
    EXPECT_EQ(DoChangePwDialog(owner_), 2);
    EXPECT_EQ(EnvironmentInt("KOSAVER_MPR_LOADS"), 1);
    EXPECT_EQ(EnvironmentText("KOSAVER_MPR_CALL"), "");
}

TEST_F(ChangePassword, ASaverThatNeverAsksNeverLoadsMpr)
{
    SystemLibrary mpr("mpr_full.dll", "mpr.dll");
    ASSERT_TRUE(mpr.installed());
    PrefsChange never([](HostPrefs& p) { p.never_require_password = 1; });
    BoxWatcher box("Password");
    EXPECT_EQ(DoChangePwDialog(owner_), IDOK);
    EXPECT_TRUE(box.seen());
    EXPECT_EQ(box.text(), "This screensaver never requires a password");
    EXPECT_EQ(EnvironmentInt("KOSAVER_MPR_LOADS"), -1);
}

TEST_F(ChangePassword, TheCommandLineNamesTheOwner)
{
    SystemLibrary mpr("mpr_full.dll", "mpr.dll");
    ASSERT_TRUE(mpr.installed());
    char line[64];
    std::snprintf(line, sizeof line, "kosaver.scr /a %lu",
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(owner_)));
    RegisterTestSaverClass();
    EXPECT_EQ(ScrMainOn(line, GetModuleHandleA(nullptr), TestSaverProc, nullptr, nullptr, 0), 1);
    EXPECT_EQ(EnvironmentText("KOSAVER_MPR_CALL"), "SCRSAVE|" + OwnerHex() + "|0|0");
}

} // namespace

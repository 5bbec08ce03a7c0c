// The preferences and the user's settings: the defaults, what ScrGetPrefs
// and ScrSetPrefs copy and refuse, and every rule for reading and writing
// the screen-saver values in the registry.

#include "host_test.h"

#include <cstring>

using namespace host_test;

namespace {

// The four plain preference tests pass each record they get from ScrGetPrefs to ScrSetPrefs
// exactly once and don't touch it afterwards. Handing this one back unchanged leaves the defaults
// in force for later tests.
TEST(HostPrefs, TheDefaults)
{
    HostPrefs* prefs = ScrGetPrefs();
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->size, 556u);
    EXPECT_EQ(prefs->allow_active_config, 0);
    EXPECT_EQ(prefs->has_sound, 1);
    EXPECT_EQ(prefs->debug_messages, 0);
    EXPECT_EQ(prefs->debug_mode, 0);
    EXPECT_EQ(prefs->hide_about, 0);
    EXPECT_EQ(prefs->no_preview_notify, 0);
    EXPECT_EQ(prefs->no_timers, 0);
    EXPECT_STREQ(prefs->text_a, "");
    EXPECT_STREQ(prefs->text_b, "");
    EXPECT_EQ(prefs->always_require_password, 0);
    EXPECT_EQ(prefs->never_require_password, 0);
    EXPECT_EQ(prefs->password_for_active_config, 1);
    ScrSetPrefs(prefs);
}

// Three records are in play: one to restore from, one that carries the changes in, and a fresh one
// that shows what the host kept.
TEST(HostPrefs, SetCopiesEveryFieldButTheSizeAndBoundsTheTexts)
{
    HostPrefs* saved = ScrGetPrefs();
    // A copy by value, so the original settings can still be written into another record after the
    // host has been changed.
    const HostPrefs original = *saved;
    HostPrefs* prefs = ScrGetPrefs();
    // A deliberately wrong size. The next ScrGetPrefs still reports 556, so the caller's number is
    // neither stored nor a reason to refuse the record, as the call returns 0.
    prefs->size = 12;
    prefs->allow_active_config = 1;
    prefs->has_sound = 0;
    prefs->hide_about = 1;
    prefs->no_preview_notify = 1;
    prefs->password_for_active_config = 0;
    // With every byte filled, the host has to end the text itself: the last byte gives way to the
    // NUL and the rest stays, which is why strlen gives 255 below.
    std::memset(prefs->text_a, 'a', sizeof prefs->text_a);  // no terminating NUL at all
    std::strcpy(prefs->text_b, "kept");
    EXPECT_EQ(ScrSetPrefs(prefs), 0);

    HostPrefs* now = ScrGetPrefs();
    EXPECT_EQ(now->size, 556u);
    EXPECT_EQ(now->allow_active_config, 1);
    EXPECT_EQ(now->has_sound, 0);
    EXPECT_EQ(now->hide_about, 1);
    EXPECT_EQ(now->no_preview_notify, 1);
    EXPECT_EQ(now->password_for_active_config, 0);
    EXPECT_EQ(std::strlen(now->text_a), 255u);
    EXPECT_STREQ(now->text_b, "kept");
    *now = original;
    // This record now holds the original values, so both this call and the next leave the host as
    // the test found it.
    ScrSetPrefs(now);
    ScrSetPrefs(saved);
}

// The two policies contradict each other, yet setting both is neither refused nor resolved in
// favour of one. The check reads host_prefs directly, so it sees the stored state and not another
// copy of it.
TEST(HostPrefs, BothPasswordPoliciesAreKeptAsGiven)
{
    HostPrefs* saved = ScrGetPrefs();
    HostPrefs* prefs = ScrGetPrefs();
    prefs->always_require_password = 1;
    prefs->never_require_password = 1;
    EXPECT_EQ(ScrSetPrefs(prefs), 0);
    EXPECT_EQ(host_prefs.always_require_password, 1);
    EXPECT_EQ(host_prefs.never_require_password, 1);
    ScrSetPrefs(saved);
}

TEST(HostPrefs, ANullRecordChangesNothing)
{
    // Initialising first keeps the first-time setup from falling between the two readings of
    // has_sound.
    EnsureHostInitialised();
    const int has_sound = host_prefs.has_sound;
    EXPECT_EQ(ScrSetPrefs(nullptr), 0) << "the error box is silent without debug messages";
    EXPECT_EQ(host_prefs.has_sound, has_sound);
}

// Initialisation may be asked for many times, but only the first may fill in defaults. If a repeat
// did so again, hide_about would fall back from 1 to 0.
TEST(HostPrefs, ANewEnsureInitialisedKeepsWhatWasSet)
{
    PrefsChange change([](HostPrefs& p) { p.hide_about = 1; });
    EnsureHostInitialised();
    ScrGetVersion(nullptr, 0);
    HostPrefs* prefs = ScrGetPrefs();
    EXPECT_EQ(prefs->hide_about, 1);
    ScrSetPrefs(prefs);
}

// The host's values by position in the fixture.
enum Slot { kDelay, kDelayIndex, kThreshold, kThresholdIndex, kCorners, kMute, kActive };

// Each test starts with none of the host's values in the registry and puts
// back what was there.
class GeneralSettingsRegistry : public ::testing::Test {
protected:
    // The names must stand in the order of Slot, because the tests reach a value by its position:
    // values_[kCorners] has to be "Mouse Corners", the fifth name.
    GeneralSettingsRegistry()
    {
        EnsureHostInitialised();  // the preferences the reading follows
        for (const char* name : {"Password Delay", "Password Delay Index", "Mouse Threshold", "Mouse Threshold Index",
                                 "Mouse Corners", "Mute Sound", "Active Config"}) {
            values_.push_back(std::make_unique<RegistryValue>(HKEY_CURRENT_USER, kSettingsKey, name));
            values_.back()->Delete();
        }
    }
    std::vector<std::unique_ptr<RegistryValue>> values_;
};

// Constructing a GeneralDialog is what reads the registry, so these tests store their values first
// and then build a new dialog to see the result.
TEST_F(GeneralSettingsRegistry, NothingStoredGivesTheDefaults)
{
    const GeneralDialog g;
    EXPECT_EQ(g.updating, 0);
    EXPECT_EQ(g.password_delay, 60);
    EXPECT_EQ(g.password_delay_index, 0);
    EXPECT_EQ(g.mouse_threshold, 0);
    EXPECT_EQ(g.mouse_threshold_index, 0);
    for (int i = 0; i < kCornerCount; ++i)
        EXPECT_EQ(g.corners[i], CORNER_DEFAULT);
    EXPECT_EQ(g.mute_sound, 0);
    EXPECT_EQ(g.active_config, 0);
}

// Y means now, N means never, and any other character, or none, means the default. Position in the
// text selects the corner.
TEST_F(GeneralSettingsRegistry, TheCornersReadOneCharacterEach)
{
    struct Case {
        const char* what;
        DWORD type;
        const char* data;
        // The size counts the bytes stored, including the NUL where there is one. Four characters
        // and their NUL make 5 and fit; "YNYNY" makes 6, and then no corner is taken from it, not
        // even the first four.
        DWORD size;
        uint8_t expected[4];
    } cases[] = {
        {"Y N - x", REG_SZ, "YN-x", 5, {CORNER_NOW, CORNER_NEVER, CORNER_DEFAULT, CORNER_DEFAULT}},
        {"N N N N", REG_SZ, "NNNN", 5, {CORNER_NEVER, CORNER_NEVER, CORNER_NEVER, CORNER_NEVER}},
        {"only Y", REG_SZ, "Y", 2, {CORNER_NOW, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {"empty", REG_SZ, "", 1, {CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {"lower case", REG_SZ, "yn", 3, {CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {"five characters do not fit", REG_SZ, "YNYNY", 6,
         {CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
        {"two bytes without a NUL", REG_BINARY, "NY", 2, {CORNER_NEVER, CORNER_NOW, CORNER_DEFAULT, CORNER_DEFAULT}},
        {"a NUL in the middle", REG_BINARY, "Y\0N", 3, {CORNER_NOW, CORNER_DEFAULT, CORNER_DEFAULT, CORNER_DEFAULT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        values_[kCorners]->SetBytes(c.type, c.data, c.size);
        const GeneralDialog g;
        for (int i = 0; i < kCornerCount; ++i)
            EXPECT_EQ(g.corners[i], c.expected[i]) << "corner " << i;
    }
}

// The delay index is held to 0 to 1 and the threshold index to 0 to 3. A stored 7 reads as 1 and
// 3. 0xFFFFFFFF also gives the upper limits, so it is not taken as -1 and raised to 0.
TEST_F(GeneralSettingsRegistry, TheIndicesAreClampedAsTheyAreRead)
{
    struct Case {
        DWORD stored;
        int delay_index, threshold_index;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 2}, {3, 1, 3}, {7, 1, 3}, {9, 1, 3}, {0xFFFFFFFFu, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        values_[kDelayIndex]->SetDword(c.stored);
        values_[kThresholdIndex]->SetDword(c.stored);
        const GeneralDialog g;
        EXPECT_EQ(g.password_delay_index, c.delay_index);
        EXPECT_EQ(g.mouse_threshold_index, c.threshold_index);
    }
}

// Up to four bytes are read low byte first, with the absent ones as zero: 2C 01 is 0x012C, or 300.
// The type is ignored, so the text "1" reads as its character code, 0x31. Eight bytes leave the
// default of 60, while an empty value counts as stored and gives 0.
TEST_F(GeneralSettingsRegistry, NumbersAreFourBytesOfAnyTypeAndLargerOnesAreSkipped)
{
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        int expected_delay;
    } cases[] = {
        {"a DWORD", REG_DWORD, {0x2C, 0x01, 0, 0}, 300},
        {"two bytes of binary", REG_BINARY, {0x2C, 0x01}, 300},
        {"one byte", REG_BINARY, {7}, 7},
        {"a string of one digit and its NUL", REG_SZ, {'1', 0}, 0x31},
        {"eight bytes do not fit", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, 60},
        {"an empty value", REG_BINARY, {}, 0},
    };
    values_[kDelayIndex]->SetDword(1);  // minutes: every delay here is one the page can hold
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        values_[kDelay]->SetBytes(c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        const GeneralDialog g;
        EXPECT_EQ(g.password_delay, c.expected_delay);
    }
}

// The preferences decide whether a stored value counts: the same two stored ones give mute 1 and
// active 0 at first, then the reverse once both preferences are flipped.
TEST_F(GeneralSettingsRegistry, MuteAndActiveConfigurationFollowThePreferences)
{
    values_[kMute]->SetDword(1);
    values_[kActive]->SetDword(1);
    {
        const GeneralDialog g;
        EXPECT_EQ(g.mute_sound, 1) << "the application has sound by default";
        EXPECT_EQ(g.active_config, 0) << "active configuration is off by default";
    }
    PrefsChange change([](HostPrefs& p) {
        p.has_sound = 0;
        p.allow_active_config = 1;
    });
    // A new dialog is needed, since the preferences are consulted while the values are read at
    // construction.
    GeneralDialog g;
    EXPECT_EQ(g.mute_sound, 0);
    EXPECT_EQ(g.active_config, 1);

    // Text is stored only after the dialog has read its values. A write to Mute Sound would turn
    // it into a DWORD, so the type alone would betray it.
    values_[kMute]->SetString("untouched");
    g.WriteRegistry();
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(values_[kMute]->Read(&type, &data));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << "Mute Sound is not rewritten without sound";
    EXPECT_STREQ(reinterpret_cast<const char*>(data.data()), "untouched");
}

// The exact bytes are checked first and the round trip second, as a matching mistake in writing
// and reading would pass the round trip alone.
TEST_F(GeneralSettingsRegistry, WritingStoresEveryValueAsTheReadingExpects)
{
    GeneralDialog g;
    g.password_delay = 180;
    g.password_delay_index = 1;
    // 999999 is 0x0F423F, stored low byte first as 3F 42 0F 00. It fills three bytes, so a write
    // cut to 16 bits would show.
    g.mouse_threshold = 999999;
    g.mouse_threshold_index = 3;
    const uint8_t corners[4] = {CORNER_NOW, CORNER_NEVER, CORNER_DEFAULT, CORNER_NOW};
    std::memcpy(g.corners, corners, sizeof corners);
    g.mute_sound = 1;
    // Set although the default preferences don't allow it, so that the missing value below is due
    // to the preference and not to a zero setting.
    g.active_config = 1;
    EXPECT_EQ(g.WriteRegistry(), 0);

    struct Expected {
        Slot slot;
        DWORD type;
        std::vector<BYTE> data;
    } expected[] = {
        {kDelay, REG_DWORD, {0xB4, 0, 0, 0}},
        {kDelayIndex, REG_DWORD, {1, 0, 0, 0}},
        {kThreshold, REG_DWORD, {0x3F, 0x42, 0x0F, 0}},
        {kThresholdIndex, REG_DWORD, {3, 0, 0, 0}},
        {kCorners, REG_SZ, {'Y', 'N', '-', 'Y', 0}},
        {kMute, REG_DWORD, {1, 0, 0, 0}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.slot);
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_TRUE(values_[e.slot]->Read(&type, &data));
        EXPECT_EQ(type, e.type);
        EXPECT_EQ(data, e.data);
    }
    DWORD type;
    std::vector<BYTE> data;
    // The fixture deleted this value beforehand, so a failed read shows that WriteRegistry did not
    // create it.
    EXPECT_FALSE(values_[kActive]->Read(&type, &data)) << "Active Config is written only when allowed";

    const GeneralDialog back;
    EXPECT_EQ(back.password_delay, 180);
    EXPECT_EQ(back.password_delay_index, 1);
    EXPECT_EQ(back.mouse_threshold, 999999);
    EXPECT_EQ(back.mouse_threshold_index, 3);
    EXPECT_EQ(std::memcmp(back.corners, corners, sizeof corners), 0);
    EXPECT_EQ(back.mute_sound, 1);
}

// Revert returns 1 when a setting differed from the remembered copy and was put back, and 0 when
// there was nothing to do. The copy is first taken at construction.
TEST_F(GeneralSettingsRegistry, RevertPutsBackWhatWasRemembered)
{
    values_[kCorners]->SetString("N---");
    GeneralDialog g;
    EXPECT_EQ(g.Revert(), 0) << "nothing changed since construction";
    g.corners[2] = CORNER_NOW;
    EXPECT_EQ(g.Revert(), 1);
    EXPECT_EQ(g.corners[2], CORNER_DEFAULT);
    EXPECT_EQ(g.corners[0], CORNER_NEVER);
    EXPECT_EQ(g.Revert(), 0);

    g.password_delay = 5;
    g.Remember();
    g.password_delay = 9;
    // The delay goes from 9 back to 5, not to the 60 that was read at construction.
    EXPECT_EQ(g.Revert(), 1);
    EXPECT_EQ(g.password_delay, 5) << "Remember moved the remembered copy forward";
}

// One setting is changed per case, so a field left out of either the comparison or the restoring
// fails under its own name.
TEST_F(GeneralSettingsRegistry, RevertNoticesAndRestoresEachSettingAlone)
{
    struct Case {
        const char* what;
        // The changes work on GeneralValues, the part of the dialog that holds the settings. The
        // lambdas capture nothing, which lets them convert to this plain function pointer.
        void (*change)(GeneralValues&);
    } cases[] = {
        {"a corner", [](GeneralValues& v) { v.corners[3] = CORNER_NEVER; }},
        {"mute", [](GeneralValues& v) { v.mute_sound ^= 1; }},
        {"mouse threshold", [](GeneralValues& v) { v.mouse_threshold += 1; }},
        {"mouse threshold index", [](GeneralValues& v) { v.mouse_threshold_index ^= 1; }},
        {"password delay", [](GeneralValues& v) { v.password_delay += 1; }},
        {"password delay unit", [](GeneralValues& v) { v.password_delay_index ^= 1; }},
        {"active configuration", [](GeneralValues& v) { v.active_config ^= 1; }},
    };
    for (const Case& c : cases) {
        GeneralDialog g;
        const GeneralValues read = g;
        c.change(g);
        // Confirms that the change really altered something and that the comparison sees this
        // field; otherwise the check after Revert could pass without meaning.
        EXPECT_FALSE(SameGeneralValues(g, read)) << c.what;
        EXPECT_EQ(g.Revert(), 1) << c.what << " changed";
        EXPECT_TRUE(SameGeneralValues(g, read)) << c.what << " put back";
    }
}

// The delay comes out as the stored number: 120 stays 120 although its unit index is 1.
TEST_F(GeneralSettingsRegistry, GeneralSettingsCarryTheCurrentValues)
{
    values_[kDelay]->SetDword(120);
    values_[kDelayIndex]->SetDword(1);
    values_[kThreshold]->SetDword(400);
    values_[kCorners]->SetString("-YN-");
    values_[kMute]->SetDword(1);
    GeneralSettings s;
    // The filler makes a field that the call fails to set stand out, since 0x5A bytes match none
    // of the numbers expected below.
    std::memset(&s, 0x5A, sizeof s);
    s.size = 99;
    ScrGetGeneralSettings(&s);
    EXPECT_EQ(s.size, 99u) << "left as the caller set it";
    EXPECT_EQ(s.password_delay, 120);
    EXPECT_EQ(s.mouse_threshold, 400);
    EXPECT_EQ(s.corners[0], CORNER_DEFAULT);
    EXPECT_EQ(s.corners[1], CORNER_NOW);
    EXPECT_EQ(s.corners[2], CORNER_NEVER);
    EXPECT_EQ(s.corners[3], CORNER_DEFAULT);
    EXPECT_EQ(s.mute_sound, 1);
    EXPECT_EQ(s.active_config, 0);
}

// The key's access list for the length of a test: only reading allowed, as
// a policy may leave it; the list it had is put back at the end.
class ReadOnlyKey {
public:
    // On any early return restricted_ stays false, so the test can tell that the key was not
    // locked and the destructor does not write back a list it never saved.
    explicit ReadOnlyKey(const char* name)
    {
        // These two rights are just what reading and replacing the access list take. Windows
        // checks access when a key is opened, so this handle can still restore the list after the
        // key refuses new writers.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, READ_CONTROL | WRITE_DAC, &key_) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        // With no buffer this call only reports the size needed, so its failure is expected and
        // its result is not checked.
        RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
        saved_.resize(size);
        if (RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data(), &size) != ERROR_SUCCESS)
            return;
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        PSID everyone = nullptr;
        AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
        BYTE acl_bytes[256];
        PACL acl = reinterpret_cast<PACL>(acl_bytes);
        InitializeAcl(acl, sizeof acl_bytes, ACL_REVISION);
        // The single entry grants reading to everyone. Whatever a list does not grant is refused,
        // so no denying entry is needed. The entry holds its own copy of the SID, which can
        // therefore be freed below.
        AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone);
        SECURITY_DESCRIPTOR descriptor;
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        // The descriptor keeps a pointer to the list, so acl_bytes must live until
        // RegSetKeySecurity has run. Passing a null list here would instead open the key to
        // everyone.
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
        restricted_ = RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
        FreeSid(everyone);
    }
    ~ReadOnlyKey()
    {
        // The old list goes back before the handle is closed, since the handle carries the right
        // to change it.
        if (restricted_)
            RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data());
        if (key_)
            RegCloseKey(key_);
    }
    bool restricted() const { return restricted_; }

private:
    HKEY key_ = nullptr;
    std::vector<BYTE> saved_;
    bool restricted_ = false;
};

TEST_F(GeneralSettingsRegistry, AKeyThatMayOnlyBeReadIsRead)
{
    values_[kDelay]->SetDword(45);
    values_[kThreshold]->SetDword(200);
    values_[kCorners]->SetString("NY-N");
    // Locked only after the values are stored, which needs write access. The object is destroyed
    // at the end of the test body, before the fixture, so the fixture can write to the key again
    // when it puts the old values back.
    ReadOnlyKey read_only(kSettingsKey);
    ASSERT_TRUE(read_only.restricted());
    HKEY key;
    // Shows that the lock works on this platform; without it, the readings below would prove
    // nothing about a read-only key.
    ASSERT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS)
        << "the key refuses full access";
    // A reader that asked for full access would be refused and show the defaults, a delay of 60
    // and a threshold of 0, in place of 45 and 200.
    const GeneralDialog g;
    EXPECT_EQ(g.password_delay, 45);
    EXPECT_EQ(g.mouse_threshold, 200);
    EXPECT_EQ(g.corners[0], CORNER_NEVER);
    EXPECT_EQ(g.corners[1], CORNER_NOW);
    EXPECT_EQ(g.corners[2], CORNER_DEFAULT);
    EXPECT_EQ(g.corners[3], CORNER_NEVER);
}

} // namespace

// The saver's command line: which action each form selects, and what the
// window-handle and previewer arguments read as. No platform involved: the
// caller decides which numbers name windows.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/portable/command_line.h"

namespace {

// One row of the table in EachFormSelectsItsAction: a whole command line, program name included,
// and the parse expected from it. The three argument fields are compared only for Preview and
// ChangePassword rows, so in the other rows their values have no effect.
struct Form {
    const char* line;
    CommandAction action;
    // True when text is left after the letter and its separators, even if it is no number: "/p
    // vantage" has an argument but no number, while "/p" followed only by spaces has neither.
    bool has_argument;
    // True when the argument starts with a readable number. Letters after the digits do not spoil
    // it: "12abc" counts and gives 12.
    bool has_number;
    // Unsigned and 32 bits wide, so 4294967295 and 0x80000010 must come through whole, neither
    // negative nor clamped. Rows without a number expect 0 here.
    uint32_t number;
};

// Gives the action as text, so a failed comparison prints "Preview" against "Config" rather than
// bare enum values.
const char* Name(CommandAction a)
{
    switch (a) {
    case CommandAction::Invalid:
        return "Invalid";
    case CommandAction::ConfigNoParent:
        return "ConfigNoParent";
    case CommandAction::Config:
        return "Config";
    case CommandAction::ChangePassword:
        return "ChangePassword";
    case CommandAction::Preview:
        return "Preview";
    case CommandAction::FullScreen:
        return "FullScreen";
    }
    // Reached only by a value with no case above. Two different values of that kind would both
    // read "?" and compare equal, so a new action needs its own case for the table test to tell it
    // apart.
    return "?";
}

TEST(HostCommandLine, EachFormSelectsItsAction)
{
    // The number rows reach the same 1234 in three bases: 0x4D2 is 4*256 + 13*16 + 2, and the
    // leading zero makes 02322 octal, 2*512 + 3*64 + 2*8 + 2.
    const Form forms[] = {
        // program name only: the configuration dialog with no parent
        {"kosaver.scr", CommandAction::ConfigNoParent, false, false, 0},
        {"kosaver.scr   ", CommandAction::ConfigNoParent, false, false, 0},
        {"\"C:\\Program Files\\kosaver.scr\"", CommandAction::ConfigNoParent, false, false, 0},
        {"\"C:\\Program Files\\kosaver.scr\" /s", CommandAction::FullScreen, false, false, 0},
        // a quoted name without its closing quote
        {"\"C:\\Program Files\\kosaver.scr /s", CommandAction::Invalid, false, false, 0},
        // the full-screen run, however written
        {"kosaver.scr /S", CommandAction::FullScreen, false, false, 0},
        {"kosaver.scr /s", CommandAction::FullScreen, false, false, 0},
        {"kosaver.scr -s", CommandAction::FullScreen, false, false, 0},
        {"kosaver.scr -/s", CommandAction::FullScreen, false, false, 0},
        {"kosaver.scr s", CommandAction::FullScreen, false, false, 0},
        {"kosaver.scr /s 1234", CommandAction::FullScreen, false, false, 0},
        // one '-' and then one '/' only
        {"kosaver.scr //s", CommandAction::Invalid, false, false, 0},
        {"kosaver.scr --s", CommandAction::Invalid, false, false, 0},
        {"kosaver.scr /-s", CommandAction::Invalid, false, false, 0},
        // previews into a numbered window, however the number is written
        {"kosaver.scr /p 1234", CommandAction::Preview, true, true, 1234},
        {"kosaver.scr /p:1234", CommandAction::Preview, true, true, 1234},
        {"kosaver.scr /p0x4D2", CommandAction::Preview, true, true, 1234},
        {"kosaver.scr /P 02322", CommandAction::Preview, true, true, 1234},
        {"kosaver.scr /l 1234", CommandAction::Preview, true, true, 1234},
        {"kosaver.scr /p : : 77", CommandAction::Preview, true, true, 77},
        {"kosaver.scr /p 4294967295", CommandAction::Preview, true, true, 0xFFFFFFFFu},
        {"kosaver.scr /p 0x80000010", CommandAction::Preview, true, true, 0x80000010u},
        {"kosaver.scr /p 12abc", CommandAction::Preview, true, true, 12},
        {"kosaver.scr /p", CommandAction::Preview, false, false, 0},
        {"kosaver.scr /p   ", CommandAction::Preview, false, false, 0},
        {"kosaver.scr /p vantage", CommandAction::Preview, true, false, 0},
        // the change-password dialog, with or without its owner
        {"kosaver.scr /a", CommandAction::ChangePassword, false, false, 0},
        {"kosaver.scr /A 5678", CommandAction::ChangePassword, true, true, 5678},
        {"kosaver.scr /a:0x10", CommandAction::ChangePassword, true, true, 16},
        {"kosaver.scr /a foo", CommandAction::ChangePassword, true, false, 0},
        // the configuration dialog; a handle after it changes nothing
        {"kosaver.scr /c", CommandAction::Config, false, false, 0},
        {"kosaver.scr /C:1234", CommandAction::Config, false, false, 0},
        // anything else
        {"kosaver.scr /x", CommandAction::Invalid, false, false, 0},
        {"kosaver.scr /", CommandAction::Invalid, false, false, 0},
        {"kosaver.scr -", CommandAction::Invalid, false, false, 0},
        {"kosaver.scr 1234", CommandAction::Invalid, false, false, 0},
    };
    for (const Form& f : forms) {
        const CommandLine parsed = ParseCommandLineText(f.line);
        // Adds the command line to every failure reported in the rest of this iteration; without
        // it a failure would not say which row it came from.
        SCOPED_TRACE(f.line);
        EXPECT_STREQ(Name(parsed.action), Name(f.action));
        // The argument fields matter only to the two actions that use a window or a name. For
        // "/C:1234" the row says there is no number, but nothing here holds the parser to that.
        if (f.action == CommandAction::Preview || f.action == CommandAction::ChangePassword) {
            EXPECT_EQ(parsed.has_argument, f.has_argument);
            EXPECT_EQ(parsed.has_number, f.has_number);
            EXPECT_EQ(parsed.number, f.number);
        }
    }
}

// A null pointer is not the same as a line holding just the program name: the first gives Invalid,
// the second ConfigNoParent.
TEST(HostCommandLine, NoCommandLineIsInvalid)
{
    EXPECT_EQ(ParseCommandLineText(nullptr).action, CommandAction::Invalid);
}

// The option skips the program name and the "-/" prefix but is otherwise left as typed: the letter
// keeps its case and the words after it are not split. NamesPreviewer is tested below with text of
// this same shape, letter first.
TEST(HostCommandLine, TheOptionStartsAtTheLetter)
{
    const char* line = "kosaver.scr -/P vantage extra";
    const CommandLine parsed = ParseCommandLineText(line);
    // An assertion that ends the test on null, since there would be no text left to compare.
    ASSERT_NE(parsed.option, nullptr);
    EXPECT_STREQ(parsed.option, "P vantage extra");
}

// The rule these rows fix: skip one letter, then spaces, then match one whole word without regard
// to case. The word must end where the name ends, so both the longer "vantages" and the shorter
// "vant" fail. An empty option has no letter to skip and must give false.
TEST(HostCommandLine, ThePreviewerIsAskedForByItsNameAfterTheLetter)
{
    struct Case {
        const char* option;
        bool names;
    } cases[] = {
        {"p vantage", true},
        {"p VANTAGE", true},
        {"p    Vantage", true},
        {"pvantage", true},              // the word starts right after the letter
        {"p vantage 1234 more", true},   // further words change nothing
        {"p vantages", false},
        {"p vant", false},
        {"p :vantage", false},           // only spaces are skipped before the name
        {"p 1234", false},
        {"p", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        EXPECT_EQ(NamesPreviewer(c.option, "vantage"), c.names);
    }
}

TEST(HostCommandLine, LowerCasingTouchesOnlyAsciiLetters)
{
    // An array rather than a pointer to the literal, because the text is changed in place. The
    // byte 0xC4 is an accented capital in Latin-1, which a locale-aware conversion could turn into
    // 0xE4; it must stay as it is while the Z after it is lowered.
    char text[] = "Vantage-2 \xC4Z";
    LowerCaseAscii(text);
    EXPECT_STREQ(text, "vantage-2 \xC4z");
}

} // namespace

// The look a test program's sheets are laid out in: the dialog font and the
// screen's DPI. Wine picks the dialog font from what the machine has (its
// own fonts when fonts-wine is installed, else Liberation Sans, else DejaVu
// Sans), so the layout tests run once more in each look of their own:
// KOSAVER_TEST_LOOK=FONT-DPI (liberation or dejavu, 96 or 192) names it.
// Wine reads both settings when a process starts, so the program sets them
// in the prefix's registry, runs itself again in that look and puts back
// what was there.
#pragma once

#include <string>

namespace config_test {

struct Look {
    std::string name;  // "liberation-192"; empty for the machine's own look
    std::string face;  // the dialog font's family, "Liberation Sans"
    int dpi = 96;
};

// The look the environment asks for: false with why when it names none
// that exists. No variable is the machine's own look.
bool RequestedLook(Look* look, std::string* why);

// In the program's first run with a look asked for: sets it up, runs this
// program again with the same command line and returns its exit code, or -1
// (with the reason said) when it could not. In the run inside the look, or
// with none asked for, returns -2 and does nothing.
int RunInLook(const Look& look);

// Inside the look: whether Wine really gave the dialog font and the DPI it
// names. When it did not, why says so, and missing is set when the font is
// not installed at all (scripts/install-deps installs it); a machine with
// Wine's own fonts keeps them over any other, which is no fault.
bool LookTookEffect(const Look& look, std::string* why, bool* missing);

} // namespace config_test

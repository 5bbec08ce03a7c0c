// Reading the saver's command line, kept free of the platform so that both
// builds test it. Which windows exist and what the foreground window is are
// the platform's part; this says what the line asks for.
#pragma once

#include <cstdint>

enum class CommandAction {
    Invalid,         // nothing recognisable: the run ends with exit code 2
    ConfigNoParent,  // no argument at all: the configuration dialog with no parent
    Config,          // c: the configuration dialog over the foreground window
    ChangePassword,  // a: the change-password dialog
    Preview,         // p or l: a preview inside a given window
    FullScreen,      // s: the full-screen saver
};

struct CommandLine {
    CommandAction action;
    const char* option;  // from the option letter on: what the previewer lookup reads
    bool has_argument;   // something follows the letter after spaces and ':'
    bool has_number;     // and it begins with an integer (decimal, 0x-hex or 0-octal)
    uint32_t number;     // that integer, as the bits of a window handle
};

// The action of a whole process command line, program name included.
CommandLine ParseCommandLineText(const char* line);

// Whether the first word after the option letter (and any spaces), lower-cased,
// is lower_name: the companion previewer is asked for by name.
bool NamesPreviewer(const char* option, const char* lower_name);

// ASCII lower-casing in place.
void LowerCaseAscii(char* text);

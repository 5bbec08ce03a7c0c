// What the saver makes of a command line, read by the host's own parser, for
// scripts that start it (scripts/run) and need to know beforehand what it will
// show and how it ends:
//   saver_command_line [ARGS...]
// The arguments are joined with blanks behind a program name, as the saver
// receives them. Prints one line:
//   fullscreen          /s: the saver full screen
//   preview previewer   /p vantage: a preview inside the companion previewer
//   preview window N    /p N: a preview inside the window with handle N, if
//                       the platform has such a window (else it ends with 2)
//   config              /c: the configuration sheet over the window in front
//   config unowned      no argument: the same sheet with no owner
//   password            /a: the dialog to change the password
//   refused             anything else: nothing is shown, exit code 2

#include <cstdio>
#include <string>

#include "host/portable/command_line.h"

namespace {

// The companion previewer's name as the host's string table holds it, lower
// cased (tests/tools/command_lines checks the two agree).
constexpr char kPreviewerName[] = "vantage";

} // namespace

int main(int argc, char** argv)
{
    std::string line = "kosaver.scr";
    for (int i = 1; i < argc; ++i)
        line += std::string(" ") + argv[i];
    const CommandLine parsed = ParseCommandLineText(line.c_str());
    switch (parsed.action) {
    case CommandAction::FullScreen:
        std::puts("fullscreen");
        break;
    case CommandAction::Preview:
        // As the host decides: the previewer by name first, then a handle.
        if (NamesPreviewer(parsed.option, kPreviewerName))
            std::puts("preview previewer");
        else if (parsed.has_argument && parsed.has_number)
            std::printf("preview window %lu\n", static_cast<unsigned long>(parsed.number));
        else
            std::puts("refused");
        break;
    case CommandAction::Config:
        std::puts("config");
        break;
    case CommandAction::ConfigNoParent:
        std::puts("config unowned");
        break;
    case CommandAction::ChangePassword:
        std::puts("password");
        break;
    case CommandAction::Invalid:
        std::puts("refused");
        break;
    }
    return 0;
}

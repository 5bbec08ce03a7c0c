// The command lines of the tools (render, bench, winbench, soak): options
// "--name VALUE" and flags "--name", described once in a table that both
// reads the command line and prints the help, with one-line errors that name
// what is wrong.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modes/mode.h"

// The largest side a tool or the web page gives a canvas, in pixels.
constexpr int kMaxCanvasSide = 16384;

struct ToolOption {
    const char* name;       // "--mode"
    const char* value;      // what follows it in the usage ("NAME"), or null for a flag
    bool required;
    const char* help;       // one line for --help
    // Reads the value (null for a flag): an empty string when it is sound,
    // else the error.
    std::function<std::string(const char* value)> read;
};

// The names of the catalogue's modes, separated by blanks.
inline std::string mode_names()
{
    std::string names;
    for (const ModeEntry& entry : mode_catalogue)
        names += (names.empty() ? "" : " ") + std::string(entry.name);
    return names;
}

// True when the command line asks for the help.
inline bool wants_usage(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    return false;
}

// Reads argv[1..] against the table: an empty string for a sound command line,
// else one line naming the fault: an unknown option, a missing value, a value
// its reader refuses, or every required option that is missing.
inline std::string parse_tool_options(int argc, char** argv, const std::vector<ToolOption>& options)
{
    std::vector<bool> given(options.size(), false);
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        size_t k = 0;
        while (k < options.size() && word != options[k].name)
            ++k;
        if (k == options.size())
            return word[0] == '-' ? "unknown option " + word : "unexpected argument " + word;
        const char* value = nullptr;
        if (options[k].value) {
            if (i + 1 >= argc)
                return "missing value after " + word;
            value = argv[++i];
        }
        const std::string error = options[k].read(value);
        if (!error.empty())
            return error;
        given[k] = true;
    }
    std::string missing;
    for (size_t k = 0; k < options.size(); ++k)
        if (options[k].required && !given[k])
            missing += (missing.empty() ? "" : ", ") + std::string(options[k].name);
    if (!missing.empty())
        return "missing " + missing + " (see --help)";
    return "";
}

// The usage line: the program, then each option, the optional ones in brackets.
inline std::string tool_usage(const char* program, const std::vector<ToolOption>& options)
{
    std::string usage = std::string("usage: ") + program;
    for (const ToolOption& option : options) {
        std::string item = option.name;
        if (option.value)
            item += std::string(" ") + option.value;
        usage += option.required ? " " + item : " [" + item + "]";
    }
    return usage;
}

// The help: the usage line, what the tool does, one line per option, and the
// modes, wrapped to fit a terminal.
inline std::string tool_help(const char* program, const char* summary, const std::vector<ToolOption>& options)
{
    std::string help = tool_usage(program, options) + "\n" + summary + "\n";
    size_t width = 0;
    for (const ToolOption& option : options)
        width = std::max(width, std::strlen(option.name) + (option.value ? std::strlen(option.value) + 1 : 0));
    for (const ToolOption& option : options) {
        std::string item = option.name;
        if (option.value)
            item += std::string(" ") + option.value;
        item.resize(width, ' ');
        help += "  " + item + "  " + (option.required ? "required: " : "") + option.help + "\n";
    }
    std::string line = "Modes:";
    for (const ModeEntry& entry : mode_catalogue) {
        if (line.size() + 1 + std::strlen(entry.name) > 78) {
            help += line + "\n";
            line = "      ";
        }
        line += std::string(" ") + entry.name;
    }
    return help + line + "\n";
}

// Readers for the table.

// A whole decimal number in [min, max] into *out; `what` names it in the error
// ("bad tick count 0 (1..100000000)").
template <typename Number>
std::function<std::string(const char*)> read_number(Number* out, long min, long max, const char* what)
{
    return [=](const char* text) -> std::string {
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(text, &end, 10);
        if (errno || end == text || *end || v < min || v > max)
            return std::string("bad ") + what + " " + text + " (" + std::to_string(min) + ".." +
                   std::to_string(max) + ")";
        *out = static_cast<Number>(v);
        return "";
    };
}

// A catalogue mode by name: its name as the catalogue spells it into *name,
// and its row into *row when given.
inline std::function<std::string(const char*)> read_mode(const char** name, int* row = nullptr)
{
    return [=](const char* text) -> std::string {
        const int found = find_mode(text);
        if (found < 0)
            return std::string("unknown mode ") + text + " (modes: " + mode_names() + ")";
        *name = mode_catalogue[found].name;
        if (row)
            *row = found;
        return "";
    };
}

// A size WxH, each side from 1 to max_side.
inline std::function<std::string(const char*)> read_size(int* width, int* height, int max_side)
{
    return [=](const char* text) -> std::string {
        int w = 0, h = 0;
        char extra = 0;
        if (std::sscanf(text, "%dx%d%c", &w, &h, &extra) != 2 || w < 1 || h < 1 || w > max_side || h > max_side)
            return std::string("bad size ") + text + " (WxH, 1.." + std::to_string(max_side) + ")";
        *width = w;
        *height = h;
        return "";
    };
}

// Any text.
inline std::function<std::string(const char*)> read_text(const char** out)
{
    return [=](const char* text) -> std::string {
        *out = text;
        return "";
    };
}

// A flag: sets *out.
inline std::function<std::string(const char*)> read_flag(bool* out)
{
    return [=](const char*) -> std::string {
        *out = true;
        return "";
    };
}

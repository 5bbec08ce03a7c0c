#include "host/portable/command_line.h"

#include <cstdlib>
#include <cstring>

namespace {

const char* SkipSpaces(const char* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

const char* SkipSpacesAndColons(const char* p)
{
    while (*p == ' ' || *p == ':')
        ++p;
    return p;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// After the option letter: the argument and the integer it begins with, read
// as the "%i" conversion reads one (decimal, 0x-hex, 0-octal, with a sign),
// kept as 32 bits so that any handle value can be written in decimal or hex.
void ReadArgument(const char* after_letter, CommandLine& parsed)
{
    const char* p = SkipSpacesAndColons(after_letter);
    parsed.has_argument = *p != '\0';
    char* end = nullptr;
    const long long value = std::strtoll(p, &end, 0);
    parsed.has_number = end != p;
    parsed.number = parsed.has_number ? static_cast<uint32_t>(value) : 0;
}

} // namespace

CommandLine ParseCommandLineText(const char* line)
{
    CommandLine parsed{CommandAction::Invalid, nullptr, false, false, 0};
    if (!line)
        return parsed;

    // The program name: quoted up to the closing quote, else up to the first space.
    const char* p = line;
    if (*p == '"') {
        p = std::strchr(p + 1, '"');
        if (!p)
            return parsed;
        ++p;
    } else {
        while (*p && *p != ' ')
            ++p;
    }

    p = SkipSpaces(p);
    if (*p == '\0') {
        parsed.action = CommandAction::ConfigNoParent;
        return parsed;
    }
    if (*p == '-')
        ++p;
    if (*p == '/')
        ++p;

    parsed.option = p;
    switch (LowerAscii(*p)) {
    case 'a':
        parsed.action = CommandAction::ChangePassword;
        ReadArgument(p + 1, parsed);
        break;
    case 'c':
        parsed.action = CommandAction::Config;
        break;
    case 'p':
    case 'l':
        parsed.action = CommandAction::Preview;
        ReadArgument(p + 1, parsed);
        break;
    case 's':
        parsed.action = CommandAction::FullScreen;
        break;
    default:
        parsed.option = nullptr;
        break;
    }
    return parsed;
}

bool NamesPreviewer(const char* option, const char* lower_name)
{
    if (!option || *option == '\0')
        return false;
    const char* word = SkipSpaces(option + 1);
    const size_t length = std::strcspn(word, " ");
    if (length != std::strlen(lower_name))
        return false;
    for (size_t i = 0; i < length; ++i)
        if (LowerAscii(word[i]) != lower_name[i])
            return false;
    return true;
}

void LowerCaseAscii(char* text)
{
    for (; *text; ++text)
        *text = LowerAscii(*text);
}

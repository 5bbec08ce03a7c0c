// The README's table of the modes says what the catalogue says: every row, in
// catalogue order, with the period the saver asks for between two frames.
// The descriptions there are the README's own words for a reader; each row
// must have one.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modes/mode.h"
#include "tools/canvas_run.h"

namespace {

struct ReadmeRow {
    std::string name, description, period;
};

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The cells of a table line "| a | b | c |".
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream in(line.substr(1));
    std::string cell;
    while (std::getline(in, cell, '|'))
        out.push_back(trimmed(cell));
    return out;
}

// The rows of the table headed "| Mode | What it shows | Period |".
std::vector<ReadmeRow> readme_mode_rows()
{
    std::ifstream readme(KOSAVER_SOURCE_DIR "/README.md");
    std::vector<ReadmeRow> rows;
    std::string line;
    bool in_table = false;
    while (std::getline(readme, line)) {
        if (line == "| Mode | What it shows | Period |") {
            in_table = true;
            std::getline(readme, line);  // the separator
            continue;
        }
        if (!in_table)
            continue;
        if (line.empty() || line[0] != '|')
            break;
        const std::vector<std::string> c = cells(line);
        rows.push_back({c.size() > 0 ? c[0] : "", c.size() > 1 ? c[1] : "", c.size() > 2 ? c[2] : ""});
    }
    return rows;
}

TEST(Readme, TheModeTableListsEveryRowWithItsPeriod)
{
    const std::vector<ReadmeRow> rows = readme_mode_rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kModeCount)) << "rows in the README's mode table";
    for (int row = 0; row < kModeCount; ++row) {
        const ReadmeRow& r = rows[static_cast<size_t>(row)];
        SCOPED_TRACE(mode_catalogue[row].name);
        EXPECT_EQ(r.name, mode_catalogue[row].name);
        EXPECT_FALSE(r.description.empty());
        CanvasRun run(row, 1766361600, 64, 48);
        EXPECT_EQ(r.period, std::to_string(run.tick()) + " ms") << "the period the saver asks for";
    }
}

} // namespace

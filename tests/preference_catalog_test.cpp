// The table of preferences against what the writer really writes: every line
// of every file the writer can make names a preference the table explains,
// and `explain` lists exactly the lines an optimize writes.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <utility>

#include "cli/explain.h"
#include "cli/help_page.h"
#include "optimizer/preference_catalog.h"
#include "optimizer/preference_writer.h"
#include "optimizer/saved_choices.h"

namespace zephrix {
namespace {

using Line = std::pair<std::string, std::string>;

// The name and bare value of each line of a preference file.
std::multiset<Line> ParseLines(const std::string& file) {
    std::multiset<Line> lines;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find("\r\n", start);
        if (end == std::string::npos) end = file.size();
        const std::string line = file.substr(start, end - start);
        const std::string prefix = "user_pref(\"";
        const std::size_t quote = line.find("\", ");
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(");")) << line;
        if (quote != std::string::npos && line.size() >= quote + 5) {
            lines.emplace(line.substr(prefix.size(), quote - prefix.size()),
                          line.substr(quote + 3, line.size() - quote - 5));
        }
        start = end + 2;
    }
    return lines;
}

std::vector<Choices> EveryKindOfChoice() {
    std::vector<Choices> all;
    for (SpeedMode mode : {kFast, kMedium, kSlow}) {
        for (CheckState state : {kUnchecked, kChecked}) {
            for (bool clickOnly : {true, false}) {
                Choices c;
                c.speedMode = mode;
                c.checkStates.fill(state);
                c.clickOnly = clickOnly;
                c.sliderValue = 1200;
                all.push_back(c);
            }
        }
    }
    return all;
}

TEST(PreferenceCatalogTest, EveryWrittenPreferenceIsExplainedAndExplainListsExactlyWhatIsWritten) {
    std::set<std::string> written;
    for (const Choices& choices : EveryKindOfChoice()) {
        const std::optional<std::string> block = ComposeMiscTweakBlock(SelectionText(choices));
        ASSERT_TRUE(block.has_value());
        const std::multiset<Line> fileLines = ParseLines(ComposeUserJs(choices.speedMode, *block));
        ASSERT_FALSE(fileLines.empty());

        std::multiset<Line> withoutMarkers;
        for (const Line& line : fileLines) {
            EXPECT_FALSE(DescribePreference(line.first).empty()) << line.first << " is not in the table";
            written.insert(line.first);
            if (!line.first.starts_with("didezuv.zephrix.")) withoutMarkers.insert(line);
        }

        std::ostringstream text;
        const nlohmann::json explained = cli::ExplainChoices(choices, text);
        std::multiset<Line> explainedLines;
        for (const nlohmann::json& entry : explained) {
            explainedLines.emplace(entry["name"], entry["value"]);
            EXPECT_EQ(entry["description"], std::string(DescribePreference(entry["name"].get<std::string>())));
            EXPECT_NE(text.str().find("  " + entry["name"].get<std::string>() + " = " +
                                      entry["value"].get<std::string>() + "\n"),
                      std::string::npos);
        }
        EXPECT_EQ(explainedLines, withoutMarkers) << text.str();
    }
    // The table holds no entry the writer never writes, and no name twice.
    std::set<std::string> table;
    for (const PreferenceInfo& info : PreferenceCatalog()) {
        EXPECT_TRUE(table.insert(info.name).second) << info.name << " twice";
        EXPECT_FALSE(std::string_view(info.description).empty()) << info.name;
    }
    EXPECT_EQ(table, written);
}

// The help page shows every preference of the table with its line, the
// speed modes' exact values, every tweak and the backup question.
TEST(PreferenceCatalogTest, TheHelpPageShowsTheWholeTable) {
    const std::string page = cli::HelpPageHtml();
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
    EXPECT_TRUE(page.ends_with("</html>\n"));
    for (const PreferenceInfo& info : PreferenceCatalog()) {
        EXPECT_NE(page.find("<code>" + std::string(info.name) + "</code>"), std::string::npos) << info.name;
        EXPECT_NE(page.find(info.description), std::string::npos) << info.name;
    }
    // The modes side by side: each preference's row holds each mode's value
    // in that mode's column, and is marked when the modes differ.
    for (const SpeedMode mode : {kFast, kMedium, kSlow}) {
        for (const PreferenceSetting& setting : SpeedModeSettings(mode)) {
            const std::size_t row = page.find("<td><code>" + std::string(setting.name) + "</code>");
            ASSERT_NE(row, std::string::npos) << setting.name;
            const std::size_t rowEnd = page.find("</tr>", row);
            std::size_t cell = page.find("</td>", row);
            for (int column = 0; column < mode; ++column) cell = page.find("</td>", cell + 1);
            const std::size_t start = cell + 5;
            EXPECT_EQ(page.substr(start, page.find("</td>", start) - start),
                      "<td><code>" + std::string(setting.value) + "</code>")
                << setting.name << " in mode " << mode;
            EXPECT_LT(cell, rowEnd);
        }
    }
    // Medium leaves out one preference Fast writes; that row is marked.
    EXPECT_NE(page.find("<tr class=\"differs\">"), std::string::npos);
    EXPECT_NE(page.find("&#9733; first start"), std::string::npos);
    EXPECT_NE(page.find("<h2>Contents</h2>"), std::string::npos);
    for (const TweakRow& row : kTweakTable) EXPECT_NE(page.find(row.caption), std::string::npos) << row.caption;
    EXPECT_NE(page.find("&quot;Backup file is already exist. Do you want to overwrite it?&quot;"), std::string::npos);
}

}  // namespace
}  // namespace zephrix

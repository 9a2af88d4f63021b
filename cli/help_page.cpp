/*
 * Builds the HTML help page as one string, with its tables taken from the data the program uses:
 * the speed mode settings, the tweak table, the menu delay bounds, the marker keys, and the
 * command and option tables. HelpPageHtml writes fixed sections in order into an ostringstream.
 * Each contents link points to the id of a later h2. Text from those tables goes through Escape
 * before it goes into an element or an attribute. Names from kTweakNames, kModeNames, commands and
 * options are written as they are.
 */
#include "cli/help_page.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>
#include <string_view>

#include "cli/command_table.h"
#include "cli/json_output.h"
#include "optimizer/backup_restore.h"
#include "optimizer/preference_catalog.h"
#include "optimizer/saved_choices.h"
#include "optimizer/tweak_selection.h"
#include "zephrix_version.h"

namespace zephrix::cli {
namespace {

// Replaces the four characters that matter in HTML text and in double-quoted attributes; a single
// quote is left as it is. For example a<b & "c" becomes a&lt;b &amp; &quot;c&quot;.
std::string Escape(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Writes one row of three cells, the preference name, the value and the catalog's description, to
// match the headers of kTableHead.
void Row(std::ostream& out, std::string_view name, std::string_view value) {
    out << "<tr><td><code>" << Escape(name) << "</code></td><td><code>" << Escape(value) << "</code></td><td>"
        << Escape(DescribePreference(name)) << "</td></tr>\n";
}

// Header of the three-column table that Row fills; each section writes it after its paragraph and
// closes the table itself with </table>.
constexpr const char* kTableHead =
    "<table>\n<tr><th>Preference</th><th>Value</th><th>What it does</th></tr>\n";

}  // namespace

std::string HelpPageHtml() {
    std::ostringstream out;
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        << "<title>" << Escape(version::kTitle) << " " << version::kDisplay << " - Help</title>\n"
        << "<style>\n"
           "body { font-family: sans-serif; max-width: 52em; margin: 2em auto; padding: 0 1em; line-height: 1.5;"
           " color: #1a1a1a; background: #fdfdfd; }\n"
           "h1, h2, h3 { color: #1d3f73; }\n"
           "table { border-collapse: collapse; width: 100%; margin: 0.5em 0 1.5em; }\n"
           "th, td { border: 1px solid #c8ced8; padding: 0.3em 0.5em; text-align: left; vertical-align: top; }\n"
           "th { background: #e8eef7; }\n"
           "tr.differs td { background: #fff4d6; }\n"
           "code, pre { font-family: monospace; }\n"
           "pre { background: #f0f2f5; padding: 0.6em; overflow-x: auto; }\n"
           "</style>\n</head>\n<body>\n";
    out << "<h1>" << Escape(version::kTitle) << " " << version::kDisplay << "</h1>\n"
        << "<p>Didezuv Zephrix tunes the Didezuv web browser: it rewrites <code>user.js</code>, the preference "
           "file of your default Didezuv profile, with the preferences listed below. It also takes its own old "
           "values back out of Didezuv's <code>prefs.js</code> (<a href=\"#didezuv\">why</a>), and it never "
           "writes while Didezuv runs with the profile.</p>\n";

    // Each link here must match an id given to an h2 further down; renaming one without the other
    // leaves a dead link.
    out << "<nav aria-label=\"Contents\">\n<h2>Contents</h2>\n<ol>\n"
           "<li><a href=\"#speed\">Speed modes side by side</a></li>\n"
           "<li><a href=\"#tweaks\">Tweaks</a></li>\n"
           "<li><a href=\"#menus\">Menus</a></li>\n"
           "<li><a href=\"#saved\">Your choices, saved</a></li>\n"
           "<li><a href=\"#backup\">Backup and restore</a></li>\n"
           "<li><a href=\"#didezuv\">Didezuv's own files: prefs.js and the profile lock</a></li>\n"
           "<li><a href=\"#cli\">The command-line tool</a></li>\n"
           "</ol>\n</nav>\n";

    // One row per preference any mode writes, one column per mode: a row
    // whose values differ between the modes is marked.
    out << "<h2 id=\"speed\">Speed modes side by side</h2>\n<p>Pick the mode that matches your Internet "
           "connection; each writes a fixed block of preferences. Rows marked <strong>&#9670; differs</strong> "
           "are where the modes part; &mdash; means the mode does not write that preference. The window "
           "starts with <strong>" << Escape(kSpeedModeCaptions[kFast]) << "</strong> (marked "
           "&#9733; first start).</p>\n";
    // The union of the names the three modes write, in first-seen order: Fast's names first, then
    // any name that only Medium or Slow writes.
    std::vector<std::string> names;
    for (const SpeedMode mode : {kFast, kMedium, kSlow}) {
        for (const PreferenceSetting& setting : SpeedModeSettings(mode)) {
            if (std::find(names.begin(), names.end(), setting.name) == names.end()) names.emplace_back(setting.name);
        }
    }
    // The value a mode writes for a name, or an empty string when the mode does not write it; the
    // row loop shows an empty value as a dash.
    const auto valueIn = [](SpeedMode mode, const std::string& name) -> std::string {
        for (const PreferenceSetting& setting : SpeedModeSettings(mode)) {
            if (name == setting.name) return setting.value;
        }
        return {};
    };
    out << "<table class=\"modes\">\n<tr><th>Preference</th>";
    for (const SpeedMode mode : {kFast, kMedium, kSlow}) {
        // The column heading keeps the caption up to its first space, and the title attribute
        // holds the full caption. A caption with no space is kept whole, because find returns npos
        // and substr(0, npos) takes everything.
        std::string caption = kSpeedModeCaptions[static_cast<std::size_t>(mode)];
        caption = caption.substr(0, caption.find(' '));
        out << "<th title=\"" << Escape(kSpeedModeCaptions[static_cast<std::size_t>(mode)]) << "\">"
            << Escape(caption) << " <code>--mode " << kModeNames[static_cast<std::size_t>(mode)] << "</code>"
            << (mode == kFast ? " &#9733; first start" : "") << "</th>";
    }
    out << "<th>What it does</th></tr>\n";
    for (const std::string& name : names) {
        const std::string fast = valueIn(kFast, name);
        // A row differs when Medium or Slow gives a value other than Fast's, and a missing value
        // compares as empty. For example, a name that only Slow writes compares empty against
        // Slow's value, so it is marked.
        const bool differs = valueIn(kMedium, name) != fast || valueIn(kSlow, name) != fast;
        out << "<tr" << (differs ? " class=\"differs\"" : "") << "><td><code>" << Escape(name) << "</code>"
            << (differs ? " <strong>&#9670; differs</strong>" : "") << "</td>";
        for (const SpeedMode mode : {kFast, kMedium, kSlow}) {
            const std::string value = valueIn(mode, name);
            if (value.empty()) {
                out << "<td>&mdash;</td>";
            } else {
                out << "<td><code>" << Escape(value) << "</code></td>";
            }
        }
        out << "<td>" << Escape(DescribePreference(name)) << "</td></tr>\n";
    }
    out << "</table>\n";

    out << "<h2 id=\"tweaks\">Tweaks</h2>\n<p>Each check box writes one preference, checked or not:</p>\n"
        << "<table>\n<tr><th>Check box</th><th>Name on the command line</th><th>Preference</th>"
           "<th>Checked</th><th>Not checked</th><th>At first start</th><th>What it does</th></tr>\n";
    // The first-start column comes from DesignTimeChoices, indexed in step with kTweakTable and
    // kTweakNames.
    const Choices firstStart = DesignTimeChoices();
    for (std::size_t i = 0; i < kTweakTable.size(); ++i) {
        const TweakRow& row = kTweakTable[i];
        out << "<tr><td>" << Escape(row.caption) << "</td><td><code>" << kTweakNames[i] << "</code></td><td><code>"
            << Escape(row.preference) << "</code></td><td><code>" << row.valueWhenChecked << "</code></td><td><code>"
            << row.valueWhenUnchecked << "</code></td><td>"
            << (firstStart.checkStates[i] == kChecked ? "&#9733; checked" : "not checked") << "</td><td>"
            << Escape(DescribePreference(row.preference))
            << "</td></tr>\n";
    }
    out << "</table>\n";

    // The range is printed from kMinMenuDelay and kMaxMenuDelay, so the text follows any change to
    // those limits.
    out << "<h2 id=\"menus\">Menus</h2>\n<p>Submenus open only on a mouse click, or by themselves after a delay "
           "from " << kMinMenuDelay << " to " << kMaxMenuDelay << " milliseconds. The window starts with "
           "&#9733; click only.</p>\n" << kTableHead;
    // One row for the menu delay preference; its value cell is prose, kClickOnlyDelay or the
    // chosen delay, not one literal value.
    Row(out, kMenuDelayPreference, std::to_string(kClickOnlyDelay) + " (click only), or the delay");
    out << "</table>\n";

    // The example code is built by BuildTweakStateCode from the first-start choices, so the page
    // shows whatever that function produces for them.
    const std::string firstCode = BuildTweakStateCode(SelectionText(DesignTimeChoices()));
    out << "<h2 id=\"saved\">Your choices, saved</h2>\n<p>Your choices are kept in <code>user.js</code> itself, "
           "in two preferences of the tool's own at its end: the <em>saved-choices markers</em>. Didezuv has no "
           "such preferences and passes them by; the window reads them at its next start to show the same "
           "choices, <code>zephrix</code> starts from them, and <code>zephrix status</code> and "
           "<code>zephrix profiles</code> say &quot;saved choices&quot; when a <code>user.js</code> holds them. "
           "Without them (no <code>user.js</code>, or one the tool did not write) the window starts with the "
           "first-start choices marked &#9733; above.</p>\n" << kTableHead;
    // The two marker rows name the keys through their constants; the value column is a
    // description, not a value.
    Row(out, kTweakMarkerKey, "the code of the tweaks and the menu delay");
    Row(out, kSpeedModeKey, "0 Fast, 1 Medium, 2 Slow");
    // The sentence hard-codes 0: for a checked first tweak, so it holds only while kTweakTable[0]
    // writes false when checked.
    out << "</table>\n<p>The code holds one <code>1:</code> or <code>0:</code> per tweak, in the order of the "
           "tweaks table, for the value written (<code>true</code> or <code>false</code>, so a checked "
           "&quot;" << Escape(kTweakTable[0].caption) << "&quot; gives <code>0:</code>), then the menu delay in "
           "five digits, " << kClickOnlyDelay << " for click only. At first start it is <code>"
        << Escape(firstCode) << "</code>.</p>\n";

    // The question is quoted from kOverwriteBackupQuestion, so the page shows the same words the
    // backup asks.
    out << "<h2 id=\"backup\">Backup and restore</h2>\n<p>Backup copies <code>user.js</code> to <code>user.def"
           "</code> beside it; when a backup exists, you are asked first (&quot;" << Escape(kOverwriteBackupQuestion)
        << "&quot;). Restore puts <code>user.def</code> back in place of <code>user.js</code>. Every file is "
           "replaced in one step: when anything fails, the old file keeps its bytes. A <code>user.js</code> "
           "that already holds exactly the new bytes is not rewritten. A <code>user.js</code> of your own "
           "(none of our saved choices in it) is kept as <code>user.def</code> before the first Optimize "
           "replaces it, when there is no backup yet, and you are told so.</p>\n";

    out << "<h2 id=\"didezuv\">Didezuv's own files: prefs.js and the profile lock</h2>\n<p>Didezuv reads its "
           "own <code>prefs.js</code> at each start, then <code>user.js</code> on top of it, and when it exits "
           "it writes every value that differs from its default into <code>prefs.js</code>: values our "
           "<code>user.js</code> gave included, which would stay in force after <code>user.js</code> stops "
           "giving them (after a restore, or Slow then Fast). So whenever <code>user.js</code> is replaced "
           "(Optimize, restore), each line of <code>prefs.js</code> that holds one of our preferences with "
           "the value the old <code>user.js</code> gave, where the new one no longer gives it, is taken out. "
           "Everything else in <code>prefs.js</code> stays byte for byte, your own settings included.</p>\n"
           "<p>What cannot be brought back: a value you had set in Didezuv itself for one of these "
           "preferences before the first Optimize was overwritten by Didezuv while our <code>user.js</code> "
           "was in force; after a restore that preference is at Didezuv's default.</p>\n"
           "<p>While Didezuv runs with the profile (it holds the profile's lock), nothing is written: the "
           "window asks you to close Didezuv and press Retry; <code>zephrix optimize</code> and "
           "<code>restore</code> stop with one line, and <code>--force</code> writes <code>user.js</code> "
           "for Didezuv's next start, leaving <code>prefs.js</code> to Didezuv. <code>zephrix status</code> "
           "says whether Didezuv runs.</p>\n";

    out << "<h2 id=\"cli\">The command-line tool</h2>\n<p><code>zephrix</code> does what the window does, "
           "through the same code. Options go before or after the command.</p>\n<table>\n"
           "<tr><th>Command</th><th>What it does</th><th>Options</th></tr>\n";
    // One row per command. Its options cell lists, in kOptions order, each option whose bit is set
    // in command.options, leaving out --help, separated by commas. An option that takes a value
    // shows its placeholder after a space.
    for (const CommandRow& command : kCommands) {
        out << "<tr><td><code>zephrix " << command.name << "</code></td><td>" << Escape(command.summary)
            << "</td><td>";
        bool first = true;
        for (const OptionRow& option : kOptions) {
            if ((command.options & Bit(option.id)) == 0 || option.id == OptionId::kHelp) continue;
            out << (first ? "" : ", ") << "<code>" << option.name
                << (option.value.empty() ? "" : " " + Escape(option.value)) << "</code>";
            first = false;
        }
        out << "</td></tr>\n";
    }
    out << "</table>\n<p>Every command works on the profile Didezuv uses (<code>zephrix status</code> says which "
           "and why; <code>zephrix profiles</code> lists them all). <code>--profile</code> takes a profile folder "
           "or the name of a profile in <code>profiles.ini</code> (a folder wins when both exist; an unknown name "
           "gets the close ones suggested). <code>--all-profiles</code> runs <code>status</code>, "
           "<code>optimize</code>, <code>backup</code> or <code>restore</code> on every profile in turn: each "
           "line is prefixed by its profile, <code>--json</code> gives an array of one object per profile, and "
           "one failure stops none of the others.</p>\n";
    out << "<p><code>--json</code> prints one JSON object with <code>\"command\"</code>, "
           "<code>\"profile\"</code>, <code>\"choices\"</code>, <code>\"changed\"</code> and "
           "<code>\"error\"</code> (<code>null</code> on success); a command's keys are there whatever happens. "
           "Exit status: 0 success, 1 the operation failed, 2 wrong usage. <code>zephrix COMMAND --help</code> "
           "and <code>man zephrix</code> tell the rest.</p>\n";
    out << "</body>\n</html>\n";
    return out.str();
}

}  // namespace zephrix::cli

#include "cli/help_page.h"

#include <sstream>
#include <string_view>

#include "cli/json_output.h"
#include "optimizer/backup_restore.h"
#include "optimizer/preference_catalog.h"
#include "optimizer/saved_choices.h"
#include "optimizer/tweak_selection.h"
#include "zephrix_version.h"

namespace zephrix::cli {
namespace {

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

void Row(std::ostream& out, std::string_view name, std::string_view value) {
    out << "<tr><td><code>" << Escape(name) << "</code></td><td><code>" << Escape(value) << "</code></td><td>"
        << Escape(DescribePreference(name)) << "</td></tr>\n";
}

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
           "code, pre { font-family: monospace; }\n"
           "pre { background: #f0f2f5; padding: 0.6em; overflow-x: auto; }\n"
           "</style>\n</head>\n<body>\n";
    out << "<h1>" << Escape(version::kTitle) << " " << version::kDisplay << "</h1>\n"
        << "<p>Didezuv Zephrix tunes the Didezuv web browser: it rewrites <code>user.js</code>, the preference "
           "file of your default Didezuv profile, with the preferences listed below. Close Didezuv before you "
           "optimize or restore: Didezuv rewrites its preferences when it exits.</p>\n";

    out << "<h2 id=\"speed\">Speed mode</h2>\n<p>Pick the mode that matches your Internet connection. Each "
           "writes a fixed block of preferences:</p>\n";
    for (const SpeedMode mode : {kFast, kMedium, kSlow}) {
        out << "<h3>" << Escape(kSpeedModeCaptions[static_cast<std::size_t>(mode)]) << "</h3>\n" << kTableHead;
        for (const PreferenceSetting& setting : SpeedModeSettings(mode)) Row(out, setting.name, setting.value);
        out << "</table>\n";
    }

    out << "<h2 id=\"tweaks\">Tweaks</h2>\n<p>Each check box writes one preference, checked or not:</p>\n"
        << "<table>\n<tr><th>Check box</th><th>Name on the command line</th><th>Preference</th>"
           "<th>Checked</th><th>Not checked</th><th>What it does</th></tr>\n";
    for (std::size_t i = 0; i < kTweakTable.size(); ++i) {
        const TweakRow& row = kTweakTable[i];
        out << "<tr><td>" << Escape(row.caption) << "</td><td><code>" << kTweakNames[i] << "</code></td><td><code>"
            << Escape(row.preference) << "</code></td><td><code>" << row.valueWhenChecked << "</code></td><td><code>"
            << row.valueWhenUnchecked << "</code></td><td>" << Escape(DescribePreference(row.preference))
            << "</td></tr>\n";
    }
    out << "</table>\n";

    out << "<h2 id=\"menus\">Menus</h2>\n<p>Submenus open only on a mouse click, or by themselves after a delay "
           "from " << kMinMenuDelay << " to " << kMaxMenuDelay << " milliseconds.</p>\n" << kTableHead;
    Row(out, kMenuDelayPreference, std::to_string(kClickOnlyDelay) + " (click only), or the delay");
    out << "</table>\n";

    out << "<h2 id=\"saved\">Your choices, saved</h2>\n<p>Two preferences of the tool's own keep your choices, "
           "so that the window shows them again at its next start:</p>\n" << kTableHead;
    Row(out, kTweakMarkerKey, "the tweaks and the menu delay, as a code");
    Row(out, kSpeedModeKey, "0 Fast, 1 Medium, 2 Slow");
    out << "</table>\n";

    out << "<h2 id=\"backup\">Backup and restore</h2>\n<p>Backup copies <code>user.js</code> to <code>user.def"
           "</code> beside it; when a backup exists, you are asked first (&quot;" << Escape(kOverwriteBackupQuestion)
        << "&quot;). Restore puts <code>user.def</code> back in place of <code>user.js</code>. Every file is "
           "replaced in one step: when anything fails, the old file keeps its bytes. A <code>user.js</code> "
           "that already holds exactly the new bytes is not rewritten.</p>\n";

    out << "<h2 id=\"cli\">The command-line tool</h2>\n<p><code>zephrix</code> does what the window does, "
           "through the same code:</p>\n<pre>"
        << Escape("zephrix status [--profile DIR] [--json]\n"
                  "zephrix profiles [--json]\n"
                  "zephrix explain [--mode M] [--tweak NAME=on|off]... [--menu click|MS] [--json]\n"
                  "zephrix optimize [--mode fast|medium|slow] [--tweak NAME=on|off]... [--menu click|MS]\n"
                  "                 [--dry-run] [--diff] [--profile DIR] [--json]\n"
                  "zephrix backup [--yes] [--profile DIR] [--json]\n"
                  "zephrix restore [--profile DIR] [--json]\n")
        << "</pre>\n<p><code>--json</code> prints one JSON object with <code>\"command\"</code>, "
           "<code>\"profile\"</code>, <code>\"choices\"</code>, <code>\"changed\"</code> and, on failure, "
           "<code>\"error\"</code>. Exit status: 0 success, 1 the operation failed, 2 wrong usage. "
           "<code>man zephrix</code> tells the rest.</p>\n";
    out << "</body>\n</html>\n";
    return out.str();
}

}  // namespace zephrix::cli

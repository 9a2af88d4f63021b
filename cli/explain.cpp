/*
 * Turns a set of choices into the preferences an optimize would write for them, with what each one
 * does. RunExplain resolves the profile and reads its user.js once, taking any saved choices from
 * it. It then applies the command line's choice options on top and passes the result to
 * ExplainChoices. ExplainChoices prints each row and collects the same rows as JSON. No file is
 * written.
 */
#include "cli/explain.h"

#include <string>

#include "cli/json_output.h"
#include "cli/session.h"
#include "platform/platform.h"
#include "optimizer/preference_catalog.h"
#include "optimizer/tweak_selection.h"

namespace zephrix::cli {
namespace {

// Prints one preference, its value and its description, and appends the same four fields to the
// JSON list, so the text and the JSON agree row for row.
void Line(nlohmann::json& list, std::ostream& out, const std::string& choice, const std::string& name,
          const std::string& value) {
    const std::string description(DescribePreference(name));
    out << "  " << name << " = " << value << "\n      " << description << "\n";
    list.push_back({{"choice", choice}, {"name", name}, {"value", value}, {"description", description}});
}

}  // namespace

nlohmann::json ExplainChoices(const Choices& choices, std::ostream& out) {
    nlohmann::json list = nlohmann::json::array();
    const auto mode = static_cast<std::size_t>(choices.speedMode);
    out << "Speed mode " << kModeNames[mode] << ": " << kSpeedModeCaptions[mode] << "\n";
    for (const PreferenceSetting& setting : SpeedModeSettings(choices.speedMode)) {
        Line(list, out, "mode", setting.name, setting.value);
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(kTweakCount); ++i) {
        // Any state other than kChecked, grayed included, is explained with the tweak's unchecked
        // value.
        const bool on = choices.checkStates[i] == kChecked;
        const TweakRow& row = kTweakTable[i];
        out << "Tweak " << kTweakNames[i] << " " << (on ? "on" : "off") << ": " << row.caption << "\n";
        Line(list, out, "tweak " + std::string(kTweakNames[i]), row.preference,
             on ? row.valueWhenChecked : row.valueWhenUnchecked);
    }
    if (choices.clickOnly) {
        out << "Menus click: open only via mouse click\n";
    } else {
        out << "Menus " << choices.sliderValue << ": open automatically after " << choices.sliderValue << " ms\n";
    }
    Line(list, out, "menu", std::string(kMenuDelayPreference),
         std::to_string(choices.clickOnly ? kClickOnlyDelay : choices.sliderValue));
    return list;
}

// What an optimize writes for each choice, starting from the profile's saved
// choices when there are any (else the window's first ones); touches no file.
int RunExplain(Session& s) {
    // Set to null first so that the key is there even when no saved choices are found.
    s.result["savedChoices"] = nullptr;
    Choices choices = DesignTimeChoices();
    const Target target = ResolveTarget(s, "Could not read user.js");
    Describe(s, target);
    // A default profile that is not there explains the first choices; a
    // folder named with --profile must exist.
    if (s.line.profile && target.missing) return TargetFailed(s, target);
    bool saved = false;
    if (!target.missing) {
        // One read: whether it holds saved choices, and which.
        std::string content;
        // A user.js that is missing or is not a file counts as nothing saved; any other read
        // failure stops the command.
        if (Failure why; !platform::ReadWholeFile(target.preferenceFile, content, &why)) {
            if (why.kind != FailureKind::kMissing && why.kind != FailureKind::kNotAFile) {
                Explain(&why, "Could not read user.js", target.preferenceFile);
                return Failed(s, why);
            }
        } else if (HoldsSavedChoices(content)) {
            choices = SavedChoicesIn(content);
            s.result["savedChoices"] = ChoicesJson(choices);
            saved = true;
        }
    }
    std::string nothingSaved = "nothing saved";
    if (!target.missing) nothingSaved += " in " + EscapeControlBytes(target.preferenceFile);
    s.t.out << (saved ? "From the saved choices in " + EscapeControlBytes(target.preferenceFile)
                      : "From the window's first choices (" + nothingSaved + ")")
            << (s.line.choiceOptions.empty() ? ":\n" : ", with the options:\n");
    // Applied after the saved choices are loaded, so the options override them, as the heading's
    // ", with the options" says.
    ApplyChoiceOptions(s.line, choices);
    s.result["choices"] = ChoicesJson(choices);
    s.result["preferences"] = ExplainChoices(choices, s.t.out);
    return kSuccess;
}

}  // namespace zephrix::cli

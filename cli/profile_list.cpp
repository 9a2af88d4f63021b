#include "cli/profile_list.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "inifile/ini_file.h"
#include "optimizer/profile_locator.h"
#include "optimizer/saved_state_reader.h"
#include "platform/platform.h"

namespace zephrix::cli {
namespace {

constexpr std::string_view kBlank = " \t\r\n\v\f\x1a";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

// "[Profile12]" gives "Profile12"; any other line gives an empty text.
std::string ProfileSectionName(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return {};
    const std::size_t close = line.rfind(']');
    const std::string_view name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    constexpr std::string_view kPrefix = "Profile";
    if (name.size() <= kPrefix.size()) return {};
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        // Section names match ignoring the case of A-Z, as the reader does.
        const char c = name[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const char want = (kPrefix[i] >= 'A' && kPrefix[i] <= 'Z') ? static_cast<char>(kPrefix[i] - 'A' + 'a') : kPrefix[i];
        if (lower != want) return {};
    }
    const std::string_view number = name.substr(kPrefix.size());
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) return {};
    return std::string(name);
}

std::string AsciiLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

}  // namespace

std::vector<ProfileEntry> ParseProfiles(const std::string& content, const std::string& didezuvFolder) {
    // One pass finds every profile section and where it starts; each value is
    // then looked up from there, so the file is read once in all (time linear
    // in its size, whatever the number of sections).
    struct Section {
        std::string name;
        std::string_view from;
    };
    std::vector<Section> sections;
    std::unordered_set<std::string> seen;
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string::npos) end = content.size();
        std::string section = ProfileSectionName(std::string_view(content).substr(start, end - start));
        // Only the first section of a name counts (names match ignoring the
        // case of A-Z), as for every other look-up.
        if (!section.empty() && seen.insert(AsciiLower(section)).second) {
            sections.push_back({std::move(section), std::string_view(content).substr(start)});
        }
        start = end + 1;
    }
    std::vector<ProfileEntry> profiles;
    for (const Section& found : sections) {
        // `from` starts with this section's header and the look-up stops at
        // the next header.
        const std::string& section = found.name;
        const auto value = [&found](std::string_view key) { return ParseIniValue(found.from, found.name, key); };
        std::string path = value("Path");
        if (path.empty()) continue;
        std::replace(path.begin(), path.end(), '/', platform::kSeparator);
        ProfileEntry entry;
        entry.section = section;
        entry.name = value("Name");
        entry.folder = value("IsRelative") == "0"
                           ? path
                           : didezuvFolder + platform::kSeparator + path;
        entry.markedDefault = value("Default") == "1";
        // The window reads [Profile0] with the same A-Z-blind match.
        entry.usedByWindow = AsciiLower(section) == "profile0";
        profiles.push_back(std::move(entry));
    }
    return profiles;
}

std::vector<ProfileEntry> ListProfiles(Failure* failure) {
    std::string bytes;
    const std::string iniPath = ProfilesIniPath();
    if (!platform::ReadWholeFile(iniPath, bytes, failure)) {
        Explain(failure, "Could not read the list of profiles", iniPath);
        return {};
    }
    std::vector<ProfileEntry> profiles = ParseProfiles(DecodeIniText(bytes), DidezuvFolderPath());
    for (ProfileEntry& profile : profiles) {
        std::string preferences;
        if (platform::ReadWholeFile(profile.folder + platform::kSeparator + "user.js", preferences, nullptr)) {
            profile.hasSavedChoices = preferences.find(kSpeedModeKey) != std::string::npos ||
                                      preferences.find(kTweakMarkerKey) != std::string::npos;
        }
    }
    return profiles;
}

}  // namespace zephrix::cli

// --all-profiles: one command run on each profile of profiles.ini in turn,
// each run told apart from the others.

#include <algorithm>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cli/json_output.h"
#include "cli/session.h"
#include "optimizer/profile_list.h"

namespace zephrix::cli {
namespace {

using nlohmann::json;

// Passes text on to another stream with a prefix at the start of each line,
// as it comes: a question without a line end (the backup's "[y/N] ") shows
// at once, prefixed, before the answer is read.
class PrefixedLines : public std::streambuf {
public:
    PrefixedLines(std::ostream& to, std::string prefix) : to_(to), prefix_(std::move(prefix)) {}

    // Ends a last line left open (the bytes of a --dry-run), so that the
    // next profile's lines start on their own.
    void EndLine() {
        if (!atLineStart_) to_.put('\n');
        atLineStart_ = true;
    }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (atLineStart_) {
            to_ << prefix_;
            atLineStart_ = false;
        }
        const char ch = traits_type::to_char_type(c);
        to_.put(ch);
        if (ch == '\n') atLineStart_ = true;
        return to_ ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        std::streamsize done = 0;
        while (done < count) {
            if (atLineStart_) {
                to_ << prefix_;
                atLineStart_ = false;
            }
            const char* end = std::find(text + done, text + count, '\n');
            const std::streamsize length = (end == text + count ? end : end + 1) - (text + done);
            to_.write(text + done, length);
            if (!to_) return done;
            done += length;
            if (end != text + count) atLineStart_ = true;
        }
        return done;
    }
    int sync() override {
        to_.flush();
        return to_ ? 0 : -1;
    }

private:
    std::ostream& to_;
    std::string prefix_;
    bool atLineStart_ = true;
};

// Characters, not bytes, of a UTF-8 text: for lining the prefixes up.
std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// How each profile is named before its lines: its Name where that tells it
// apart, else its section as well.
std::vector<std::string> Labels(const std::vector<ProfileEntry>& profiles) {
    std::vector<std::string> labels;
    for (const ProfileEntry& entry : profiles) {
        const bool unique =
            !entry.name.empty() && std::count_if(profiles.begin(), profiles.end(), [&](const ProfileEntry& other) {
                return other.name == entry.name;
            }) == 1;
        std::string label = unique ? entry.name : "[" + entry.section + "]";
        if (!unique && !entry.name.empty()) label += " " + entry.name;
        labels.push_back(EscapeControlBytes(label));
    }
    return labels;
}

}  // namespace

int RunOnEveryProfile(Session& s) {
    ProfilesIni ini;
    Failure failure;
    if (!ReadProfilesIni(ini, &failure)) {
        Explain(&failure, "Could not read the list of profiles", ini.path.empty() ? ini.didezuvFolder : ini.path);
        return Failed(s, failure);
    }
    if (ini.profiles.empty()) {
        return Failed(s, {FailureKind::kNoProfile, "Could not read the list of profiles", ini.path,
                          "no Didezuv profile was found: profiles.ini names no profile"});
    }
    // Marks the one Didezuv uses; a bad entry there is that profile's own
    // failure, told in its turn.
    std::size_t chosen = 0;
    ChooseProfile(ini, chosen, nullptr, nullptr);

    const std::vector<std::string> labels = Labels(ini.profiles);
    std::size_t widest = 0;
    for (const std::string& label : labels) widest = std::max(widest, Width(label));

    json results = json::array();
    bool anyFailed = false;
    for (std::size_t i = 0; i < ini.profiles.size(); ++i) {
        const std::string prefix = labels[i] + ":" + std::string(widest - Width(labels[i]) + 1, ' ');
        PrefixedLines out(s.t.out, prefix);
        PrefixedLines err(s.t.err, prefix);
        std::ostream outStream(&out);
        std::ostream errStream(&err);
        Terminal terminal{s.t.in, outStream, errStream, s.t.interactive};
        const ListedProfile listed{&ini, &ini.profiles[i]};
        Session one{terminal, s.line, StartResult(s.line), &listed};
        const int status = s.line.command->run(one);
        outStream.flush();
        errStream.flush();
        // Standard error's lines all end, but for a question whose answer
        // the user's Enter ended on the terminal.
        out.EndLine();
        if (status != kSuccess) anyFailed = true;
        results.push_back(std::move(one.result));
    }
    s.result = std::move(results);
    return anyFailed ? kFailed : kSuccess;
}

}  // namespace zephrix::cli

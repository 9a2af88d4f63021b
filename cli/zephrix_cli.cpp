#include "cli/zephrix_cli.h"

#include <new>
#include <ostream>
#include <streambuf>
#include <string>

#include "cli/command_line.h"
#include "cli/command_table.h"
#include "cli/json_output.h"
#include "cli/session.h"
#include "optimizer/profile_locator.h"
#include "platform/platform.h"
#include "zephrix_version.h"

namespace zephrix::cli {
namespace {

using nlohmann::json;

// A stream buffer that takes text and keeps none of it.
class DroppedText : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char_type*, std::streamsize count) override { return count; }
};

int OutOfMemory(Session& s) {
    return Failed(s, {FailureKind::kOutOfMemory, "Not enough memory", "",
                      "the work needs more memory than the system gives"});
}

// The JSON result as text. When the memory for it cannot be had, the object
// goes without what made it big (a file's bytes, a diff), with the failure in
// it unless the command had failed already; empty when even that fails.
std::string JsonText(Session& s, int& status) {
    const auto dump = [&s] { return s.result.dump(2, ' ', false, json::error_handler_t::replace); };
    try {
        return dump();
    } catch (const std::bad_alloc&) {
    }
    for (const char* big : {"content", "diff"}) {
        if (s.result.contains(big)) s.result[big] = nullptr;
    }
    if (status == kSuccess) status = OutOfMemory(s);
    try {
        return dump();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

int RunCommand(Session& s) {
    const CommandLine& line = s.line;
    Terminal& terminal = s.t;
    // Help and the version are shown even when the rest of the line is wrong.
    if (line.command != nullptr && line.command->run == RunHelp) return RunHelp(s);
    if (line.help && !line.unknownCommand) {
        terminal.out << (line.command != nullptr ? CommandHelp(*line.command) : GeneralHelp());
        return kSuccess;
    }
    if (!line.usageError.empty()) return UsageError(s, line.usageError);
    if (line.version) {
        terminal.out << "zephrix (" << version::kTitle << ") " << version::kDisplay << "\n";
        s.result["version"] = version::kDisplay;
        return kSuccess;
    }
    if (line.command == nullptr) return UsageError(s, "no command given");
    {
        // Run by the superuser on another user's folder, everything from the
        // first look inside it on is done as that user.
        // A --profile that is a folder is that folder's owner's; a profile's
        // Name, like the profile Didezuv uses, is the Didezuv folder's.
        std::string folder = DidezuvFolderPath();
        if (line.profile && platform::IsDirectory(*line.profile)) folder = *line.profile;
        if (Failure failure; !platform::ActAsOwnerOf(folder, &failure)) {
            Explain(&failure, "Could not act as the user", folder);
            return Failed(s, failure);
        }
    }
    if (line.allProfiles) return RunOnEveryProfile(s);
    return line.command->run(s);
}

}  // namespace

int RunHelp(Session& s) {
    const CommandLine& line = s.line;
    const CommandRow* topic = line.helpTopic.empty() ? nullptr : FindCommand(line.helpTopic);
    if (!line.helpTopic.empty() && topic == nullptr) {
        return UsageError(s, "help: unknown command '" + line.helpTopic + "'" +
                                 DidYouMean(line.helpTopic, CommandNames()));
    }
    s.t.out << (topic != nullptr ? CommandHelp(*topic) : GeneralHelp());
    return kSuccess;
}

int Run(const std::vector<std::string>& arguments, Terminal terminal) {
    const CommandLine line = ParseCommandLine(arguments);
    // With --json the text a command prints is dropped (never kept: it may
    // be a whole file), and one JSON object takes its place; messages on
    // standard error stay.
    DroppedText dropBuffer;
    std::ostream dropped(&dropBuffer);
    Terminal text{terminal.in, line.json ? dropped : terminal.out, terminal.err, terminal.interactive && !line.json};
    Session session{text, line, StartResult(line)};
    int status = kFailed;
    try {
        status = RunCommand(session);
    } catch (const std::bad_alloc&) {
        // No command needs more than a copy of each file it reads; a machine
        // that cannot give even that gets one line, not a crash (and one
        // object, also where --all-profiles had begun its array). What the
        // command held is given back by now.
        if (!session.result.is_object()) session.result = StartResult(line);
        status = OutOfMemory(session);
    }
    if (line.json) terminal.out << JsonText(session, status) << "\n";
    return FinishOutput(status, terminal.out, terminal.err);
}

int FinishOutput(int status, std::ostream& out, std::ostream& err) {
    // What a command printed must have reached its reader: a full disk or a
    // closed pipe behind standard output is a failure, not a success.
    out.flush();
    if (out) return status;
    err << "zephrix: could not write to standard output\n";
    err.flush();
    return status == kSuccess ? kFailed : status;
}

}  // namespace zephrix::cli

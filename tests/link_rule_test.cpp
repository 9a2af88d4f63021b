// The link rule that both systems share: what the system found at a link
// decides whether it is written through, and the refusal's words.

#include <gtest/gtest.h>

#include <string>

#include "platform/link_rule.h"

namespace zephrix::platform {
namespace {

// Each case starts from the base facts, changes only what it names and expects the link to be
// written through exactly when its reason is empty, so each refusal traces back to one change.
TEST(LinkRuleTest, OnlyALinkToAPlainFileOfItsOwnOwnerIsWrittenThrough) {
    struct Case {
        const char* what;
        LinkFacts facts;
        std::string reason;  // empty: written through
    };
    // The base case that every other case changes: a found target that is a plain file, with the
    // same owner, both owners named "uid 1000".
    const LinkFacts through{true, "", true, true, "uid 1000", "uid 1000"};
    // Copies the base facts, lets the case's lambda change the copy and returns it, so the base
    // stays the same for the next case.
    const auto with = [&](auto change) {
        LinkFacts facts = through;
        change(facts);
        return facts;
    };
    // The not-found words and the owners' names appear in parentheses only when non-empty. A
    // target that is not found is told before not plain and other owner, as the unreachable case
    // shows.
    const Case cases[] = {
        {"a plain file of the same owner", through, ""},
        {"the same owner, unnamed", with([](LinkFacts& f) { f.linkOwner = f.targetOwner = ""; }), ""},
        {"a dangling link", with([](LinkFacts& f) { f.targetFound = false, f.notFoundReason = "No such file or directory"; }),
         "it is a link to a file that does not exist or cannot be reached (No such file or directory)"},
        {"a target that cannot be reached, no words",
         with([](LinkFacts& f) { f.targetFound = false, f.targetIsPlainFile = false, f.sameOwner = false; }),
         "it is a link to a file that does not exist or cannot be reached"},
        {"a folder or a device", with([](LinkFacts& f) { f.targetIsPlainFile = false; }),
         "it is a link to something that is no plain file"},
        // Not a plain file is told first: there is no file to own.
        {"a folder of another owner", with([](LinkFacts& f) { f.targetIsPlainFile = false, f.sameOwner = false; }),
         "it is a link to something that is no plain file"},
        {"another owner's file", with([](LinkFacts& f) { f.sameOwner = false, f.targetOwner = "uid 0"; }),
         "it is a link (owned by uid 1000) to a file of another owner (uid 0); it is written only through a link of "
         "the file's own owner"},
        {"another owner's file, owners unnamed",
         with([](LinkFacts& f) { f.sameOwner = false, f.linkOwner = "", f.targetOwner = ""; }),
         "it is a link to a file of another owner; it is written only through a link of the file's own owner"},
    };
    for (const Case& c : cases) {
        Failure failure;
        const bool written = LinkIsWrittenThrough(c.facts, &failure);
        EXPECT_EQ(written, c.reason.empty()) << c.what;
        // A written-through link must also leave the kind at kNone, not only return true.
        EXPECT_EQ(failure.kind, c.reason.empty() ? FailureKind::kNone : FailureKind::kLinkRefused) << c.what;
        EXPECT_EQ(failure.reason, c.reason) << c.what;
        // The rule fills only kind and reason; action and path stay empty for the caller to set.
        EXPECT_TRUE(failure.action.empty() && failure.path.empty()) << "left to the caller: " << c.what;
        // A null failure pointer must give the same verdict and write no detail.
        EXPECT_EQ(LinkIsWrittenThrough(c.facts, nullptr), written) << "no detail asked: " << c.what;
    }
}

// Trouble found after the verdict always refuses: for each kind of trouble, RefuseLink returns
// false and sets the refusal kind with that trouble's own words.
TEST(LinkRuleTest, TroubleAfterTheVerdictRefusesTheLink) {
    for (const auto& [trouble, reason] :
         {std::pair{LinkTrouble::kFinalTargetUnknown, "it is a link whose final target could not be found"},
          std::pair{LinkTrouble::kFinalTargetChanged, "it is a link whose final target changed while it was looked at"}}) {
        Failure failure;
        EXPECT_FALSE(RefuseLink(trouble, &failure));
        EXPECT_EQ(failure.kind, FailureKind::kLinkRefused);
        EXPECT_EQ(failure.reason, reason);
    }
}

}  // namespace
}  // namespace zephrix::platform

/*
 * Judges the facts the per-system code found at a link, and words the refusal. Both functions
 * return false through FailWith, so callers can return their result directly.
 */
#include "platform/link_rule.h"

#include <utility>

namespace zephrix::platform {

bool LinkIsWrittenThrough(const LinkFacts& facts, Failure* failure) {
    // The checks run in a fixed order: a missing target comes before its type, and the type before
    // ownership. So a refusal names the first rule broken.
    if (!facts.targetFound) {
        std::string reason = "it is a link to a file that does not exist or cannot be reached";
        // The system's words, when given, follow in parentheses, as in "... cannot be reached
        // (Permission denied)".
        if (!facts.notFoundReason.empty()) reason += " (" + facts.notFoundReason + ")";
        return FailWith(failure, FailureKind::kLinkRefused, std::move(reason));
    }
    if (!facts.targetIsPlainFile) {
        return FailWith(failure, FailureKind::kLinkRefused, "it is a link to something that is no plain file");
    }
    if (!facts.sameOwner) {
        // Both owners are named only when both names are known; otherwise the refusal uses the
        // general wording.
        const bool named = !facts.linkOwner.empty() && !facts.targetOwner.empty();
        return FailWith(failure, FailureKind::kLinkRefused,
                        (named ? "it is a link (owned by " + facts.linkOwner + ") to a file of another owner (" +
                                     facts.targetOwner + ")"
                               : std::string("it is a link to a file of another owner")) +
                            "; it is written only through a link of the file's own owner");
    }
    return true;
}

bool RefuseLink(LinkTrouble trouble, Failure* failure) {
    switch (trouble) {
        case LinkTrouble::kFinalTargetUnknown:
            return FailWith(failure, FailureKind::kLinkRefused, "it is a link whose final target could not be found");
        case LinkTrouble::kFinalTargetChanged:
            return FailWith(failure, FailureKind::kLinkRefused,
                            "it is a link whose final target changed while it was looked at");
    }
    // Reached only for a value outside the two enumerators, with the general wording.
    return FailWith(failure, FailureKind::kLinkRefused, "it is a link that is not written through");
}

}  // namespace zephrix::platform

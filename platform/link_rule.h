#pragma once

// The link rule, the same on every system: a file about to be replaced that
// is a link (POSIX: a symbolic link; Windows: a reparse point, a symbolic link
// or a junction on the way) is written through to its final target, which is
// then replaced there while the link stays, only when the link and that target
// have the same owner and the target is a plain file. A link to nothing, to a
// folder or to anything else but a plain file, or to a file of another owner,
// is refused (kLinkRefused) and nothing is changed. So a link that someone
// else planted never makes the program write into a file it names.
//
// The per-system files only look: they tell what the system found, this file
// judges and gives the words.

#include <string>

#include "platform/failure.h"

namespace zephrix::platform {

// What the system found at a target that is a link.
struct LinkFacts {
    // Its final target could be opened. When not, the system's words for why.
    bool targetFound = false;
    std::string notFoundReason;
    bool targetIsPlainFile = false;
    // The link and its final target have the same owner (false too when
    // either owner could not be told).
    bool sameOwner = false;
    // How each owner is named in the refusal ("uid 1000"); empty when the
    // system gives no short name for it.
    std::string linkOwner;
    std::string targetOwner;
};

// True when the link is written through to its final target; false with
// *failure (kLinkRefused, the rule's words) when it is refused.
bool LinkIsWrittenThrough(const LinkFacts& facts, Failure* failure);

// What can still go wrong after the verdict, while the final target is looked
// up for the write: its path cannot be told, or it was swapped for another
// entry meanwhile. Both refuse the link (kLinkRefused) with the rule's words;
// returns false, for `return RefuseLink(...)`.
enum class LinkTrouble { kFinalTargetUnknown, kFinalTargetChanged };
bool RefuseLink(LinkTrouble trouble, Failure* failure);

}  // namespace zephrix::platform

// The temporary-file rules that every system's replace shares: the names it
// makes, the names it takes for its own, and when a left-over file is old
// enough to go.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/temporary_names.h"

namespace zephrix::platform {
namespace {

TEST(TemporaryNamesTest, NamesAreNoLongerThanTheTargetsWithinFourToTwelveDigits) {
    struct Case {
        const char* target;
        std::size_t digits;
    };
    for (const Case& c : {Case{"", 4}, Case{"a", 4}, Case{"user.js", 4}, Case{"user.def", 5},
                          Case{"profiles.ini", 9}, Case{"fifteen-chars.x", 12}, Case{"a-much-longer-file-name.txt", 12}}) {
        EXPECT_EQ(TemporaryHexDigits(c.target), c.digits) << c.target;
    }
}

TEST(TemporaryNamesTest, NameIsThePrefixAndTheLeadingLowercaseHexDigits) {
    EXPECT_EQ(TemporaryName("user.js", 0x0123456789abcdefull), ".zx0123");
    EXPECT_EQ(TemporaryName("user.def", 0xfedcba9876543210ull), ".zxfedcb");
    EXPECT_EQ(TemporaryName("a-much-longer-file-name.txt", 0xabcull), ".zx000000000000");
    EXPECT_EQ(TemporaryName("a-much-longer-file-name.txt", 0xfedcba9876543210ull), ".zxfedcba987654");
}

TEST(TemporaryNamesTest, EveryNameItMakesIsOneOfOurs) {
    for (const char* target : {"user.js", "user.def", "x", "a-much-longer-file-name.txt"}) {
        for (const std::uint64_t random : {0ull, 0xffffffffffffffffull, 0x0123456789abcdefull}) {
            EXPECT_TRUE(IsOwnTemporaryName(TemporaryName(target, random), target)) << target << " " << random;
        }
    }
}

TEST(TemporaryNamesTest, OwnNamesAreThePrefixedFormAndTheOlderFormOfThisTarget) {
    struct Case {
        const char* name;
        bool ours;
    };
    for (const Case& c : {
             Case{".zx1a2b", true},                      // four digits
             Case{".zx1a2b3c4d5e6f", true},              // twelve digits
             Case{".zx123", false},                      // too few
             Case{".zx1a2b3c4d5e6f7", false},            // too many
             Case{".zxABCD", false},                     // upper case is no digit of ours
             Case{".zxwxyz", false},                     // not hex
             Case{".zx", false},                         // the prefix alone
             Case{"zx1a2b", false},                      // no dot
             Case{".user.js.0123456789ab.tmp", true},    // older form, 12 digits
             Case{".user.js.0123abcd.tmp", true},        // older form, 8 digits
             Case{".user.js.0123abc.tmp", false},        // older form, 7 digits
             Case{".user.js.0123456789a.tmp", false},    // older form, 11 digits
             Case{".user.js.0123ABCD.tmp", false},       // upper case
             Case{".user.js.0123abcd.tm", false},        // suffix cut short
             Case{".user.js0123abcd.tmp", false},        // no dot before the digits
             Case{".user.def.0123456789ab.tmp", false},  // another file's
             Case{".user.jsx.0123abcd.tmp", false},      // another file's
             Case{"user.js", false},
             Case{"notes.txt", false},
         }) {
        EXPECT_EQ(IsOwnTemporaryName(c.name, "user.js"), c.ours) << c.name;
    }
}

TEST(TemporaryNamesTest, AFileIsStaleAfterAnHourUntouchedAndNeverFromTheFuture) {
    EXPECT_FALSE(IsStaleTemporary(-1));
    EXPECT_FALSE(IsStaleTemporary(-100000));
    EXPECT_FALSE(IsStaleTemporary(0));
    EXPECT_FALSE(IsStaleTemporary(59 * 60 + 59));
    EXPECT_TRUE(IsStaleTemporary(60 * 60));
    EXPECT_TRUE(IsStaleTemporary(24 * 60 * 60));
}

}  // namespace
}  // namespace zephrix::platform

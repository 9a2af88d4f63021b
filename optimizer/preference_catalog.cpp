/*
 * Holds the fixed preference blocks of the three speed modes and a catalog that pairs every
 * preference name with a one-line description, all as constexpr arrays of string literals.
 * SpeedModeSettings picks a block by mode, PreferenceCatalog hands out the whole catalog, and
 * DescribePreference searches it by name. The spans and views these return point into static
 * arrays, so they stay valid for the whole run of the program.
 */
#include "optimizer/preference_catalog.h"

#include <array>

namespace zephrix {
namespace {

// The lines are written in this order, so reordering entries changes the file's bytes. Each value
// is the bare text written after the comma.
constexpr std::array<PreferenceSetting, 11> kFastBlock = {{
    {"content.interrupt.parsing", "true"},
    {"content.max.tokenizing.time", "2250000"},
    {"content.notify.interval", "750000"},
    {"content.notify.ontimer", "true"},
    {"content.switch.threshold", "750000"},
    {"nglayout.initialpaint.delay", "0"},
    {"network.http.max-connections", "48"},
    {"network.http.max-connections-per-server", "16"},
    {"network.http.max-persistent-connections-per-proxy", "16"},
    {"network.http.max-persistent-connections-per-server", "8"},
    {"browser.cache.memory.capacity", "65536"},
}};

// Differs from the fast block by leaving out content.interrupt.parsing and by placing
// nglayout.initialpaint.delay after the connection limits.
constexpr std::array<PreferenceSetting, 10> kMediumBlock = {{
    {"content.max.tokenizing.time", "2250000"},
    {"content.notify.interval", "750000"},
    {"content.notify.ontimer", "true"},
    {"content.switch.threshold", "750000"},
    {"network.http.max-connections", "48"},
    {"network.http.max-connections-per-server", "16"},
    {"network.http.max-persistent-connections-per-proxy", "16"},
    {"network.http.max-persistent-connections-per-server", "8"},
    {"nglayout.initialpaint.delay", "0"},
    {"browser.cache.memory.capacity", "65536"},
}};

// Adds content.maxtextrun and raises the tokenizing time to 3000000. It lowers the four connection
// limits from 48/16/16/8 to 32/8/8/4.
constexpr std::array<PreferenceSetting, 12> kSlowBlock = {{
    {"content.interrupt.parsing", "true"},
    {"content.max.tokenizing.time", "3000000"},
    {"content.maxtextrun", "8191"},
    {"content.notify.interval", "750000"},
    {"content.notify.ontimer", "true"},
    {"content.switch.threshold", "750000"},
    {"network.http.max-connections", "32"},
    {"network.http.max-connections-per-server", "8"},
    {"network.http.max-persistent-connections-per-proxy", "8"},
    {"network.http.max-persistent-connections-per-server", "4"},
    {"nglayout.initialpaint.delay", "0"},
    {"browser.cache.memory.capacity", "65536"},
}};

// Holds 21 entries: the twelve names the speed blocks use, six further tweak preferences, and the
// three keys held as string views, whose data() gives the name.
constexpr std::array<PreferenceInfo, 21> kCatalog = {{
    {"content.interrupt.parsing", "lets the browser stop parsing a page now and then to stay responsive"},
    {"content.max.tokenizing.time", "the longest time, in microseconds, the parser works before it yields"},
    {"content.maxtextrun", "the longest run of text, in characters, laid out in one piece"},
    {"content.notify.interval", "the time, in microseconds, between two redraws of a page that is still loading"},
    {"content.notify.ontimer", "redraws a loading page on a timer instead of after each chunk of data"},
    {"content.switch.threshold",
     "the time, in microseconds, without user input after which the browser favours loading over responding"},
    {"nglayout.initialpaint.delay", "the wait, in milliseconds, before a new page is first drawn"},
    {"network.http.max-connections", "the most connections open to all servers together"},
    {"network.http.max-connections-per-server", "the most connections open to one server"},
    {"network.http.max-persistent-connections-per-proxy", "the most kept-alive connections to one proxy"},
    {"network.http.max-persistent-connections-per-server", "the most kept-alive connections to one server"},
    {"browser.cache.memory.capacity", "the size of the memory cache, in kilobytes"},
    {"browser.blink_allowed", "whether text marked to blink may blink (false: it stays still)"},
    {"browser.xul.error_pages.enabled", "shows a failed page load as a page in the window rather than a dialog"},
    {"browser.urlbar.autoFill", "completes a typed address in the address bar"},
    {"browser.urlbar.hideGoButton", "hides the button beside the address bar that loads the typed address"},
    {"browser.cache.disk_cache_ssl", "keeps pages fetched over a secure connection (SSL) in the disk cache"},
    {"config.trim_on_minimize", "gives memory back to the system when the browser is minimised"},
    {kMenuDelayPreference.data(), "the wait, in milliseconds, before a submenu opens; 65000 opens submenus only on a click"},
    {kTweakMarkerKey.data(), "Didezuv Zephrix's own record of the tweaks and the menu delay; Didezuv ignores it"},
    {kSpeedModeKey.data(), "Didezuv Zephrix's own record of the speed mode; Didezuv ignores it"},
}};

}  // namespace

// Any mode value other than the three named ones gets an empty span, so no block is written for
// it.
std::span<const PreferenceSetting> SpeedModeSettings(SpeedMode mode) {
    switch (mode) {
        case kFast: return kFastBlock;
        case kMedium: return kMediumBlock;
        case kSlow: return kSlowBlock;
        default: return {};
    }
}

std::span<const PreferenceInfo> PreferenceCatalog() { return kCatalog; }

// A linear scan in which each name becomes a string_view, so names are compared by content, not by
// pointer. The first match wins.
std::string_view DescribePreference(std::string_view name) {
    for (const PreferenceInfo& info : kCatalog) {
        if (name == info.name) return info.description;
    }
    return {};
}

}  // namespace zephrix

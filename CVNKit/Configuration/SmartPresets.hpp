#pragma once
// The built-in smart preset packs: ready-made rules and settings that one switch adds to the
// configuration document and takes away again. A rule belongs to a pack exactly when its
// presetTag holds the pack's id; the user's own rules are never touched.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Models/AppLanguage.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "CVNKit/Models/CustomSnapZone.hpp"
#include "CVNKit/Models/TriggerRule.hpp"

namespace cvn {

// A plain value; the packs set their fields by name, so a switch left out stays unset.
struct SmartPresetPack {
    std::string id;  // written into presetTag of its rules and into activeSmartPresetIDs
    std::string title;
    std::string subtitle;
    std::string sfSymbol;
    std::string accentHex;  // "#RRGGBB"
    std::vector<TriggerRule> rules;
    // Each switch, when set, is the value its setting takes when the pack is applied.
    std::optional<bool> enableHyperKey{};      // hyperKeyConfig.isEnabled
    std::optional<bool> reverseMouseScroll{};  // scrollConfig.reverseExternalMouseScroll
    std::optional<bool> enableSmoothScroll{};  // scrollConfig.smoothMouseScrolling
    std::optional<bool> enableRadialMenu{};    // floatingMenuConfig.radialMenuEnabled
    // Installed only into a document that has no zones of its own.
    std::optional<std::vector<CustomSnapZone>> customSnapZones{};

    // The Turkish texts are looked up by id, not stored: a pack whose id has none, or English,
    // gives the English field.
    std::string localizedTitle(AppLanguage language) const;
    std::string localizedSubtitle(AppLanguage language) const;

    bool operator==(const SmartPresetPack&) const = default;
};

namespace SmartPresetCatalog {

// The eight packs in card order. Built once per process on first use (safe to call first from
// any thread) and never changed: every rule, step and zone id in them is fixed for the life of
// the process and new in the next.
const std::vector<SmartPresetPack>& allPacks();

// The built-in pack with exactly this id, else null. Points into allPacks().
const SmartPresetPack* pack(std::string_view id);

// Whether the id is in activeSmartPresetIDs; the rules are not looked at.
bool isPackActive(std::string_view id, const CVNConfiguration& configuration);

// Switches a built-in pack on: its id once in activeSmartPresetIDs, every rule tagged with it
// replaced by the pack's rules at the end of the list, its switches set, and its zones installed
// when the document has none. An id no pack has changes nothing.
void apply(std::string_view packID, CVNConfiguration& configuration);

// Switches a pack off: the id and every rule tagged with it go; switches and zones stay as they
// are. Works for any id, built-in or not.
void remove(std::string_view packID, CVNConfiguration& configuration);

}  // namespace SmartPresetCatalog

}  // namespace cvn

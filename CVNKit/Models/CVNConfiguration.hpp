#pragma once
// The configuration document: the general preferences, the fourteen feature sections, the
// user's rules, zones, workspaces, snippets and drawing templates, and the applied smart
// preset packs. Its JSON form is config.json, every backup, preset file and the sync file.

#include <cstdint>
#include <string>
#include <vector>

#include "CVNKit/Foundation/JsonCoding.hpp"
#include "CVNKit/Models/AIConfig.hpp"
#include "CVNKit/Models/AutoTilingConfig.hpp"
#include "CVNKit/Models/ClipboardConfig.hpp"
#include "CVNKit/Models/CompanionDeckConfig.hpp"
#include "CVNKit/Models/ContextualBarConfig.hpp"
#include "CVNKit/Models/CustomSnapZone.hpp"
#include "CVNKit/Models/DrawingTemplateRecord.hpp"
#include "CVNKit/Models/EdgeSlidersConfig.hpp"
#include "CVNKit/Models/FloatingMenuConfig.hpp"
#include "CVNKit/Models/FocusDimmerConfig.hpp"
#include "CVNKit/Models/HyperKeyConfig.hpp"
#include "CVNKit/Models/LinearMouseConfig.hpp"
#include "CVNKit/Models/ScrollConfig.hpp"
#include "CVNKit/Models/SnippetItem.hpp"
#include "CVNKit/Models/TextSelectionBarConfig.hpp"
#include "CVNKit/Models/TriggerRule.hpp"
#include "CVNKit/Models/UserPreferences.hpp"
#include "CVNKit/Models/VoiceConfig.hpp"
#include "CVNKit/Models/WindowSnapConfig.hpp"
#include "CVNKit/Models/WorkspaceSnapshot.hpp"

namespace cvn {

// A plain value. Aggregate initialisation takes the 22 fields in declaration order, which is
// also the writer's order. A default-made document is what reading "{}" gives (schema 1);
// fresh() is what the store starts from when it has no readable file (schema 3).
struct CVNConfiguration {
    // The version mark of a document that has none; carried, never interpreted.
    static constexpr std::int64_t kUnmarkedSchemaVersion = 1;
    // The version mark of the fresh configuration.
    static constexpr std::int64_t kFreshSchemaVersion = 3;

    // Snap left, right, almost maximised and centred on ⌃⌥←, ⌃⌥→, ⌃⌥↑ and ⌃⌥C. Built once per
    // process: every document that takes them in this process holds the same ids. Safe to
    // call first from any thread.
    static const std::vector<TriggerRule>& starterRules();
    // ";date", ";time", ";uuid" and ";shrug"; built once per process like the starter rules.
    static const std::vector<SnippetItem>& starterSnippets();

    // Schema 3, every section at its default (the language from the system, a newly made
    // companion deck code), the starter rules and snippets, every other list empty.
    static CVNConfiguration fresh();

    std::int64_t schemaVersion = kUnmarkedSchemaVersion;
    UserPreferences preferences;  // its language worked out from the system when made
    ScrollConfig scrollConfig;
    HyperKeyConfig hyperKeyConfig;
    WindowSnapConfig windowSnapConfig;
    ClipboardConfig clipboardConfig;
    FloatingMenuConfig floatingMenuConfig;
    TextSelectionBarConfig textSelectionBarConfig;
    EdgeSlidersConfig edgeSlidersConfig;
    ContextualBarConfig contextualBarConfig;
    AutoTilingConfig autoTilingConfig;
    AIConfig aiConfig;
    VoiceConfig voiceConfig;
    LinearMouseConfig linearMouseConfig;
    FocusDimmerConfig focusDimmerConfig;
    CompanionDeckConfig companionDeckConfig;  // a newly made access code when made
    std::vector<std::string> activeSmartPresetIDs;
    std::vector<TriggerRule> rules = starterRules();  // list order is matching order
    std::vector<CustomSnapZone> customSnapZones;
    std::vector<WorkspaceSnapshot> workspaceSnapshots;
    std::vector<SnippetItem> snippets = starterSnippets();
    std::vector<DrawingTemplateRecord> customDrawingTemplates;

    bool operator==(const CVNConfiguration&) const = default;
};

// Tolerant: every absent or null key takes its fallback (the starter lists for "rules" and
// "snippets", 1 for "schemaVersion", a section's default otherwise); an empty list stays empty.
// A present section is read by its own reader, strict or tolerant, and the first failure fails
// the whole document. All 22 keys are written; the AI key and the deck code never are.
template <>
struct JsonCoder<CVNConfiguration> {
    static void encode(Encoder& e, const CVNConfiguration& v);
    static CVNConfiguration decode(Decoder& d);
};

}  // namespace cvn

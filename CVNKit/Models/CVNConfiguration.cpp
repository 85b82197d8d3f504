#include "CVNKit/Models/CVNConfiguration.hpp"

#include <utility>

namespace cvn {

namespace {

TriggerRule starterSnapRule(std::string name, std::uint16_t keyCode, std::string keyLabel, SnapLayout layout) {
    const KeyboardShortcutSpec chord{keyCode, CVNModifierFlags::control | CVNModifierFlags::option, std::move(keyLabel),
                                     KeyPressMode::singlePress};
    return TriggerRule{
        .id = Uuid::random(),
        .name = std::move(name),
        .isEnabled = true,
        .trigger = TriggerKind::keyboardShortcut(chord),
        .context = AppContext::global(),
        .steps = {ActionStep{Uuid::random(), true, ActionKind::snapWindow(layout)}},
        .showHUDFeedback = true,
        .presetTag = std::nullopt,
        .notes = std::nullopt,
    };
}

}  // namespace

const std::vector<TriggerRule>& CVNConfiguration::starterRules() {
    static const std::vector<TriggerRule> rules = {
        starterSnapRule("Window Left Half", 123, "←", SnapLayout::leftHalf),
        starterSnapRule("Window Right Half", 124, "→", SnapLayout::rightHalf),
        // Almost maximised keeps a margin, unlike a full maximise.
        starterSnapRule("Window Maximize", 126, "↑", SnapLayout::almostMaximize),
        starterSnapRule("Window Center 70%", 8, "C", SnapLayout::center70),
    };
    return rules;
}

const std::vector<SnippetItem>& CVNConfiguration::starterSnippets() {
    static const std::vector<SnippetItem> snippets = {
        {Uuid::random(), ";date", "Today's Date", "{{isoDate}}", true},
        {Uuid::random(), ";time", "Current Time", "{{time}}", true},
        {Uuid::random(), ";uuid", "Generate UUID", "{{uuid}}", true},
        {Uuid::random(), ";shrug", "Shrug Emoticon", "\u00AF\\_(\u30C4)_/\u00AF", true},
    };
    return snippets;
}

CVNConfiguration CVNConfiguration::fresh() {
    CVNConfiguration configuration;
    configuration.schemaVersion = kFreshSchemaVersion;
    return configuration;
}

void JsonCoder<CVNConfiguration>::encode(Encoder& e, const CVNConfiguration& v) {
    auto o = e.object();
    o.field("schemaVersion", v.schemaVersion);
    o.field("preferences", v.preferences);
    o.field("scrollConfig", v.scrollConfig);
    o.field("hyperKeyConfig", v.hyperKeyConfig);
    o.field("windowSnapConfig", v.windowSnapConfig);
    o.field("clipboardConfig", v.clipboardConfig);
    o.field("floatingMenuConfig", v.floatingMenuConfig);
    o.field("textSelectionBarConfig", v.textSelectionBarConfig);
    o.field("edgeSlidersConfig", v.edgeSlidersConfig);
    o.field("contextualBarConfig", v.contextualBarConfig);
    o.field("autoTilingConfig", v.autoTilingConfig);
    o.field("aiConfig", v.aiConfig);  // without the API key
    o.field("voiceConfig", v.voiceConfig);
    o.field("linearMouseConfig", v.linearMouseConfig);
    o.field("focusDimmerConfig", v.focusDimmerConfig);
    o.field("companionDeckConfig", v.companionDeckConfig);  // without the access code
    o.field("activeSmartPresetIDs", v.activeSmartPresetIDs);
    o.field("rules", v.rules);
    o.field("customSnapZones", v.customSnapZones);
    o.field("workspaceSnapshots", v.workspaceSnapshots);
    o.field("snippets", v.snippets);
    o.field("customDrawingTemplates", v.customDrawingTemplates);
}

CVNConfiguration JsonCoder<CVNConfiguration>::decode(Decoder& d) {
    auto o = d.object();
    // Every fallback is made here, at the moment of reading: the system's language and a new
    // deck code among them.
    CVNConfiguration v;
    o.tolerant("schemaVersion", v.schemaVersion);
    o.tolerant("preferences", v.preferences);
    o.tolerant("scrollConfig", v.scrollConfig);
    o.tolerant("hyperKeyConfig", v.hyperKeyConfig);
    o.tolerant("windowSnapConfig", v.windowSnapConfig);
    o.tolerant("clipboardConfig", v.clipboardConfig);
    o.tolerant("floatingMenuConfig", v.floatingMenuConfig);
    o.tolerant("textSelectionBarConfig", v.textSelectionBarConfig);
    o.tolerant("edgeSlidersConfig", v.edgeSlidersConfig);
    o.tolerant("contextualBarConfig", v.contextualBarConfig);
    o.tolerant("autoTilingConfig", v.autoTilingConfig);
    o.tolerant("aiConfig", v.aiConfig);
    o.tolerant("voiceConfig", v.voiceConfig);
    o.tolerant("linearMouseConfig", v.linearMouseConfig);
    o.tolerant("focusDimmerConfig", v.focusDimmerConfig);
    o.tolerant("companionDeckConfig", v.companionDeckConfig);
    o.tolerant("activeSmartPresetIDs", v.activeSmartPresetIDs);
    o.tolerant("rules", v.rules);  // an empty array is no rules, not the starters
    o.tolerant("customSnapZones", v.customSnapZones);
    o.tolerant("workspaceSnapshots", v.workspaceSnapshots);
    o.tolerant("snippets", v.snippets);
    o.tolerant("customDrawingTemplates", v.customDrawingTemplates);
    return v;
}

}  // namespace cvn

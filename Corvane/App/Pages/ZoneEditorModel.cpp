#include "Corvane/App/Pages/ZoneEditorModel.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/PresetStore.hpp"
#include "CVNKit/Models/CVNConfiguration.hpp"
#include "Corvane/App/AppState.hpp"
#include "Corvane/App/Pages/ListElementEdits.hpp"
#include "Corvane/App/Pages/ZoneCanvasGeometry.hpp"

namespace cvn {

namespace {

using Axis = ZoneEditorModel::Axis;
constexpr int kWholeTicks = 100;

double& member(CustomSnapZone& zone, Axis axis) {
    switch (axis) {
    case Axis::x: return zone.normalizedX;
    case Axis::y: return zone.normalizedY;
    case Axis::width: return zone.normalizedWidth;
    case Axis::height: return zone.normalizedHeight;
    }
    return zone.normalizedX;
}

// A stored extent in whole ticks, rounded up: an off-grid 0.333 takes 34 ticks of room, so x + width stays within 1.
int extentTicks(double extent) {
    auto ticks = SnapValueText::ticksOf(extent, kWholeTicks);
    if (!ticks) return kWholeTicks;
    return static_cast<int>(std::clamp(std::ceil(*ticks), 0.0, static_cast<double>(kWholeTicks)));
}

}  // namespace

ZoneEditorModel::ZoneEditorModel(AppState& state) : state_(state) {
    storeObserver_ = state_.store().addScopedObserver([this] { observers_.notify(); });
}

ZoneEditorModel::~ZoneEditorModel() = default;

std::string ZoneEditorModel::text(std::string_view key) const {
    return state_.language().t(key);
}

// --- templates ---

std::vector<CustomSnapZonePreset> ZoneEditorModel::templates() {
    std::vector<CustomSnapZonePreset> all;
    for (const auto& [preset, raw] : RawValues<CustomSnapZonePreset>::table) all.push_back(preset);
    return all;
}

std::string ZoneEditorModel::templateTitle(CustomSnapZonePreset preset) {
    return std::string(title(preset));
}

void ZoneEditorModel::applyTemplate(CustomSnapZonePreset preset) {
    std::vector<CustomSnapZone> zones = buildZones(preset, std::nullopt);
    state_.store().modify([&zones](CVNConfiguration& c) { c.customSnapZones = std::move(zones); });
}

// --- the list and the selection ---

const std::vector<CustomSnapZone>& ZoneEditorModel::zones() const {
    return state_.store().configuration().customSnapZones;
}

const CustomSnapZone* ZoneEditorModel::selectedZone() const {
    if (!selectedID_) return nullptr;
    for (const CustomSnapZone& zone : zones())
        if (zone.id == *selectedID_) return &zone;
    return nullptr;
}

void ZoneEditorModel::addZone() {
    CustomSnapZone zone;
    zone.id = Uuid::random();
    zone.name = "Zone " + std::to_string(zones().size() + 1);
    zone.normalizedX = 0.2;
    zone.normalizedY = 0.1;
    zone.normalizedWidth = 0.4;
    zone.normalizedHeight = 0.8;
    selectedID_ = zone.id;
    state_.store().modify([&zone](CVNConfiguration& c) { c.customSnapZones.push_back(zone); });
    observers_.notify();
}

bool ZoneEditorModel::click(Point point, Size canvas) {
    const std::vector<CustomSnapZone>& all = zones();
    auto hit = ZoneCanvasGeometry::zoneAt(all, point, canvas);
    if (!hit) return false;
    selectedID_ = all[*hit].id;
    observers_.notify();
    return true;
}

bool ZoneEditorModel::deleteSelected() {
    if (!selectedID_) return false;
    ListElementEdits<CustomSnapZone> edits(state_.store(), ConfigurationLists::zones);
    const bool removed = edits.remove(*selectedID_);
    selectedID_.reset();
    observers_.notify();
    return removed;
}

// --- the editor card ---

void ZoneEditorModel::rename(std::string name) {
    if (!selectedID_) return;
    ListElementEdits<CustomSnapZone> edits(state_.store(), ConfigurationLists::zones);
    edits.edit(*selectedID_, [&name](CustomSnapZone& zone) { zone.name = std::move(name); });
}

SliderStops ZoneEditorModel::stops(Axis axis) {
    if (axis == Axis::x || axis == Axis::y) return {0, 90, 5, 100};
    return {10, 100, 5, 100};
}

std::string ZoneEditorModel::sliderLabel(Axis axis) const {
    switch (axis) {
    case Axis::x: return "X";
    case Axis::y: return "Y";
    case Axis::width: return text("snap.width");
    case Axis::height: return text("snap.height");
    }
    return {};
}

double ZoneEditorModel::value(Axis axis) const {
    const CustomSnapZone* zone = selectedZone();
    if (!zone) return 0;
    CustomSnapZone copy = *zone;
    return member(copy, axis);
}

std::string ZoneEditorModel::valueText(Axis axis) const {
    return SnapValueText::percent(value(axis));
}

CustomSnapZone ZoneEditorModel::placed(CustomSnapZone zone, Axis axis, double value) {
    member(zone, axis) = value;
    const bool horizontal = axis == Axis::x || axis == Axis::width;
    double& origin = horizontal ? zone.normalizedX : zone.normalizedY;
    const int room = kWholeTicks - extentTicks(horizontal ? zone.normalizedWidth : zone.normalizedHeight);
    auto originTicks = SnapValueText::ticksOf(origin, kWholeTicks);
    if (!originTicks || *originTicks > room) origin = static_cast<double>(room) / kWholeTicks;
    return zone;
}

void ZoneEditorModel::setValue(Axis axis, double value) {
    if (!selectedID_ || !std::isfinite(value)) return;
    ListElementEdits<CustomSnapZone> edits(state_.store(), ConfigurationLists::zones);
    edits.edit(*selectedID_, [axis, value](CustomSnapZone& zone) { zone = placed(zone, axis, value); });
}

std::optional<std::string> ZoneEditorModel::overflowNote() const {
    const CustomSnapZone* zone = selectedZone();
    if (!zone || !ZoneCanvasGeometry::reachesPastEdge(*zone)) return std::nullopt;
    return text("snap.zoneOverflows");
}

ScopedObserver ZoneEditorModel::observeChanges(std::function<void()> observer) {
    return observers_.addScoped(std::move(observer));
}

}  // namespace cvn

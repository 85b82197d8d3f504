#pragma once
// The custom zone editor of the window snap page as plain data: the zone list of the document drawn on a preview
// canvas, a selected zone (none when the editor is made), templates that replace the list, adding, renaming,
// placing with four sliders and deleting. Every write goes into the document in place; the state hands the list to
// the snap engine.
//
// The sliders keep a zone inside the area: x at most 1 − width and y at most 1 − height, compared in whole ticks
// of 0.01, so a wider zone moves its x to the left. A zone stored reaching past the edge (a file, a hand edit) stays
// as it is until a slider moves it, and the editor says it reaches past the screen edge.
//
// Threads: the main executor, for every member.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CVNKit/Foundation/Geometry.hpp"
#include "CVNKit/Foundation/Observers.hpp"
#include "CVNKit/Foundation/Uuid.hpp"
#include "CVNKit/Models/CustomSnapZone.hpp"
#include "CVNKit/Models/CustomSnapZonePreset.hpp"
#include "Corvane/App/Pages/SnapValueText.hpp"

namespace cvn {

class AppState;

class ZoneEditorModel {
public:
    enum class Axis { x, y, width, height };
    static constexpr int kNameFieldWidth = 220;

    explicit ZoneEditorModel(AppState& state);
    ~ZoneEditorModel();
    ZoneEditorModel(const ZoneEditorModel&) = delete;
    ZoneEditorModel& operator=(const ZoneEditorModel&) = delete;

    // Any text of the string tables in the current language.
    std::string text(std::string_view key) const;

    // --- templates ---
    static std::vector<CustomSnapZonePreset> templates();
    // The fixed English title, in both languages.
    static std::string templateTitle(CustomSnapZonePreset preset);
    // The list becomes the template's three new zones; the selection stays (and so names no zone).
    void applyTemplate(CustomSnapZonePreset preset);

    // --- the list and the selection ---
    const std::vector<CustomSnapZone>& zones() const;
    const std::optional<Uuid>& selectedID() const { return selectedID_; }
    // The zone the editor card edits: the first with the selected id; null when none has it.
    const CustomSnapZone* selectedZone() const;
    // "Zone n+1" at (0.2, 0.1, 0.4, 0.8) at the end of the list, selected.
    void addZone();
    // A click on the canvas: the topmost zone under it becomes the selection; outside every zone nothing changes.
    bool click(Point point, Size canvas);
    // Removes the selected zone and clears the selection.
    bool deleteSelected();

    // --- the editor card ---
    void rename(std::string name);
    static SliderStops stops(Axis axis);
    std::string sliderLabel(Axis axis) const;
    double value(Axis axis) const;
    std::string valueText(Axis axis) const;
    // A stop the user moved the axis's slider to, bounded as above.
    void setValue(Axis axis, double value);
    // The selected zone reaches past the edge: the card's note; none otherwise.
    std::optional<std::string> overflowNote() const;

    [[nodiscard]] ScopedObserver observeChanges(std::function<void()> observer);

    // The zone after the user moved one slider to a stop: the edited side and its position kept inside the area.
    static CustomSnapZone placed(CustomSnapZone zone, Axis axis, double value);

private:
    AppState& state_;
    std::optional<Uuid> selectedID_;
    ObserverList<> observers_;
    ScopedObserver storeObserver_;
};

}  // namespace cvn

#pragma once
// The one way a row control of a page acts on an element of a list of the configuration (snippets, radial sectors,
// app bar profiles, workspaces, zones): the row carries its element's id, never a position, and each write finds
// the element by that id in the live document at the moment the control acts, inside one store modification. So a
// list that changed between drawing the row and the click (a preset pack, a sync-folder pull, the tray, another
// row's delete) never edits, moves or deletes another element, and never runs out of range. A write whose element
// is gone, and one that would change nothing, leaves the document alone: the store hears nothing, saves nothing.
//
// Threads: the main executor, as for the store.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

struct CVNConfiguration;
struct SnippetItem;
struct RadialSector;
struct AppBarProfile;
struct WorkspaceSnapshot;
struct CustomSnapZone;
class PresetStore;

// Where a list lives in the document. Reading goes through the same function.
template <class Element>
using ConfigurationList = std::vector<Element>& (*)(CVNConfiguration&);

namespace ConfigurationLists {
std::vector<SnippetItem>& snippets(CVNConfiguration& configuration);
std::vector<RadialSector>& radialSectors(CVNConfiguration& configuration);
std::vector<AppBarProfile>& appBarProfiles(CVNConfiguration& configuration);
std::vector<WorkspaceSnapshot>& workspaces(CVNConfiguration& configuration);
std::vector<CustomSnapZone>& zones(CVNConfiguration& configuration);
}  // namespace ConfigurationLists

// Made for the element types above (the instantiations live beside the definitions).
template <class Element>
class ListElementEdits {
public:
    // The store must outlive the edits.
    ListElementEdits(PresetStore& store, ConfigurationList<Element> list) : store_(store), list_(list) {}

    // The position of the first element with the id in the live list; none when no element has it.
    std::optional<std::size_t> position(const Uuid& id) const;
    // The element as the document holds it now; null when gone. Valid until the document next changes.
    const Element* find(const Uuid& id) const;

    // Changes the element with the id in place; false when it is gone or the change leaves it as it was.
    bool edit(const Uuid& id, const std::function<void(Element&)>& change);
    // Takes the element with the id out of the list; false when it is gone.
    bool remove(const Uuid& id);
    // Moves the element with the id by `offset` places (negative: towards the start), stopping at either end;
    // false when it is gone or does not move.
    bool move(const Uuid& id, int offset);

private:
    const std::vector<Element>& live() const;

    PresetStore& store_;
    ConfigurationList<Element> list_;
};

}  // namespace cvn

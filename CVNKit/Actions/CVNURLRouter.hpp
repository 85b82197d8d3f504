#pragma once
// The corvane:// command URLs: CVNURLRouter turns one URL into one CVNExternalCommand, or into nothing when it is
// not a command it knows. It performs nothing; the application state does. Stateless, safe on any thread.
//
//   corvane://snap?layout=<layout>        corvane://tile[?mode=<mode>]       corvane://dimmer[?state=on|off]
//   corvane://rule?name=<rule name>       corvane://workspace?name=<name>    corvane://command?name=<command>
//
// Hosts "focus-dimmer" and "focus" mean dimmer, "run" means rule, "cmd" means command. Scheme, host, query names
// and the layout, mode, state and command words ignore letter case; rule and workspace names keep theirs and lose
// white space at both ends. Of query items whose names differ only in case, the first counts.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "CVNKit/Foundation/UrlComponents.hpp"
#include "CVNKit/Models/AutoTilingConfig.hpp"
#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "CVNKit/Models/TaggedUnion.hpp"

namespace cvn {

class CVNExternalCommand : public TaggedUnion<CVNExternalCommand> {
    friend class TaggedUnion<CVNExternalCommand>;

public:
    struct Snap {
        SnapLayout layout = SnapLayout::leftHalf;
        bool operator==(const Snap&) const = default;
    };
    struct Tile {
        std::optional<TilingLayoutMode> mode;  // absent: the configured mode
        bool operator==(const Tile&) const = default;
    };
    struct FocusDimmer {
        std::optional<bool> state;  // absent: toggle
        bool operator==(const FocusDimmer&) const = default;
    };
    struct RunRule {
        std::string name;
        bool operator==(const RunRule&) const = default;
    };
    struct RestoreWorkspace {
        std::string name;
        bool operator==(const RestoreWorkspace&) const = default;
    };
    // Inside this class the name SystemCommand means this case; the enumeration is cvn::SystemCommand.
    struct SystemCommand {
        cvn::SystemCommand command = cvn::SystemCommand::volumeUp;
        bool operator==(const SystemCommand&) const = default;
    };

    // Alternatives in case order: index() is the case's position.
    using Value = std::variant<Snap, Tile, FocusDimmer, RunRule, RestoreWorkspace, SystemCommand>;

    static constexpr std::array<std::string_view, 6> caseNames = {
        "snap", "tile", "focusDimmer", "runRule", "restoreWorkspace", "systemCommand",
    };

    template <CaseOf<Value> Case>
    CVNExternalCommand(Case&& value) : value_(std::forward<Case>(value)) {}

    static CVNExternalCommand snap(SnapLayout layout) { return Snap{layout}; }
    static CVNExternalCommand tile(std::optional<TilingLayoutMode> mode) { return Tile{mode}; }
    static CVNExternalCommand focusDimmer(std::optional<bool> state) { return FocusDimmer{state}; }
    static CVNExternalCommand runRule(std::string name) { return RunRule{std::move(name)}; }
    static CVNExternalCommand restoreWorkspace(std::string name) { return RestoreWorkspace{std::move(name)}; }
    static CVNExternalCommand systemCommand(cvn::SystemCommand command) { return SystemCommand{command}; }

    bool operator==(const CVNExternalCommand&) const = default;

private:
    Value value_;
};

namespace CVNURLRouter {

// Nothing for text that is not a URL, another scheme, an unknown host, or a command without what it needs.
std::optional<CVNExternalCommand> parse(std::string_view url);
std::optional<CVNExternalCommand> parse(const UrlComponents& url);
// Why parse gives nothing for the text, naming what it named ("no command \"bogus\"", "no layout \"middle\""), for
// the log; empty when parse takes it.
std::string rejection(std::string_view url);

}  // namespace CVNURLRouter

}  // namespace cvn

#include "CVNKit/Actions/CVNURLRouter.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace cvn {

void PrintTo(const CVNExternalCommand& command, std::ostream* os) {
    *os << command.caseName() << "(";
    std::visit(Overloaded{
                   [&](const CVNExternalCommand::Snap& c) { *os << rawValue(c.layout); },
                   [&](const CVNExternalCommand::Tile& c) { *os << (c.mode ? rawValue(*c.mode) : "none"); },
                   [&](const CVNExternalCommand::FocusDimmer& c) {
                       *os << (c.state ? (*c.state ? "true" : "false") : "none");
                   },
                   [&](const CVNExternalCommand::RunRule& c) { *os << '"' << c.name << '"'; },
                   [&](const CVNExternalCommand::RestoreWorkspace& c) { *os << '"' << c.name << '"'; },
                   [&](const CVNExternalCommand::SystemCommand& c) { *os << rawValue(c.command); },
               },
               command.value());
    *os << ")";
}

namespace {

using Command = CVNExternalCommand;
using std::nullopt;
using enum SnapLayout;

struct Case {
    std::string url;
    std::optional<Command> expected;
};

void expectAll(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(CVNURLRouter::parse(c.url), c.expected) << c.url;
}

TEST(CVNURLRouter, SnapMatchesEverythingButTheUrlWithoutCase) {
    expectAll({
        {"CORVANE://SNAP?LAYOUT=Left", Command::snap(leftHalf)},
        {"corvane://snap?layout=LeftHalf", Command::snap(leftHalf)},
        {"corvane://snap?layout=maximize", Command::snap(maximize)},
        {"corvane://snap?layout=max", Command::snap(almostMaximize)},
        {"corvane://snap?layout=left&Layout=right", Command::snap(leftHalf)},
        {"corvane://snap/extra/path?layout=left#frag", Command::snap(leftHalf)},
        {"corvane://user:pw@snap:9/?other=1&layout=restoreprevious", Command::snap(restorePrevious)},
        {"corvane://snap?layout", nullopt},
        {"corvane://snap", nullopt},
        {"corvane://snap?layout=sideways", nullopt},
        {"corvane://snap?layout=%20left", nullopt},
    });
}

TEST(CVNURLRouter, EveryLayoutByItsRawNameAndAlias) {
    for (SnapLayout layout : allCases<SnapLayout>()) {
        const std::string name(rawValue(layout));
        EXPECT_EQ(CVNURLRouter::parse("corvane://snap?layout=" + name), Command::snap(layout)) << name;
    }
    expectAll({
        {"corvane://snap?layout=left", Command::snap(leftHalf)},
        {"corvane://snap?layout=right", Command::snap(rightHalf)},
        {"corvane://snap?layout=top", Command::snap(topHalf)},
        {"corvane://snap?layout=bottom", Command::snap(bottomHalf)},
        {"corvane://snap?layout=full", Command::snap(almostMaximize)},
        {"corvane://snap?layout=center", Command::snap(center70)},
        {"corvane://snap?layout=70", Command::snap(center70)},
        {"corvane://snap?layout=TopLeft", Command::snap(topLeftQuarter)},
        {"corvane://snap?layout=topright", Command::snap(topRightQuarter)},
        {"corvane://snap?layout=bottomleft", Command::snap(bottomLeftQuarter)},
        {"corvane://snap?layout=bottomright", Command::snap(bottomRightQuarter)},
        {"corvane://snap?layout=next", Command::snap(nextDisplay)},
        {"corvane://snap?layout=prev", Command::snap(previousDisplay)},
        {"corvane://snap?layout=previous", Command::snap(previousDisplay)},
        {"corvane://snap?layout=restore", Command::snap(restorePrevious)},
        {"corvane://snap?layout=undo", Command::snap(restorePrevious)},
    });
}

TEST(CVNURLRouter, TileAndDimmerNeverGiveNothing) {
    expectAll({
        {"corvane://tile", Command::tile(nullopt)},
        {"corvane://tile?mode=spiral", Command::tile(nullopt)},
        {"corvane://tile?mode=2x2", Command::tile(TilingLayoutMode::grid)},
        {"corvane://tile?mode=Grid", Command::tile(TilingLayoutMode::grid)},
        {"corvane://tile?mode=master", Command::tile(TilingLayoutMode::masterStack)},
        {"corvane://tile?mode=masterstack", Command::tile(TilingLayoutMode::masterStack)},
        {"corvane://tile?mode=Master-Stack", Command::tile(TilingLayoutMode::masterStack)},
        {"corvane://tile?mode=columns", Command::tile(TilingLayoutMode::equalColumns)},
        {"corvane://tile?mode=equal", Command::tile(TilingLayoutMode::equalColumns)},
        {"corvane://tile?mode=EqualColumns", Command::tile(TilingLayoutMode::equalColumns)},
        {"corvane://focus", Command::focusDimmer(nullopt)},
        {"corvane://dimmer?state=ON", Command::focusDimmer(true)},
        {"corvane://dimmer?state=true", Command::focusDimmer(true)},
        {"corvane://focus-dimmer?state=1", Command::focusDimmer(true)},
        {"corvane://dimmer?state=off", Command::focusDimmer(false)},
        {"corvane://focus?State=FALSE", Command::focusDimmer(false)},
        {"corvane://dimmer?state=0", Command::focusDimmer(false)},
        {"corvane://dimmer?state=yes", Command::focusDimmer(nullopt)},
        {"corvane://dimmer?state=toggle", Command::focusDimmer(nullopt)},
        {"corvane://dimmer?state", Command::focusDimmer(nullopt)},
    });
}

TEST(CVNURLRouter, RuleAndWorkspaceNamesAreTrimmedAndKeepTheirCase) {
    expectAll({
        {"corvane://rule?name=%20Morning%20Setup%20", Command::runRule("Morning Setup")},
        {"corvane://RUN?NAME=Morning+Setup", Command::runRule("Morning+Setup")},
        {"corvane://rule?name=a%0Ab", Command::runRule("a\nb")},
        {"corvane://rule?name=%0A%09Deploy%E2%80%A8", Command::runRule("Deploy")},
        {"corvane://rule?name=%C4%B0stanbul&name=other", Command::runRule("\u0130stanbul")},
        {"corvane://workspace?name=Desk%20%26%20Code", Command::restoreWorkspace("Desk & Code")},
        {"corvane://run?name=%20", nullopt},
        {"corvane://rule?name=", nullopt},
        {"corvane://rule", nullopt},
        {"corvane://workspace?title=Desk", nullopt},
    });
}

TEST(CVNURLRouter, SystemCommandsByRawNameAndAlias) {
    using enum SystemCommand;
    for (SystemCommand command : allCases<SystemCommand>()) {
        const std::string name(rawValue(command));
        EXPECT_EQ(CVNURLRouter::parse("corvane://command?name=" + name), Command::systemCommand(command)) << name;
    }
    expectAll({
        {"corvane://cmd?name=TOGGLEDARKMODE", Command::systemCommand(toggleDarkMode)},
        {"corvane://command?name=dark", Command::systemCommand(toggleDarkMode)},
        {"corvane://cmd?name=darkmode", Command::systemCommand(toggleDarkMode)},
        {"corvane://cmd?name=palette", Command::systemCommand(openQuickPalette)},
        {"corvane://cmd?name=quickpalette", Command::systemCommand(openQuickPalette)},
        {"corvane://cmd?name=clipboard", Command::systemCommand(openClipboardHistory)},
        {"corvane://cmd?name=clips", Command::systemCommand(openClipboardHistory)},
        {"corvane://cmd?name=radial", Command::systemCommand(showRadialMenu)},
        {"corvane://cmd?name=OCR", Command::systemCommand(screenshotOCR)},
        {"corvane://cmd?name=pin", Command::systemCommand(pinScreenReference)},
        {"corvane://cmd?name=pinref", Command::systemCommand(pinScreenReference)},
        {"corvane://cmd?name=tile", Command::systemCommand(tileCurrentDisplay)},
        {"corvane://cmd?name=dimmer", Command::systemCommand(toggleFocusDimmer)},
        {"corvane://cmd?name=focus", Command::systemCommand(toggleFocusDimmer)},
        {"corvane://cmd?name=voice", Command::systemCommand(toggleVoiceCommand)},
        {"corvane://cmd?name=dictate", Command::systemCommand(toggleVoiceCommand)},
        {"corvane://cmd?name=playpause", Command::systemCommand(playPause)},
        {"corvane://cmd?name=play", Command::systemCommand(playPause)},
        {"corvane://cmd?name=next", Command::systemCommand(nextTrack)},
        {"corvane://cmd?name=prev", Command::systemCommand(previousTrack)},
        {"corvane://cmd?name=previous", Command::systemCommand(previousTrack)},
        {"corvane://cmd?name=volup", Command::systemCommand(volumeUp)},
        {"corvane://cmd?name=voldown", Command::systemCommand(volumeDown)},
        {"corvane://cmd?name=mute", Command::systemCommand(volumeMute)},
        {"corvane://cmd?name=reboot", nullopt},
        {"corvane://cmd", nullopt},
    });
}

TEST(CVNURLRouter, ForeignMalformedOrUnknownUrlsGiveNothing) {
    expectAll({
        {"corvane:snap?layout=left", nullopt},
        {"corvane:///snap?layout=left", nullopt},
        {"http://snap?layout=left", nullopt},
        {"corvanex://snap?layout=left", nullopt},
        {"//snap?layout=left", nullopt},
        {"snap?layout=left", nullopt},
        {"corvane://launch?name=x", nullopt},
        {"corvane://rule?name=%zz", nullopt},
        {"corvane://snap?layout=left&x=%zz", nullopt},
        {"corvane://rule?name=a\nb", nullopt},
        {"corvane://rule?name=a\r\nb", nullopt},
        {std::string("corvane://rule?name=a\0b", 24), nullopt},
        {"corvane://rule?name=a%00b", nullopt},
        {"", nullopt},
    });
}

TEST(CVNURLRouter, ARejectionSaysWhatTheUrlNamed) {
    struct Case {
        std::string url;
        std::string said;
    };
    for (const Case& c : std::vector<Case>{
             {"corvane://launch?name=x", "no command \"launch\""},
             {"corvane://snap?layout=middle", "no layout \"middle\""},
             {"corvane://snap", "no layout \"\""},
             {"corvane://rule", "no rule name"},
             {"corvane://workspace?name=%20", "no workspace name"},
             {"corvane://cmd?name=fly", "no command named \"fly\""},
             {"corvane:snap?layout=left", "no command (the URL has no host)"},
             {"http://snap?layout=left", "not a corvane:// URL"},
             {"corvane://rule?name=%zz", "not a URL"},
             {"corvane://snap?layout=left", ""},
             {"corvane://rule?name=Nobody", ""},  // a name the router takes; the state looks it up
         }) {
        EXPECT_EQ(CVNURLRouter::rejection(c.url), c.said) << c.url;
    }
}

TEST(CVNURLRouter, ReadsBuiltComponentsWithoutText) {
    UrlComponents url;
    url.setScheme("corvane");
    url.setHost("rule");
    url.setQueryItems(std::vector<UrlQueryItem>{{"name", "Deploy & Test"}});
    EXPECT_EQ(CVNURLRouter::parse(url), Command::runRule("Deploy & Test"));
    ASSERT_TRUE(url.string());
    EXPECT_EQ(CVNURLRouter::parse(*url.string()), Command::runRule("Deploy & Test"));
}

TEST(CVNExternalCommand, EqualByCaseAndPayload) {
    EXPECT_EQ(Command::tile(nullopt), Command::tile(nullopt));
    EXPECT_NE(Command::tile(nullopt), Command::tile(TilingLayoutMode::masterStack));
    EXPECT_NE(Command::focusDimmer(nullopt), Command::focusDimmer(false));
    EXPECT_NE(Command::runRule("Deploy"), Command::runRule("deploy"));
    EXPECT_NE(Command::runRule("Deploy"), Command::restoreWorkspace("Deploy"));
    EXPECT_EQ(Command::snap(leftHalf).caseName(), "snap");
    EXPECT_EQ(Command::systemCommand(SystemCommand::volumeUp).caseIndex(), 5u);
}

}  // namespace
}  // namespace cvn

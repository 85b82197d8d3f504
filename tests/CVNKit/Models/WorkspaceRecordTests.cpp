#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CVNKit/Models/CustomSnapZone.hpp"
#include "CVNKit/Models/WorkspaceSnapshot.hpp"
#include "ModelTestSupport.hpp"

namespace cvn {
namespace {

using test::canonical;
using test::expectReadFailure;
using test::expectRoundTrip;
using test::readText;
using test::writeText;

const Uuid kZoneId = *Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
const Uuid kWindowId = *Uuid::parse("0E8C7A4C-1F2B-4D3E-9A5B-6C7D8E9F0A1B");
const Uuid kWorkspaceId = *Uuid::parse("F47AC10B-58CC-4372-A567-0E02B2C3D479");
const Date kCaptured = *parseISO8601("2026-03-01T08:15:00Z");

SavedWindowLayout sampleWindow() {
    return {kWindowId, "org.gnome.Nautilus", "Files", "Home", "EDID-1234", 0, 0, 0.5, 1};
}

WorkspaceSnapshot sampleWorkspace() { return {kWorkspaceId, "Coding", kCaptured, 2, {sampleWindow()}}; }

TEST(CustomSnapZone, DisplayIsOptionalAndLeftOutWhenEmpty) {
    const char* everyDisplay =
        R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","name":"Left third","normalizedX":0,"normalizedY":0,)"
        R"("normalizedWidth":0.3333,"normalizedHeight":1})";
    auto zone = readText<CustomSnapZone>(everyDisplay);
    ASSERT_TRUE(zone.ok()) << zone.error().message();
    EXPECT_EQ(*zone, (CustomSnapZone{kZoneId, "Left third", std::nullopt, 0, 0, 0.3333, 1}));
    EXPECT_EQ(writeText(*zone),
              R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Left third","normalizedHeight":1.0,)"
              R"("normalizedWidth":0.3333,"normalizedX":0.0,"normalizedY":0.0})");

    auto nullDisplay = readText<CustomSnapZone>(
        R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Z","displayUUID":null,"normalizedX":0,)"
        R"("normalizedY":0,"normalizedWidth":1,"normalizedHeight":1})");
    ASSERT_TRUE(nullDisplay.ok());
    EXPECT_FALSE(nullDisplay->displayUUID);

    // Fractions are not bounded by the record.
    expectRoundTrip(CustomSnapZone{kZoneId, "Wide", "EDID-1234", -0.25, 0.5, 1.5, 2});
    expectRoundTrip(CustomSnapZone{kZoneId, "", std::string(), 0, 0, 0, 0});
}

TEST(WorkspaceSnapshot, WrittenFormAndRoundTrips) {
    EXPECT_EQ(writeText(sampleWorkspace()),
              canonical(R"({"autoRestoreOnDisplayCount":2,"createdAt":"2026-03-01T08:15:00Z",)"
                        R"("id":"F47AC10B-58CC-4372-A567-0E02B2C3D479","name":"Coding","windows":[)"
                        R"({"appName":"Files","bundleID":"org.gnome.Nautilus","displayUUID":"EDID-1234",)"
                        R"("id":"0E8C7A4C-1F2B-4D3E-9A5B-6C7D8E9F0A1B","normalizedHeight":1.0,"normalizedWidth":0.5,)"
                        R"("normalizedX":0.0,"normalizedY":0.0,"windowTitle":"Home"}]})"));
    expectRoundTrip(sampleWorkspace());
    expectRoundTrip(sampleWindow());

    WorkspaceSnapshot empty{kWorkspaceId, "Nothing", kCaptured, std::nullopt, {}};
    EXPECT_EQ(writeText(empty), R"({"createdAt":"2026-03-01T08:15:00Z","id":"F47AC10B-58CC-4372-A567-0E02B2C3D479",)"
                                R"("name":"Nothing","windows":[]})");
    expectRoundTrip(empty);

    auto offset = readText<WorkspaceSnapshot>(
        R"({"id":"F47AC10B-58CC-4372-A567-0E02B2C3D479","name":"Nothing","createdAt":"2026-03-01T11:15:00+03:00",)"
        R"("autoRestoreOnDisplayCount":null,"windows":[],"extra":true})");
    ASSERT_TRUE(offset.ok()) << offset.error().message();
    EXPECT_EQ(*offset, empty);
}

TEST(WorkspaceRecords, StrictReadersFailWithThePath) {
    const std::string window =
        R"({"id":"0E8C7A4C-1F2B-4D3E-9A5B-6C7D8E9F0A1B","bundleID":"b","appName":"a","windowTitle":"t",)"
        R"("normalizedX":0,"normalizedY":0,"normalizedWidth":1,"normalizedHeight":1)";
    const std::string workspaceHead = R"({"id":"F47AC10B-58CC-4372-A567-0E02B2C3D479","name":"W",)";
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"window without displayUUID",
         [&] {
             expectReadFailure<SavedWindowLayout>(window + "}", DecodingErrorKind::missingKey, "displayUUID");
         }},
        {"window without displayUUID inside a workspace",
         [&] {
             expectReadFailure<WorkspaceSnapshot>(
                 workspaceHead + R"("createdAt":"2026-03-01T08:15:00Z","windows":[)" + window + "}]}",
                 DecodingErrorKind::missingKey, "windows[0].displayUUID");
         }},
        {"window with a null display",
         [&] {
             expectReadFailure<SavedWindowLayout>(window + R"(,"displayUUID":null})", DecodingErrorKind::valueMissing,
                                                  "displayUUID");
         }},
        {"createdAt without a time",
         [&] {
             expectReadFailure<WorkspaceSnapshot>(workspaceHead + R"("createdAt":"2026-03-01","windows":[]})",
                                                  DecodingErrorKind::invalidDate, "createdAt");
         }},
        {"createdAt as a number",
         [&] {
             expectReadFailure<WorkspaceSnapshot>(workspaceHead + R"("createdAt":794650500,"windows":[]})",
                                                  DecodingErrorKind::wrongKind, "createdAt");
         }},
        {"workspace without windows",
         [&] {
             expectReadFailure<WorkspaceSnapshot>(workspaceHead + R"("createdAt":"2026-03-01T08:15:00Z"})",
                                                  DecodingErrorKind::missingKey, "windows");
         }},
        {"fractional display count",
         [&] {
             expectReadFailure<WorkspaceSnapshot>(
                 workspaceHead + R"("createdAt":"2026-03-01T08:15:00Z","autoRestoreOnDisplayCount":1.5,"windows":[]})",
                 DecodingErrorKind::invalidNumber, "autoRestoreOnDisplayCount");
         }},
        {"zone without a name",
         [] {
             expectReadFailure<CustomSnapZone>(
                 R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","normalizedX":0,"normalizedY":0,)"
                 R"("normalizedWidth":1,"normalizedHeight":1})",
                 DecodingErrorKind::missingKey, "name");
         }},
        {"zone with a bad id",
         [] {
             expectReadFailure<CustomSnapZone>(R"({"id":"zone-1","name":"Z","normalizedX":0,"normalizedY":0,)"
                                               R"("normalizedWidth":1,"normalizedHeight":1})",
                                               DecodingErrorKind::invalidUuid, "id");
         }},
        {"zone with a string fraction",
         [] {
             expectReadFailure<CustomSnapZone>(
                 R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","name":"Z","normalizedX":"0","normalizedY":0,)"
                 R"("normalizedWidth":1,"normalizedHeight":1})",
                 DecodingErrorKind::wrongKind, "normalizedX");
         }},
        {"zone as an array", [] { expectReadFailure<CustomSnapZone>("[]", DecodingErrorKind::wrongKind, "(root)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(WorkspaceRecords, EqualityCoversEveryField) {
    const WorkspaceSnapshot base = sampleWorkspace();
    const std::vector<std::function<void(WorkspaceSnapshot&)>> changes = {
        [](auto& w) { w.id = Uuid::random(); },
        [](auto& w) { w.name = "coding"; },
        [](auto& w) { w.createdAt += std::chrono::seconds(1); },
        [](auto& w) { w.autoRestoreOnDisplayCount.reset(); },
        [](auto& w) { w.windows.clear(); },
        [](auto& w) { w.windows[0].id = Uuid::random(); },
        [](auto& w) { w.windows[0].bundleID = "firefox"; },
        [](auto& w) { w.windows[0].appName = "Firefox"; },
        [](auto& w) { w.windows[0].windowTitle = ""; },
        [](auto& w) { w.windows[0].displayUUID = "EDID-9"; },
        [](auto& w) { w.windows[0].normalizedX = 0.1; },
        [](auto& w) { w.windows[0].normalizedY = 0.1; },
        [](auto& w) { w.windows[0].normalizedWidth = 0.4; },
        [](auto& w) { w.windows[0].normalizedHeight = 0.9; },
    };
    EXPECT_EQ(base, sampleWorkspace());
    for (std::size_t i = 0; i < changes.size(); ++i) {
        WorkspaceSnapshot other = base;
        changes[i](other);
        EXPECT_NE(base, other) << "change " << i;
    }

    const CustomSnapZone zone{kZoneId, "Z", std::nullopt, 0, 0, 1, 1};
    const std::vector<CustomSnapZone> zones = {
        {Uuid::random(), "Z", std::nullopt, 0, 0, 1, 1}, {kZoneId, "z", std::nullopt, 0, 0, 1, 1},
        {kZoneId, "Z", std::string(), 0, 0, 1, 1},     {kZoneId, "Z", std::nullopt, 0.5, 0, 1, 1},
        {kZoneId, "Z", std::nullopt, 0, 0.5, 1, 1},    {kZoneId, "Z", std::nullopt, 0, 0, 0.5, 1},
        {kZoneId, "Z", std::nullopt, 0, 0, 1, 0.5},
    };
    for (const auto& other : zones) EXPECT_NE(zone, other) << writeText(other);
}

}  // namespace
}  // namespace cvn

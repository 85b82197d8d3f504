#pragma once
// The "linear pointer" switch of an X session: the libinput acceleration profile of each pointer device, read and
// set through its XInput device property. Linear means every adjustable device runs the flat profile. Before the
// first override the profile of each device is kept in a property on the root window, so the user's own value
// lives exactly as long as the X session: switching back restores it, and an instance that finds kept profiles
// whose owner is gone (the program crashed) puts them back at once. Devices without the property (the XTEST
// pointer, other drivers) are listed as not adjustable and left alone.
// Calls come from one thread at a time (the main executor, as the pointer-acceleration manager's callers do).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Environment.hpp"
#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Platform/PointerPreferences.hpp"

namespace cvn::linux_backend {

class XcbConnection;

// One device's acceleration profile as the driver holds it: one flag per profile (adaptive, flat, custom).
struct PointerProfile {
    std::uint16_t deviceId = 0;
    std::string deviceName;
    std::vector<std::uint8_t> enabled;

    bool isFlat() const { return enabled.size() >= 2 && enabled[1] && !enabled[0]; }
    bool operator==(const PointerProfile&) const = default;
};

struct PointerDevice {
    PointerProfile profile;  // `enabled` is empty when not adjustable
    bool adjustable = false;
};

// The kept profiles' text on the root window: one line per device, "<id>\t<flags>\t<name>"; lines that cannot be
// read are skipped.
namespace PointerOriginals {
std::string encode(const std::vector<PointerProfile>& profiles);
std::vector<PointerProfile> decode(std::string_view text);
}  // namespace PointerOriginals

enum class PointerPreferencesErrorCode : std::int64_t {
    noDisplay = 1,
    noXInput2 = 2,
    xRequestFailed = 3,
    notAdjustable = 4,
};

class XInputPointerPreferences final : public PointerPreferences {
public:
    static constexpr std::string_view kProfileProperty = "libinput Accel Profile Enabled";
    static constexpr std::string_view kAvailableProperty = "libinput Accel Profiles Available";
    static constexpr std::string_view kOriginalsProperty = "_CORVANE_POINTER_ORIGINALS";
    // Held while kept profiles are in force: the X server drops it with the owner's connection.
    static constexpr std::string_view kOwnerSelection = "_CORVANE_POINTER_OWNER";
    static constexpr const char* kErrorDomain = "CVNPointerPreferences";

    // Connects to $DISPLAY; puts back what a crashed instance left kept on the root window.
    static Result<std::unique_ptr<XInputPointerPreferences>> open(const Environment& environment);
    ~XInputPointerPreferences() override;
    XInputPointerPreferences(const XInputPointerPreferences&) = delete;
    XInputPointerPreferences& operator=(const XInputPointerPreferences&) = delete;

    // Whether every adjustable device runs the flat profile; nothing when no device is adjustable.
    std::optional<bool> linearPointer() override;
    // On: keeps each device's profile on the root window unless one is kept already, then sets the flat profile.
    // Off: every adjustable device gets its kept profile back (the adaptive one when none was kept) and the kept
    // profiles are removed, except those that could not be written, so a later call tries again.
    Status setLinearPointer(bool linear) override;

    // The slave pointer devices, adjustable or not.
    Result<std::vector<PointerDevice>> devices();
    // What the root window keeps now.
    std::vector<PointerProfile> keptOriginals();
    // How many devices `open` put back for an instance that had gone without restoring them.
    std::size_t restoredAtOpen() const { return restoredAtOpen_; }

private:
    explicit XInputPointerPreferences(std::unique_ptr<XcbConnection> connection);

    Status setUp();
    Status writeProfile(const PointerProfile& profile);
    Status keep(const std::vector<PointerProfile>& profiles);
    bool ownerAlive();
    Status takeOwnership();
    void releaseOwnership();

    std::unique_ptr<XcbConnection> connection_;
    std::uint32_t ownerWindow_ = 0;
    std::size_t restoredAtOpen_ = 0;
};

}  // namespace cvn::linux_backend

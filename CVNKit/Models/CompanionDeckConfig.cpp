#include "CVNKit/Models/CompanionDeckConfig.hpp"

#include "CVNKit/Foundation/SecureRandom.hpp"

namespace cvn {

namespace detail {
std::string deckTokenForDraw(std::uint64_t draw) {
    // Never below 100000, so always exactly six digits and never a leading 0.
    return std::to_string(100000 + draw % 900000);
}
}  // namespace detail

std::string CompanionDeckConfig::generateToken() { return detail::deckTokenForDraw(secureRandomBelow(900000)); }

void JsonCoder<CompanionDeckConfig>::encode(Encoder& e, const CompanionDeckConfig& v) {
    auto o = e.object();
    o.field("isEnabled", v.isEnabled);
    o.field("port", v.port);
    // accessToken stays out: config.json, backups, presets and the sync file must never hold it.
}

CompanionDeckConfig JsonCoder<CompanionDeckConfig>::decode(Decoder& d) {
    auto o = d.object();
    CompanionDeckConfig v;  // a fresh code, kept when the document holds none
    o.tolerant("isEnabled", v.isEnabled);
    o.tolerant("port", v.port);
    o.tolerant("accessToken", v.accessToken);  // an older document; the store moves it to the credential store
    return v;
}

}  // namespace cvn

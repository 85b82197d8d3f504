#include "CVNKit/Configuration/LocalSettings.hpp"

#include "CVNKit/Foundation/Files.hpp"

namespace cvn {

void JsonCoder<LocalSettingsValues>::encode(Encoder& e, const LocalSettingsValues& v) {
    auto o = e.object();
    o.optionalField("syncFolder", v.syncFolder);
}

LocalSettingsValues JsonCoder<LocalSettingsValues>::decode(Decoder& d) {
    auto o = d.object();
    LocalSettingsValues v;
    o.optional("syncFolder", v.syncFolder);
    return v;
}

Result<LocalSettingsValues> LocalSettings::load() const {
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) return LocalSettingsValues{};
    auto content = readFile(file_);
    if (!content) return fail(content.error());
    auto decoded = decodeJsonText<LocalSettingsValues>(*content);
    if (!decoded) return fail(decoded.error().toError());
    return *decoded;
}

Status LocalSettings::save(const LocalSettingsValues& values) const {
    if (auto made = createPrivateDirectories(file_.parent_path()); !made) return made;
    auto text = encodeJsonText(values, JsonTextStyle::pretty);
    if (!text) return fail(text.error().toError());
    return writeFileAtomically(file_, *text);
}

}  // namespace cvn

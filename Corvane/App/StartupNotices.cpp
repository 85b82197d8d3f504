#include "Corvane/App/StartupNotices.hpp"

#include "CVNKit/Configuration/Localization.hpp"

namespace cvn::StartupNotices {

StartupNotice unreadableConfiguration(const StringTables& tables, AppLanguage language,
                                      const std::filesystem::path& file, const Error& reason,
                                      const std::filesystem::path& keptAs) {
    auto t = [&](std::string_view key) { return tables.string(key, language); };
    std::string why = reason.description;
    if (!why.empty() && why.back() == '.') why.pop_back();  // it ends inside the brackets
    return {t("notice.configUnreadableTitle"),
            t("notice.configUnreadable") + " " + file.string() + " (" + why + "). " +
                t("notice.configKeptAs") + " " + keptAs.filename().string() + ".",
            "exclamationmark.triangle.fill"};
}

StartupNotice waylandSession(const StringTables& tables, AppLanguage language) {
    return {tables.string("notice.waylandTitle", language), tables.string("notice.wayland", language),
            "info.circle"};
}

std::string line(const StartupNotice& notice) {
    return notice.title + ": " + notice.detail;
}

}  // namespace cvn::StartupNotices

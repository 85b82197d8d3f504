#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"

#include "CVNKit/Foundation/Hashing.hpp"

namespace cvn {

namespace {
struct KindText {
    std::string_view name, symbol;
};
// In declaration order.
constexpr std::array<KindText, 5> kKindTexts = {{
    {"Text", "doc.plaintext"},
    {"Rich Text", "doc.richtext"},
    {"Image", "photo"},
    {"Color", "paintpalette"},
    {"Files", "folder"},
}};
static_assert(kKindTexts.size() == RawValues<ClipboardItemKind>::table.size());

const KindText& kindText(ClipboardItemKind kind) {
    static constexpr KindText kNone{};
    const std::size_t index = caseIndex(kind);
    return index < kKindTexts.size() ? kKindTexts[index] : kNone;
}
}  // namespace

std::string_view displayName(ClipboardItemKind kind) {
    return kindText(kind).name;
}
std::string_view symbolName(ClipboardItemKind kind) {
    return kindText(kind).symbol;
}

ClipboardEntry::ClipboardEntry(Uuid id, ClipboardItemKind kind, std::string textContent,
                               std::optional<std::vector<std::uint8_t>> rtfData, std::optional<std::string> imagePath,
                               std::optional<std::string> colorHex, std::vector<std::string> filePaths,
                               std::optional<std::string> sourceBundleID, std::optional<std::string> sourceAppName,
                               Date createdAt, bool isPinned, std::vector<std::string> tags,
                               std::optional<std::string> contentHash)
    : id(id),
      kind(kind),
      textContent(std::move(textContent)),
      rtfData(std::move(rtfData)),
      imagePath(std::move(imagePath)),
      colorHex(std::move(colorHex)),
      filePaths(std::move(filePaths)),
      sourceBundleID(std::move(sourceBundleID)),
      sourceAppName(std::move(sourceAppName)),
      createdAt(createdAt),
      isPinned(isPinned),
      tags(std::move(tags)),
      contentHash(contentHash ? std::move(*contentHash)
                              : computeHash(this->kind, this->textContent, this->imagePath, this->filePaths)) {}

std::string ClipboardEntry::computeHash(ClipboardItemKind kind, std::string_view text,
                                        const std::optional<std::string>& imagePath,
                                        const std::vector<std::string>& filePaths) {
    std::string joined(rawValue(kind));
    joined += '|';
    joined += text;
    joined += '|';
    if (imagePath) joined += *imagePath;
    joined += '|';
    for (std::size_t i = 0; i < filePaths.size(); ++i) {
        if (i > 0) joined += ',';
        joined += filePaths[i];
    }
    return sha256Hex(joined);
}

}  // namespace cvn

#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"

#include "CVNKit/Foundation/Hashing.hpp"

namespace cvn {

std::string_view displayName(ClipboardItemKind kind) {
    switch (kind) {
        case ClipboardItemKind::text:
            return "Text";
        case ClipboardItemKind::rtf:
            return "Rich Text";
        case ClipboardItemKind::image:
            return "Image";
        case ClipboardItemKind::color:
            return "Color";
        case ClipboardItemKind::files:
            return "Files";
    }
    return {};
}

std::string_view symbolName(ClipboardItemKind kind) {
    switch (kind) {
        case ClipboardItemKind::text:
            return "doc.plaintext";
        case ClipboardItemKind::rtf:
            return "doc.richtext";
        case ClipboardItemKind::image:
            return "photo";
        case ClipboardItemKind::color:
            return "paintpalette";
        case ClipboardItemKind::files:
            return "folder";
    }
    return {};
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

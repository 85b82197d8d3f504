#pragma once
// One clipboard history item and the content hash that recognises a repeated copy.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CVNKit/Foundation/Date.hpp"
#include "CVNKit/Foundation/RawValues.hpp"
#include "CVNKit/Foundation/Uuid.hpp"

namespace cvn {

enum class ClipboardItemKind { text, rtf, image, color, files };

template <>
struct RawValues<ClipboardItemKind> {
    static constexpr std::string_view typeName = "ClipboardItemKind";
    static constexpr std::array table = {
        std::pair{ClipboardItemKind::text, std::string_view("text")},
        std::pair{ClipboardItemKind::rtf, std::string_view("rtf")},
        std::pair{ClipboardItemKind::image, std::string_view("image")},
        std::pair{ClipboardItemKind::color, std::string_view("color")},
        std::pair{ClipboardItemKind::files, std::string_view("files")},
    };
};

// English only: the history list shows them as they are.
std::string_view displayName(ClipboardItemKind kind);
// The symbol name of the kind's icon in the history list.
std::string_view symbolName(ClipboardItemKind kind);

struct ClipboardEntry {
    Uuid id;
    ClipboardItemKind kind = ClipboardItemKind::text;
    // The copied text, the normalised colour, the image caption or the joined file names.
    std::string textContent;
    std::optional<std::vector<std::uint8_t>> rtfData;
    std::optional<std::string> imagePath;
    std::optional<std::string> colorHex;
    std::vector<std::string> filePaths;
    std::optional<std::string> sourceBundleID;
    std::optional<std::string> sourceAppName;
    // Moved forward when the same content is copied again.
    Date createdAt{};
    bool isPinned = false;
    std::vector<std::string> tags;
    std::string contentHash;

    ClipboardEntry() = default;
    // Without a hash, the entry's own content is hashed; a hash handed in is kept as it is.
    ClipboardEntry(Uuid id, ClipboardItemKind kind, std::string textContent,
                   std::optional<std::vector<std::uint8_t>> rtfData, std::optional<std::string> imagePath,
                   std::optional<std::string> colorHex, std::vector<std::string> filePaths,
                   std::optional<std::string> sourceBundleID, std::optional<std::string> sourceAppName, Date createdAt,
                   bool isPinned, std::vector<std::string> tags, std::optional<std::string> contentHash = std::nullopt);

    // SHA-256 of "kind|text|imagePath|path,path" in lower-case hex. Only the content enters it: formatting,
    // source, time, pin and tags do not, so a repeated copy finds its earlier entry.
    static std::string computeHash(ClipboardItemKind kind, std::string_view text,
                                   const std::optional<std::string>& imagePath,
                                   const std::vector<std::string>& filePaths);

    bool operator==(const ClipboardEntry&) const = default;
};

}  // namespace cvn

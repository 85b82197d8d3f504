#pragma once
// The pasteboard's types as MIME data and back. The standard types have their desktop names (UTF-8 text as
// text/plain, RTF as text/rtf, PNG as image/png, file URLs as text/uri-list, colours as application/x-color); any
// other type passes through under its own name, the markers among them. The concealed marker is also offered as
// "x-kde-passwordManagerHint: secret", what Linux password managers set, and a copy that carries that hint reads
// as concealed.
//
// The desktop's clipboard holds one item: items after the first may only add file URLs (they join the first
// item's URL list); a copy with several URLs reads back as one item per URL, the first with every other type.

#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CVNKit/Foundation/Error.hpp"
#include "CVNKit/Platform/Pasteboard.hpp"

namespace cvn::PasteboardMime {

inline constexpr const char* kPlainText = "text/plain";
inline constexpr const char* kRichText = "text/rtf";
inline constexpr const char* kPng = "image/png";
inline constexpr const char* kUriList = "text/uri-list";
inline constexpr const char* kColor = "application/x-color";

// Every type's data: each offered format is fetched.
std::vector<PasteboardItem> itemsFrom(const QMimeData& data);
// Only these types' data: the formats that stand for no wanted type are not fetched (but a picture in another
// format when PNG is wanted and none is offered, and the password managers' hint for the concealed marker).
std::vector<PasteboardItem> itemsFrom(const QMimeData& data, std::span<const std::string_view> wanted);

// The types the formats stand for, as itemsFrom would name them, from the format list alone; `hint` fetches the
// password managers' hint, asked only when it is offered (it decides the concealed marker).
std::vector<std::string> typesFrom(const QStringList& formats, const std::function<std::optional<std::string>()>& hint);

// Fails with invalidItem for an item without types, a type given twice, a further item with more than file URLs,
// or a file URL or colour that does not parse.
Result<std::unique_ptr<QMimeData>> mimeDataFor(const std::vector<PasteboardItem>& items);

// The picture as PNG bytes; nothing when it is empty or cannot be encoded.
std::optional<std::string> pngOf(const QImage& image);

// Every type the items offer, each once, in order of first appearance.
std::vector<std::string> typesOf(const std::vector<PasteboardItem>& items);

}  // namespace cvn::PasteboardMime

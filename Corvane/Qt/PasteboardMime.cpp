#include "Corvane/Qt/PasteboardMime.hpp"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "CVNKit/Models/HexColorCode.hpp"

namespace cvn::PasteboardMime {

namespace {

// Targets of the selection protocol and Qt's own stand-ins, none of them content.
const std::set<QString>& protocolFormats() {
    static const std::set<QString> formats = {
        "TARGETS", "MULTIPLE", "TIMESTAMP",   "SAVE_TARGETS", "DELETE", "INSERT_SELECTION", "INSERT_PROPERTY",
        "LENGTH",  "INCR",     "UTF8_STRING", "STRING",       "TEXT",   "COMPOUND_TEXT",    "application/x-qt-image",
    };
    return formats;
}

bool isPlainText(const QString& format) {
    return format == QLatin1String(kPlainText) || format.startsWith(QLatin1String("text/plain;"));
}

std::string bytes(const QByteArray& data) {
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

QByteArray qbytes(const std::string& data) {
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

std::string hexColor(const QColor& color) {
    char text[10];
    std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", color.red(), color.green(), color.blue(), color.alpha());
    return text;
}

// "#RRGGBB" or "#RRGGBBAA", either case; nothing for any other text.
std::optional<QColor> parseColor(const std::string& text) {
    auto hex = extractHexColor(text);
    if (!hex || hex->size() != text.size()) return std::nullopt;
    unsigned r = 0, g = 0, b = 0, a = 255;
    if (hex->size() == 9) {
        std::sscanf(hex->c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a);
    } else {
        std::sscanf(hex->c_str(), "#%2x%2x%2x", &r, &g, &b);
    }
    return QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
}

Failure<Error> invalid(std::string description) {
    return fail(kPasteboardErrorDomain, static_cast<std::int64_t>(PasteboardErrorCode::invalidItem),
                std::move(description));
}

}  // namespace

namespace {

// The type a format stands for; nothing for the selection protocol's own targets. Pictures in other formats are
// offered under their own names (and as PNG besides, by the reader).
std::optional<std::string> typeOfFormat(const QString& format) {
    if (protocolFormats().count(format)) return std::nullopt;
    if (isPlainText(format)) return std::string(PasteboardTypes::plainText);
    if (format == QLatin1String(kRichText) || format == QLatin1String("application/rtf"))
        return std::string(PasteboardTypes::richText);
    if (format == QLatin1String(kPng)) return std::string(PasteboardTypes::png);
    if (format == QLatin1String(kUriList)) return std::string(PasteboardTypes::fileURL);
    if (format == QLatin1String(kColor)) return std::string(PasteboardTypes::color);
    return format.toStdString();
}

// A picture format, Qt's own stand-in for a copy made inside the program among them.
bool isPicture(const QString& format) {
    return format == QLatin1String("application/x-qt-image") || format.startsWith(QLatin1String("image/"));
}

bool contains(const std::optional<std::span<const std::string_view>>& wanted, std::string_view type) {
    return !wanted || std::find(wanted->begin(), wanted->end(), type) != wanted->end();
}

std::vector<PasteboardItem> readItems(const QMimeData& data, std::optional<std::span<const std::string_view>> wanted) {
    PasteboardItem first;
    std::vector<PasteboardItem> moreUrls;
    auto has = [&](std::string_view type) { return first.data(type).has_value(); };
    const QStringList formats = data.formats();
    const bool offersImage = std::any_of(formats.begin(), formats.end(), isPicture);
    const bool offersPng = formats.contains(QLatin1String(kPng));
    const bool wantsHint = contains(wanted, PasteboardTypes::passwordManagerHint) ||
                           contains(wanted, PasteboardTypes::concealed);
    std::optional<std::string> firstImage;  // the bytes of the first picture format fetched
    bool secretHint = false;
    for (const QString& format : formats) {
        const auto type = typeOfFormat(format);
        if (!type) continue;
        const bool isHint = *type == PasteboardTypes::passwordManagerHint;
        // A picture in another format is read for its PNG when that is wanted and none is offered.
        const bool forPng = isPicture(format) && !firstImage && !offersPng && contains(wanted, PasteboardTypes::png);
        if (!contains(wanted, *type) && !(isHint && wantsHint) && !forPng) continue;
        if (*type == PasteboardTypes::plainText) {
            if (!has(PasteboardTypes::plainText)) first.add(PasteboardTypes::plainText, data.text().toStdString());
        } else if (*type == PasteboardTypes::richText) {
            if (!has(PasteboardTypes::richText)) first.add(PasteboardTypes::richText, bytes(data.data(format)));
        } else if (*type == PasteboardTypes::png) {
            if (!has(PasteboardTypes::png)) first.add(PasteboardTypes::png, bytes(data.data(format)));
        } else if (*type == PasteboardTypes::fileURL) {
            bool otherSchemes = false;
            for (const QUrl& url : data.urls()) {
                if (!url.isLocalFile()) {
                    otherSchemes = true;
                    continue;
                }
                std::string encoded = bytes(url.toEncoded());
                if (!has(PasteboardTypes::fileURL)) {
                    first.add(PasteboardTypes::fileURL, std::move(encoded));
                } else {
                    moreUrls.push_back(PasteboardItem{}.add(PasteboardTypes::fileURL, std::move(encoded)));
                }
            }
            // Web links and the like have no standard type here: the list itself passes through.
            if (otherSchemes) first.add(kUriList, bytes(data.data(format)));
        } else if (*type == PasteboardTypes::color) {
            QColor color = qvariant_cast<QColor>(data.colorData());
            if (color.isValid() && !has(PasteboardTypes::color)) first.add(PasteboardTypes::color, hexColor(color));
        } else {
            if (has(*type)) continue;
            std::string content = bytes(data.data(format));
            if (isHint && content == PasteboardTypes::passwordManagerHintSecret) secretHint = true;
            if (isPicture(format) && !firstImage) firstImage = content;
            if (contains(wanted, *type)) first.add(*type, std::move(content));
        }
    }
    // Whatever picture format the copy came in, the pasteboard also offers it as PNG.
    if (offersImage && !has(PasteboardTypes::png) && contains(wanted, PasteboardTypes::png)) {
        QImage image = qvariant_cast<QImage>(data.imageData());
        if (image.isNull() && firstImage) image = QImage::fromData(qbytes(*firstImage));
        if (auto png = pngOf(image)) first.add(PasteboardTypes::png, std::move(*png));
    }
    if (secretHint && !has(PasteboardTypes::concealed) && contains(wanted, PasteboardTypes::concealed))
        first.add(PasteboardTypes::concealed, "");

    std::vector<PasteboardItem> items;
    if (first.representations.empty()) return items;
    items.push_back(std::move(first));
    for (auto& item : moreUrls) items.push_back(std::move(item));
    return items;
}

}  // namespace

std::vector<PasteboardItem> itemsFrom(const QMimeData& data) {
    return readItems(data, std::nullopt);
}

std::vector<PasteboardItem> itemsFrom(const QMimeData& data, std::span<const std::string_view> wanted) {
    return readItems(data, wanted);
}

std::vector<std::string> typesFrom(const QStringList& formats,
                                   const std::function<std::optional<std::string>()>& hint) {
    std::vector<std::string> types;
    auto add = [&](std::string type) {
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(std::move(type));
    };
    bool offersImage = false;
    bool hinted = false;
    for (const QString& format : formats) {
        offersImage = offersImage || isPicture(format);
        auto type = typeOfFormat(format);
        if (!type) continue;
        hinted = hinted || *type == PasteboardTypes::passwordManagerHint;
        add(std::move(*type));
    }
    if (offersImage) add(std::string(PasteboardTypes::png));
    if (hinted && hint && hint() == std::string(PasteboardTypes::passwordManagerHintSecret))
        add(std::string(PasteboardTypes::concealed));
    return types;
}

Result<std::unique_ptr<QMimeData>> mimeDataFor(const std::vector<PasteboardItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item.representations.empty()) return invalid("An item must offer at least one type.");
        std::set<std::string_view> seen;
        for (const auto& r : item.representations) {
            if (r.type.empty()) return invalid("A type has no name.");
            if (!seen.insert(r.type).second) return invalid("The type " + r.type + " is given twice in one item.");
            if (i > 0 && r.type != PasteboardTypes::fileURL)
                return invalid("The desktop's clipboard holds one item: further items may only add file URLs.");
        }
    }

    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& item : items) {
        if (auto url = item.data(PasteboardTypes::fileURL)) {
            QUrl parsed = QUrl::fromEncoded(qbytes(*url), QUrl::StrictMode);
            if (!parsed.isValid() || !parsed.isLocalFile()) return invalid("\"" + *url + "\" is not a file URL.");
            urls.push_back(parsed);
        }
    }
    if (items.empty()) return data;
    const PasteboardItem& first = items.front();
    for (const auto& r : first.representations) {
        if (r.type == PasteboardTypes::plainText) {
            data->setText(QString::fromStdString(r.bytes));
        } else if (r.type == PasteboardTypes::richText) {
            data->setData(kRichText, qbytes(r.bytes));
        } else if (r.type == PasteboardTypes::png) {
            data->setData(kPng, qbytes(r.bytes));
        } else if (r.type == PasteboardTypes::fileURL) {
            // All items' URLs at once, below.
        } else if (r.type == PasteboardTypes::color) {
            auto color = parseColor(r.bytes);
            if (!color) return invalid("\"" + r.bytes + "\" is not a colour.");
            data->setColorData(*color);
        } else if (r.type == PasteboardTypes::concealed) {
            data->setData(QString::fromStdString(r.type), qbytes(r.bytes));
            if (!first.data(PasteboardTypes::passwordManagerHint))
                data->setData(QString::fromUtf8(PasteboardTypes::passwordManagerHint.data(),
                                                static_cast<qsizetype>(PasteboardTypes::passwordManagerHint.size())),
                              QByteArray(PasteboardTypes::passwordManagerHintSecret.data(),
                                         static_cast<qsizetype>(PasteboardTypes::passwordManagerHintSecret.size())));
        } else {
            data->setData(QString::fromStdString(r.type), qbytes(r.bytes));
        }
    }
    // A list that passed through whole (web links among the files) already names every URL.
    if (!urls.isEmpty() && !first.data(kUriList)) data->setUrls(urls);
    return data;
}

std::optional<std::string> pngOf(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return std::nullopt;
    return bytes(png);
}

std::vector<std::string> typesOf(const std::vector<PasteboardItem>& items) {
    std::vector<std::string> types;
    for (const auto& item : items)
        for (const auto& r : item.representations)
            if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    return types;
}

}  // namespace cvn::PasteboardMime

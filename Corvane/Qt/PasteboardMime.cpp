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

std::vector<PasteboardItem> itemsFrom(const QMimeData& data) {
    PasteboardItem first;
    std::vector<PasteboardItem> moreUrls;
    auto has = [&](std::string_view type) { return first.data(type).has_value(); };
    bool offersImage = false;
    std::optional<std::string> firstImage;  // the bytes of the first picture format offered
    bool secretHint = false;
    for (const QString& format : data.formats()) {
        // Qt's own picture of a copy made inside the program.
        if (format == QLatin1String("application/x-qt-image")) offersImage = true;
        if (protocolFormats().count(format)) continue;
        if (isPlainText(format)) {
            if (!has(PasteboardTypes::plainText)) first.add(PasteboardTypes::plainText, data.text().toStdString());
        } else if (format == QLatin1String(kRichText) || format == QLatin1String("application/rtf")) {
            if (!has(PasteboardTypes::richText)) first.add(PasteboardTypes::richText, bytes(data.data(format)));
        } else if (format == QLatin1String(kPng)) {
            if (!has(PasteboardTypes::png)) first.add(PasteboardTypes::png, bytes(data.data(format)));
        } else if (format == QLatin1String(kUriList)) {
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
        } else if (format == QLatin1String(kColor)) {
            QColor color = qvariant_cast<QColor>(data.colorData());
            if (color.isValid() && !has(PasteboardTypes::color)) first.add(PasteboardTypes::color, hexColor(color));
        } else {
            std::string type = format.toStdString();
            if (has(type)) continue;
            std::string content = bytes(data.data(format));
            if (type == PasteboardTypes::passwordManagerHint && content == PasteboardTypes::passwordManagerHintSecret)
                secretHint = true;
            if (format.startsWith(QLatin1String("image/"))) {
                offersImage = true;
                if (!firstImage) firstImage = content;
            }
            first.add(type, std::move(content));
        }
    }
    // Whatever picture format the copy came in, the pasteboard also offers it as PNG.
    if (offersImage && !has(PasteboardTypes::png)) {
        QImage image = qvariant_cast<QImage>(data.imageData());
        if (image.isNull() && firstImage) image = QImage::fromData(qbytes(*firstImage));
        if (auto png = pngOf(image)) first.add(PasteboardTypes::png, std::move(*png));
    }
    if (secretHint && !has(PasteboardTypes::concealed)) first.add(PasteboardTypes::concealed, "");

    std::vector<PasteboardItem> items;
    if (first.representations.empty()) return items;
    items.push_back(std::move(first));
    for (auto& item : moreUrls) items.push_back(std::move(item));
    return items;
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

#include "Corvane/Kit/HexColor.hpp"

#include <QChar>
#include <QList>
#include <QString>

namespace cvn {

namespace {

constexpr Rgba8 kIndigo{99, 102, 241, 255};

int hexDigit(char32_t c) {
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
    return -1;
}

}  // namespace

Rgba8 parseHexColor(std::string_view text) {
    const QList<uint> chars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
    qsizetype begin = 0;
    qsizetype end = chars.size();
    while (begin < end && !QChar::isLetterOrNumber(chars[begin])) ++begin;
    while (end > begin && !QChar::isLetterOrNumber(chars[end - 1])) --end;

    // Reading saturates past 64 bits, as an unsigned scan does; only the low 32 bits are used.
    std::uint64_t number = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const int d = hexDigit(chars[i]);
        if (d < 0) break;
        number = number > (UINT64_MAX >> 4) ? UINT64_MAX : (number << 4) | static_cast<std::uint64_t>(d);
    }
    const auto byte = [&](int shift) { return static_cast<std::uint8_t>((number >> shift) & 0xFF); };
    switch (end - begin) {
        case 8: return {byte(24), byte(16), byte(8), byte(0)};
        case 6: return {byte(16), byte(8), byte(0), 255};
        default: return kIndigo;
    }
}

}  // namespace cvn

#include "CVNKit/Foundation/JsonReformat.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace cvn {

namespace {

using Json = nlohmann::json;

void writeString(std::string& out, const std::string& value) {
    // Slashes only ever stand inside strings, so escaping them here escapes them everywhere.
    for (char c : Json(value).dump()) {
        if (c == '/') out += "\\/";
        else out += c;
    }
}

void writeNumber(std::string& out, const Json& value) {
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // A whole number within the exact range of a double is written without a fraction, as 1 rather than 1.0.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9007199254740992.0) {
            out += std::to_string(static_cast<long long>(d));
            return;
        }
    }
    out += value.dump();
}

void write(std::string& out, const Json& value, JsonLayout layout, int depth) {
    const bool pretty = layout == JsonLayout::pretty;
    const auto newline = [&](int level) {
        if (!pretty) return;
        out += '\n';
        out.append(static_cast<std::size_t>(level) * 2, ' ');
    };
    switch (value.type()) {
        case Json::value_t::object: {
            if (value.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {  // std::map: sorted keys
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                writeString(out, key);
                out += pretty ? " : " : ":";
                write(out, member, layout, depth + 1);
            }
            newline(depth);
            out += '}';
            return;
        }
        case Json::value_t::array: {
            if (value.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ',';
                first = false;
                newline(depth + 1);
                write(out, element, layout, depth + 1);
            }
            newline(depth);
            out += ']';
            return;
        }
        case Json::value_t::string: writeString(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::number_float:
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: writeNumber(out, value); return;
        default: out += value.dump(); return;
    }
}

}  // namespace

std::optional<std::string> reformatJson(std::string_view text, JsonLayout layout) {
    // The parser takes a NUL byte for the end of the text; a raw NUL is never valid JSON anywhere.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    Json parsed = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded() || !(parsed.is_object() || parsed.is_array())) return std::nullopt;
    try {
        std::string out;
        write(out, parsed, layout, 0);
        return out;
    } catch (const Json::exception&) {
        return std::nullopt;  // a string the writer cannot encode
    }
}

bool isJsonText(std::string_view text) {
    return nlohmann::json::accept(text.begin(), text.end());
}

}  // namespace cvn

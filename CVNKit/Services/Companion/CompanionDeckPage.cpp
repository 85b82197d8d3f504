#include "CVNKit/Services/Companion/CompanionDeckPage.hpp"

#include <array>
#include <cstdio>

#include "CVNKit/Services/Companion/CompanionDeckCommands.hpp"

namespace cvn::CompanionDeckPage {

namespace {

constexpr std::array<std::string_view, 11> kStyleRules = {
    "*{box-sizing:border-box;-webkit-tap-highlight-color:transparent}",
    "body{margin:0;padding:18px;background:#0b0f1a;color:#f8fafc;font-family:-apple-system,BlinkMacSystemFont,"
    "sans-serif}",
    "header{display:flex;justify-content:space-between;align-items:center;margin-bottom:16px}",
    "h1{margin:0;font-size:18px;background:linear-gradient(120deg,#6366f1,#06b6d4);-webkit-background-clip:text;"
    "color:transparent}",
    "#st{font-size:12px;color:#10b981;font-weight:600}",
    ".grid{display:grid;grid-template-columns:repeat(3,1fr);gap:12px}",
    ".tile{display:flex;flex-direction:column;align-items:center;justify-content:center;gap:8px;aspect-ratio:1/0.92;"
    "border-radius:18px;background:rgba(255,255,255,.06);border:1.5px solid color-mix(in srgb,var(--accent) 55%,"
    "transparent);color:#fff;font-weight:700;cursor:pointer;transition:transform .1s,background .15s}",
    ".tile:active{transform:scale(.94);background:var(--accent)}",
    ".ic{font-size:26px}",
    ".lb{font-size:12px;text-align:center;padding:0 4px}",
    ".sub{margin:18px 0 10px;font-size:12px;text-transform:uppercase;letter-spacing:.1em;color:#94a3b8}",
};

constexpr std::string_view kLockedPage =
    "<html><body style='background:#0e1117;color:#fff;font-family:-apple-system;padding:32px;text-align:center'>"
    "<h2>🔒 Corvane Deck</h2><p>Geçersiz veya eksik PIN. Bilgisayardaki uygulamadan QR kodu tekrar tarayın.</p></body></html>";

void appendTile(std::string& out, std::string_view className, std::string_view accent, std::string_view onclickArg,
                std::string_view icon, std::string_view label) {
    out += "<button class=\"";
    out += className;
    out += "\" style=\"--accent:";
    out += accent;
    out += "\" onclick=\"fire('";
    out += onclickArg;
    out += "')\">\n  <span class=\"ic\">";
    out += icon;
    out += "</span>\n  <span class=\"lb\">";
    out += label;
    out += "</span>\n</button>";
}

}  // namespace

std::string escapedForHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string escapedForJavaScript(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '<') {
            out += "\\x3c";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
        } else if (text.substr(i, 3) == "\u2028" || text.substr(i, 3) == "\u2029") {
            // Line terminators in older engines' string literals.
            out += text.substr(i, 3) == "\u2028" ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string_view lockedPage() {
    return kLockedPage;
}

std::string build(std::string_view token, AppLanguage language, const std::vector<std::string>& ruleNames) {
    const bool tr = language == AppLanguage::tr;
    std::string page;
    page.reserve(8192 + ruleNames.size() * 256);
    page += "<!DOCTYPE html>\n<html lang=\"";
    page += tr ? "tr" : "en";
    page += "\">\n<head>\n";
    page += "  <meta charset=\"UTF-8\">\n";
    page +=
        "  <meta name=\"viewport\" content=\"width=device-width,initial-scale=1,maximum-scale=1,user-scalable=no\">\n";
    page += "  <title>Corvane Deck</title>\n";
    page += "  <style>\n";
    for (auto rule : kStyleRules) {
        page += "    ";
        page += rule;
        page += '\n';
    }
    page += "  </style>\n</head>\n<body>\n";
    page += "<header><h1>Corvane Deck</h1><span id=\"st\">● ";
    page += localized(language, "Connected", "Bağlı");
    page += "</span></header>\n";

    page += "<div class=\"grid\">\n";
    for (const auto& tile : CompanionDeckCommands::builtInTiles()) {
        appendTile(page, "tile", tile.accent, tile.command, tile.icon, tile.label(language));
        page += '\n';
    }
    page += "</div>\n";

    if (!ruleNames.empty()) {
        page += "<div class=\"sub\">";
        page += localized(language, "My Rules", "Özel Kurallarım");
        page += "</div>\n<div class=\"grid\">\n";
        for (const auto& name : ruleNames) {
            // The attribute is decoded as HTML first, then read as JavaScript.
            const std::string argument = escapedForHtml(escapedForJavaScript(CompanionDeckCommands::ruleCommand(name)));
            appendTile(page, "tile rule", CompanionDeckCommands::ruleAccent, argument, CompanionDeckCommands::ruleIcon,
                       escapedForHtml(name));
            page += '\n';
        }
        page += "</div>\n";
    }

    // Character references mean nothing inside a script element: the code is escaped for JavaScript only.
    page += "<script>\nconst tok='";
    page += escapedForJavaScript(token);
    page += "';\n";
    page += tr ? "const why={401:'Geçersiz PIN',403:'İzin verilmedi',429:'Çok fazla deneme'};\n"
               : "const why={401:'Invalid PIN',403:'Not allowed',429:'Too many attempts'};\n";
    page += "async function fire(cmd){\n";
    page += "  const st=document.getElementById('st');\n";
    page += "  st.textContent='⚡ …';\n";
    page += "  try{\n";
    page +=
        "    const r=await fetch('/api/trigger?cmd='+encodeURIComponent(cmd)+'&token='+encodeURIComponent(tok),"
        "{method:'POST'});\n";
    page += "    st.textContent=r.ok?'✓ ";
    page += localized(language, "Sent", "Gönderildi");
    page += "':'⚠ '+(why[r.status]||('";
    page += localized(language, "Error", "Hata");
    page += " '+r.status));\n";
    page += "  }catch(e){\n";
    page += "    st.textContent='⚠ ";
    page += localized(language, "Error", "Hata");
    page += "';\n  }\n}\n</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace cvn::CompanionDeckPage

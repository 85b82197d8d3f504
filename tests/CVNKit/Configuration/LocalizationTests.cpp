#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CVNKit/Configuration/Localization.hpp"
#include "CVNKit/Configuration/SmartPresets.hpp"
#include "CVNKit/Models/UserPreferences.hpp"
#include "CVNKit/Services/Companion/CompanionDeckPage.hpp"
#include "support/TestSupport.hpp"

namespace cvn {
namespace {

// The two tables as compiled in

struct FamilyCount {
    std::string prefix;
    std::size_t count;
};

// Each family with its number of keys, in the order in which the families first appear.
const std::vector<FamilyCount> kFamilies = {
    {"app", 2},        {"mode", 4},      {"nav", 10},      {"status", 5},    {"perm", 17},
    {"onboarding", 8}, {"dashboard", 12}, {"triggers", 7},  {"scroll", 4},    {"keyboard", 1},
    {"viz", 5},        {"snap", 26},     {"clipboard", 25}, {"floating", 15}, {"auto", 5},
    {"presets", 10},   {"editor", 15},   {"palette", 5},   {"settings", 5},  {"hud", 1},
    {"diag", 14},      {"desc", 44},     {"menu", 13},     {"v2", 70},       {"v3", 36},
    {"window", 2},     {"notice", 6},    {"drawer", 17},   {"selbar", 2},    {"aicard", 2},
    {"appbar", 1},      {"radial", 2},    {"widget", 6},
};

std::string prefixOf(std::string_view key) { return std::string(key.substr(0, key.find('.'))); }

TEST(StringTables, BothTablesHoldTheSameKeysInTheSameOrder) {
    auto english = L10n::englishTable();
    auto turkish = L10n::turkishTable();
    ASSERT_EQ(english.size(), L10n::entryCount);
    ASSERT_EQ(turkish.size(), L10n::entryCount);
    ASSERT_EQ(L10n::entryCount, 397u);
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(english[i].key, turkish[i].key) << "row " << i;
    }
    EXPECT_EQ(L10n::enStrings().size(), L10n::entryCount);
    EXPECT_EQ(L10n::trStrings().size(), L10n::entryCount);
}

TEST(StringTables, KeysAreUniqueDottedLowerCamelCaseAndNoTextIsEmpty) {
    const std::regex keyForm("[a-z][a-z0-9]*\\.[a-z][A-Za-z0-9]*");
    for (auto table : {L10n::englishTable(), L10n::turkishTable()}) {
        std::set<std::string_view> seen;
        for (const auto& entry : table) {
            EXPECT_TRUE(seen.insert(entry.key).second) << "repeated key " << entry.key;
            EXPECT_TRUE(std::regex_match(std::string(entry.key), keyForm)) << entry.key;
            EXPECT_FALSE(entry.value.empty()) << entry.key;
        }
    }
}

TEST(StringTables, FamiliesHaveTheirSizesAndFirstAppearInOrder) {
    std::vector<std::string> firstAppearance;
    std::map<std::string, std::size_t> counts;
    for (const auto& entry : L10n::englishTable()) {
        auto prefix = prefixOf(entry.key);
        if (counts[prefix]++ == 0) firstAppearance.push_back(prefix);
    }
    ASSERT_EQ(firstAppearance.size(), kFamilies.size());
    for (std::size_t i = 0; i < kFamilies.size(); ++i) {
        EXPECT_EQ(firstAppearance[i], kFamilies[i].prefix);
        EXPECT_EQ(counts[kFamilies[i].prefix], kFamilies[i].count) << kFamilies[i].prefix;
    }
}

struct FixedText {
    std::string_view key;
    std::string_view english;
    std::string_view turkish;
};

// The texts the product fixes in both languages; the rest are worded freely.
const std::vector<FixedText> kFixedTexts = {
    {"app.name", "Corvane", "Corvane"},
    {"app.tagline", "Precision Input, Gestures & Workspace Control", "Hassas Girdi, Jest ve Çalışma Alanı Kontrolü"},
    {"mode.simple", "Simple", "Basit"},
    {"mode.pro", "Pro", "Uzman"},
    {"mode.proBadge", "PRO STUDIO", "PRO STÜDYO"},
    {"mode.simpleBadge", "ESSENTIALS", "TEMEL MOD"},
    {"nav.dashboard", "Dashboard", "Genel Bakış"},
    {"nav.trackpadMouse", "Touchpad & Mouse", "Touchpad & Mouse"},
    {"nav.keyboard", "Keyboard & Sequences", "Klavye & Sekanslar"},
    {"nav.windowSnap", "Window Snapping", "Pencere Yönetimi"},
    {"nav.clipboard", "Clipboard & Snippets", "Pano & Snippets"},
    {"nav.floatingMenus", "Floating Menus", "Yüzer Menüler"},
    {"nav.automations", "Automations", "Otomasyonlar"},
    {"nav.smartPresets", "Smart Presets", "Akıllı Paketler"},
    {"nav.aiEcosystem", "AI, Voice & Phone Deck", "AI, Ses & Telefon Pedi"},
    {"nav.settings", "Settings", "Ayarlar"},
    {"status.active", "Engine Active", "Motor Aktif"},
    {"status.paused", "Paused", "Duraklatıldı"},
    {"status.permissionsNeeded", "Permissions Needed", "İzin Gerekli"},
    {"status.allGranted", "All Permissions Granted", "Tüm İzinler Tamam"},
    {"perm.accessibility", "Window Control", "Pencere Denetimi"},
    {"perm.inputMonitoring", "Input Watching", "Girdi İzleme"},
    {"perm.grant", "Open Settings", "Ayarları Aç"},
    {"perm.granted", "Granted", "Verildi"},
    {"perm.missing", "Required", "Gerekli"},
    {"onboarding.title", "Welcome to Corvane", "Corvane'a Hoş Geldiniz"},
    {"onboarding.continue", "Start Using Corvane", "Corvane'u Başlat"},
    {"onboarding.skip", "Continue Anyway", "Şimdilik Devam Et"},
    {"onboarding.refresh", "Check Again", "Tekrar Kontrol Et"},
    {"onboarding.relaunch", "Relaunch App", "Uygulamayı Yeniden Başlat"},
    {"triggers.conflictsFound", "Conflict Detected", "Çakışma Tespit Edildi"},
    {"snap.windowsCaptured", "windows captured", "pencere kaydedildi"},
    {"clipboard.copied", "Copied", "Kopyalandı"},
    {"clipboard.snippetHint",
     "Add Text Expander Snippet (Supports {{date}}, {{time}}, {{isoDate}}, {{uuid}}, {{clipboard}})",
     "Metin Genişletici Ekle ({{date}}, {{time}}, {{isoDate}}, {{uuid}}, {{clipboard}} destekler)"},
    {"presets.export", "Export .cvnpreset", ".cvnpreset Dışa Aktar"},
    {"presets.import", "Import .cvnpreset", ".cvnpreset İçe Aktar"},
    {"presets.curatedRules", "curated rules", "hazır kural"},
    {"presets.activated", "Preset Activated", "Paket Etkinleştirildi"},
    {"palette.results", "results", "sonuç"},
    {"settings.language", "Interface Language", "Arayüz Dili"},
    {"settings.engine", "Enable Corvane Engine", "Corvane Motorunu Etkinleştir"},
    {"hud.detected", "Touch Detected", "Dokunma Algılandı"},
    {"diag.natural", "Natural ↕", "Doğal ↕"},
    {"diag.classicSmooth", "Classic ⇅ + Smooth", "Klasik ⇅ + Akıcı"},
    {"diag.hyperHint", "Quick tap = Esc", "Kısa basış = Esc"},
    {"diag.protected", "Password Shield", "Şifre Kalkanı"},
    {"diag.topHover", "Hover top-center", "Üst ortaya gel"},
    {"diag.event", "Trigger", "Olay"},
    {"diag.condition", "Condition", "Koşul"},
    {"diag.action", "Action", "Aksiyon"},
    {"menu.pause", "Pause Corvane", "Corvane'u Duraklat"},
    {"menu.resume", "Resume Corvane", "Corvane'u Sürdür"},
    {"menu.quickPalette", "Open Quick Palette", "Quick Palette'i Aç"},
    {"menu.clipboard", "Open Clipboard History", "Pano Geçmişini Aç"},
    {"menu.openWindow", "Open Corvane", "Corvane'u Aç"},
    {"menu.quit", "Quit Corvane", "Corvane'dan Çık"},
    {"v2.pinActiveCount", "active pinned overlays", "aktif sabit pencere"},
    {"v2.launchAtLogin", "Launch at Login", "Oturum Açılışında Otomatik Başlat"},
    {"v2.iCloudSyncNow", "Sync Now", "Şimdi Eşitle"},
    {"v2.checkUpdates", "Check for Updates", "Güncellemeleri Kontrol Et"},
    {"v2.checkingUpdates", "Checking…", "Kontrol ediliyor…"},
    {"v2.upToDate", "Up to date", "Güncel sürüm"},
    {"v2.updateAvailable", "Update available:", "Yeni sürüm mevcut:"},
    {"v2.brightnessHUD", "Brightness", "Parlaklık"},
    {"v2.volumeHUD", "Volume", "Ses Seviyesi"},
    {"v2.tiledHUD", "Display Tiled", "Ekran Döşendi"},
    {"v2.snippetSavedHUD", "Snippet Saved", "Snippet Kaydedildi"},
    {"diag.leftEdge", "Left Edge ☀", "Sol Kenar ☀"},
    {"diag.rightEdge", "Right Edge 🔊", "Sağ Kenar 🔊"},
    {"diag.selectedText", "Selected text…", "Seçili metin…"},
    {"diag.master", "Master", "Ana"},
    {"diag.stack", "Stack", "Yığın"},
    {"menu.watchMe", "Record Rule (Watch Me)…", "Canlı Kural Kaydet (Beni İzle)…"},
    {"menu.tileNow", "Auto-Tile Current Display", "Ekranı Otomatik Döşe (Tiling)"},
    {"menu.pinReference", "Pin Screen Reference (Always-on-Top)", "Ekran Referansı Sabitle (Üstte Tut)"},
    {"menu.closePins", "Close Pinned References", "Sabit Referansları Kapat"},
    {"v3.deckRegenerate", "New PIN", "Yeni PIN Üret"},
    {"v3.cliTitle", "cvn Terminal CLI & URL Scheme (corvane://)", "cvn Terminal CLI & URL Şeması (corvane://)"},
    {"v3.cliInstall", "Install ~/.local/bin/cvn", "~/.local/bin/cvn Olarak Kur"},
    {"v3.cliInstalled", "Installed at ~/.local/bin/cvn", "~/.local/bin/cvn konumuna kuruldu"},
    {"menu.focusDimmer", "Cinematic Focus Dimmer", "Sinematik Odak Karartma Modu"},
    {"menu.voiceCommand", "Voice Command / Dictate", "Sesli Komut / Dikte Başlat"},
    // Chords with the Linux names of their keys, as every chord is shown.
    {"dashboard.hyperKey", "Caps Lock → Hyper Key (Super+Ctrl+Alt+Shift)", "Caps Lock → Hyper Tuşu (Super+Ctrl+Alt+Shift)"},
    {"desc.hyperKey", "Turns Caps Lock into a 4-modifier Hyper key (Super+Ctrl+Alt+Shift) when held.",
     "Basılı tutulduğunda Caps Lock'u 4 değiştiricili bir Hyper tuşuna (Super+Ctrl+Alt+Shift) dönüştürür."},
    {"snap.customZonesHint", "Hold Shift or Alt while dragging a window to snap into Custom Ultrawide Zones.",
     "Bir pencereyi Özel Ultra Geniş Bölgelere yaslamak için sürüklerken Shift veya Alt tuşunu basılı tutun."},
    {"palette.footer", "↑↓ Navigate   Enter Run/Paste   Alt+Enter Plain Text   Esc Close",
     "↑↓ Gezin   Enter Çalıştır/Yapıştır   Alt+Enter Düz Metin   Esc Kapat"},
    {"desc.modifierMove", "Hold Super+Alt and move the cursor anywhere over a window to drag it.",
     "Bir pencereyi sürüklemek için Super+Alt tuşlarını basılı tutup imleci pencerenin herhangi bir yerinde hareket "
     "ettirin."},
    {"desc.modifierResize", "Hold Super+Alt+Shift over a window to resize it from the nearest corner.",
     "Bir pencereyi en yakın köşesinden boyutlandırmak için üzerindeyken Super+Alt+Shift tuşlarını basılı tutun."},
    {"desc.magneticResize",
     "When resizing a window with Super+Alt+Shift, any adjacent docked window expands or shrinks to keep zero gap.",
     "Super+Alt+Shift ile bir pencereyi boyutlandırırken bitişik yaslı pencereler de aralarında boşluk kalmayacak "
     "şekilde büyür veya küçülür."},
    {"v3.voiceEnable", "Enable Voice Shortcut (Alt+Shift+V)", "Ses Kısayolunu Etkinleştir (Alt+Shift+V)"},
    {"v3.linearPrecision", "Enable Precision Sniper Key (Super+Shift)", "Hassas Nişan Tuşunu Etkinleştir (Super+Shift)"},
    {"window.tapRunning", "Input tap running", "Girdi dinleyicisi çalışıyor"},
    {"window.tapStopped", "Input tap stopped", "Girdi dinleyicisi durdu"},
    // What this desktop has in place of another system's services and pages.
    {"v2.settingsSystemSection", "Startup & Folder Sync", "Başlangıç & Klasör Eşitleme"},
    {"v2.iCloudSync", "Auto-Sync Config to Sync Folder", "Ayarları Eşitleme Klasörüne Otomatik Eşitle"},
    {"v2.iCloudRestore", "Restore from Sync Folder", "Eşitleme Klasöründen Geri Yükle"},
    {"v2.iCloudUnavailable", "No sync folder chosen.", "Eşitleme klasörü seçilmedi."},
    {"v2.syncFolder", "Sync folder", "Eşitleme klasörü"},
    {"v2.syncFolderEmpty", "The sync folder holds no configuration yet.",
     "Eşitleme klasöründe henüz bir yapılandırma yok."},
    {"settings.dockIcon", "Show in Taskbar", "Görev Çubuğunda Göster"},
    {"dashboard.notchDrawer", "Top-Edge Drawer", "Üst Kenar Çekmecesi"},
    {"diag.topEdge", "Top Edge", "Üst Kenar"},
};

TEST(StringTables, FixedTextsAreExact) {
    for (const auto& row : kFixedTexts) {
        EXPECT_EQ(L10n::string(row.key, AppLanguage::en), row.english) << row.key;
        EXPECT_EQ(L10n::string(row.key, AppLanguage::tr), row.turkish) << row.key;
        EXPECT_TRUE(L10n::trStrings().contains(row.key)) << row.key << " must not fall back to English";
    }
}

TEST(StringTables, TurkishDiffersFromEnglishExceptForNamesTheSameInBothLanguages) {
    // A product name and a name kept as it is in Turkish.
    const std::set<std::string_view> sameInBoth = {"app.name", "nav.trackpadMouse"};
    auto english = L10n::englishTable();
    auto turkish = L10n::turkishTable();
    for (std::size_t i = 0; i < english.size(); ++i) {
        if (sameInBoth.contains(english[i].key)) {
            EXPECT_EQ(turkish[i].value, english[i].value) << english[i].key << " is listed as the same in both";
        } else {
            EXPECT_NE(turkish[i].value, english[i].value) << english[i].key << " is not translated";
        }
    }
}

TEST(StringTables, TextsHoldNoFormatPlaceholders) {
    // "{{date}}" and the like in the snippet hint are literal text for the user, not placeholders.
    const std::regex placeholder("%[@a-zA-Z]|%[0-9]+\\$|\\{[0-9]*\\}");
    for (auto table : {L10n::englishTable(), L10n::turkishTable()}) {
        for (const auto& entry : table) {
            std::string value(entry.value);
            EXPECT_FALSE(std::regex_search(value, placeholder)) << entry.key << ": " << value;
        }
    }
    EXPECT_NE(L10n::string("clipboard.snippetHint", AppLanguage::tr).find("{{isoDate}}"), std::string::npos);
}

// Where the program's own words appear outside the tables: the deck's locked page and the smart packs.
std::vector<std::pair<std::string, std::string>> textsBesideTheTables() {
    std::vector<std::pair<std::string, std::string>> texts = {
        {"locked page", std::string(CompanionDeckPage::lockedPage())}};
    for (const auto& pack : SmartPresetCatalog::allPacks()) {
        for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
            texts.emplace_back(pack.id + " title", pack.localizedTitle(language));
            texts.emplace_back(pack.id + " subtitle", pack.localizedSubtitle(language));
        }
        for (const auto& rule : pack.rules) texts.emplace_back(pack.id + " rule", rule.name);
    }
    return texts;
}

TEST(StringTables, TextsDescribeWhatTheProgramDoesOnLinux) {
    // Names of another system's services and machines would tell the user of things this desktop lacks.
    const std::regex otherSystem("\\bmacOS\\b|\\bMac\\b|Mac'|SMAppService|ServiceManagement|com\\.apple\\.");
    // Its devices, places and pages, as whole words ("Docked windows" stays), and their Turkish forms by stem:
    // the letters of Turkish are no word characters to the regular expression.
    const std::regex otherPlaces(
        "\\b(iPhone|iPad|Dock|menu bar|Finder|Safari|Keychain|iCloud|Trackpad|System Settings)\\b"
        "|(^|[^A-Za-z])(menü çubuğ|Anahtar Zincir|Sistem Ayarlar)",
        std::regex::icase);
    std::vector<std::pair<std::string, std::string>> texts;
    for (auto table : {L10n::englishTable(), L10n::turkishTable()})
        for (const auto& entry : table) texts.emplace_back(entry.key, entry.value);
    for (const auto& text : texts) {
        EXPECT_FALSE(std::regex_search(text.second, otherSystem)) << text.first << ": " << text.second;
        EXPECT_FALSE(std::regex_search(text.second, otherPlaces)) << text.first << ": " << text.second;
    }
    // The locked page names the computer, not another system's machine; it stays Turkish.
    EXPECT_NE(CompanionDeckPage::lockedPage().find("Bilgisayardaki uygulamadan QR kodu tekrar tarayın."),
              std::string_view::npos);
    for (const auto& [where, text] : textsBesideTheTables()) {
        EXPECT_FALSE(std::regex_search(text, otherSystem)) << where << ": " << text;
        EXPECT_EQ(test::otherSystemChordWord(text), std::nullopt) << where << ": " << text;
    }
    EXPECT_FALSE(std::regex_search(std::string(CompanionDeckPage::lockedPage()), otherPlaces));

    const std::pair<const char*, const char*> linuxWords[] = {
        {"desc.launchAtLogin", "~/.config/autostart"},
        {"v3.linearToggle", "libinput"},
        {"desc.linearMouse", "libinput"},
        {"perm.accessibilityDesc", "XTEST"},
        {"perm.inputMonitoringDesc", "XInput 2"},
    };
    for (const auto& [key, word] : linuxWords)
        for (AppLanguage language : {AppLanguage::en, AppLanguage::tr})
            EXPECT_NE(L10n::string(key, language).find(word), std::string::npos) << key;
}

// Lookup with fallback, over tables given by the test

class StringLookup : public ::testing::Test {
protected:
    StringTables tables{
        StringDictionary{{"both", "Both (en)"}, {"englishOnly", "English only"}, {"Case", "Upper-case key"}},
        StringDictionary{{"both", "İkisi (tr)"}, {"turkishOnly", "Yalnızca Türkçe"}},
    };
};

TEST_F(StringLookup, FallsBackFromTurkishToEnglishToTheKey) {
    struct Case {
        std::string_view key;
        AppLanguage language;
        std::string_view expected;
    };
    const std::vector<Case> cases = {
        {"both", AppLanguage::tr, "İkisi (tr)"},
        {"both", AppLanguage::en, "Both (en)"},
        {"englishOnly", AppLanguage::tr, "English only"},
        {"englishOnly", AppLanguage::en, "English only"},
        // English never looks in the Turkish table.
        {"turkishOnly", AppLanguage::en, "turkishOnly"},
        {"turkishOnly", AppLanguage::tr, "Yalnızca Türkçe"},
        {"missing.key", AppLanguage::en, "missing.key"},
        {"missing.key", AppLanguage::tr, "missing.key"},
        // Keys compare exactly.
        {"BOTH", AppLanguage::tr, "BOTH"},
        {"case", AppLanguage::en, "case"},
        {"Case", AppLanguage::tr, "Upper-case key"},
        {"", AppLanguage::tr, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tables.string(c.key, c.language), c.expected) << c.key << " / " << rawValue(c.language);
    }
}

TEST_F(StringLookup, ManagerLooksUpInItsOwnTablesInItsCurrentLanguage) {
    LanguageManager manager(AppLanguage::en, tables);
    EXPECT_EQ(manager.t("both"), "Both (en)");
    EXPECT_EQ(manager.t("nav.dashboard"), "nav.dashboard");  // not in these tables
    manager.setLanguage(AppLanguage::tr);
    EXPECT_EQ(manager.t("both"), "İkisi (tr)");
    EXPECT_EQ(manager.t("englishOnly"), "English only");
}

TEST(StringTablesFromEntries, FirstRowOfARepeatedKeyCounts) {
    const StringEntry english[] = {{"a.key", "first"}, {"a.key", "second"}};
    auto tables = StringTables::fromEntries(english, {});
    EXPECT_EQ(tables.string("a.key", AppLanguage::tr), "first");
    EXPECT_EQ(tables.english().size(), 1u);
    EXPECT_TRUE(tables.turkish().empty());
}

TEST(BuiltInLookup, DashboardAndUnknownKeys) {
    LanguageManager manager(AppLanguage::en);
    EXPECT_EQ(manager.t("nav.dashboard"), "Dashboard");
    EXPECT_EQ(manager.t("no.suchKey"), "no.suchKey");
    manager.setLanguage(AppLanguage::tr);
    EXPECT_EQ(manager.t("nav.dashboard"), "Genel Bakış");
    EXPECT_EQ(manager.t("no.suchKey"), "no.suchKey");
    EXPECT_EQ(manager.t("NAV.DASHBOARD"), "NAV.DASHBOARD");
    EXPECT_EQ(L10n::string("nav.dashboard", AppLanguage::tr), "Genel Bakış");
}

// The language manager and its observers

class LanguageManagerObservers : public ::testing::Test {
protected:
    LanguageManager manager{AppLanguage::en};
    std::vector<AppLanguage> seen;

    LanguageObserverToken record() {
        return manager.addObserver([this](AppLanguage language) { seen.push_back(language); });
    }
};

TEST_F(LanguageManagerObservers, ToldOfAChangeAndNotOfAnEqualAssignment) {
    auto token = record();
    EXPECT_TRUE(token);
    manager.setLanguage(AppLanguage::en);
    EXPECT_TRUE(seen.empty());
    manager.setLanguage(AppLanguage::tr);
    manager.setLanguage(AppLanguage::tr);
    manager.setLanguage(AppLanguage::en);
    EXPECT_EQ(seen, (std::vector{AppLanguage::tr, AppLanguage::en}));
    EXPECT_EQ(manager.language(), AppLanguage::en);
}

TEST_F(LanguageManagerObservers, ObserverSeesTheNewLanguageWhenCalled) {
    std::vector<AppLanguage> readInside;
    auto token = manager.addObserver([&](AppLanguage) { readInside.push_back(manager.language()); });
    manager.setLanguage(AppLanguage::tr);
    EXPECT_EQ(readInside, std::vector{AppLanguage::tr});
    EXPECT_TRUE(manager.removeObserver(token));
}

TEST_F(LanguageManagerObservers, RemovedObserverIsNotCalledAndItsTokenIsSpent) {
    auto first = record();
    int secondCalls = 0;
    auto second = manager.addObserver([&](AppLanguage) { ++secondCalls; });
    EXPECT_NE(first, second);
    EXPECT_TRUE(manager.removeObserver(first));
    EXPECT_FALSE(manager.removeObserver(first));
    EXPECT_FALSE(manager.removeObserver(LanguageObserverToken{}));
    manager.setLanguage(AppLanguage::tr);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(secondCalls, 1);
}

TEST_F(LanguageManagerObservers, ObserversMayChangeTheListAndTheLanguageDuringANotification) {
    std::vector<std::string> calls;
    LanguageObserverToken second;
    LanguageObserverToken added;
    auto first = manager.addObserver([&](AppLanguage language) {
        calls.push_back(std::string("first ") + std::string(rawValue(language)));
        // Removing a later observer keeps it from this notification; adding one waits for the next.
        if (manager.removeObserver(second)) {
            added = manager.addObserver([&](AppLanguage l) { calls.push_back("added " + std::string(rawValue(l))); });
        }
    });
    second = manager.addObserver([&](AppLanguage) { calls.push_back("second"); });
    manager.setLanguage(AppLanguage::tr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first tr"}));

    calls.clear();
    auto bounce = manager.addObserver([&](AppLanguage language) {
        if (language == AppLanguage::en) manager.setLanguage(AppLanguage::tr);  // no deadlock, no loop
    });
    manager.setLanguage(AppLanguage::en);
    EXPECT_EQ(manager.language(), AppLanguage::tr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first en", "added en", "first tr", "added tr"}));
    EXPECT_TRUE(manager.removeObserver(first));
    EXPECT_TRUE(manager.removeObserver(added));
    EXPECT_TRUE(manager.removeObserver(bounce));
}

TEST_F(LanguageManagerObservers, EmptyFunctionRegistersNothing) {
    auto token = manager.addObserver(LanguageManager::Observer{});
    EXPECT_FALSE(token);
    manager.setLanguage(AppLanguage::tr);  // nothing to call, nothing to crash on
    EXPECT_EQ(manager.language(), AppLanguage::tr);
}

TEST(LanguageManagerShared, OneInstanceStartingWithTheSystemLanguage) {
    // Nothing in this program changes the shared instance, so it still has its first language.
    auto& shared = LanguageManager::shared();
    EXPECT_EQ(&shared, &LanguageManager::shared());
    EXPECT_EQ(shared.language(), UserPreferences::defaultSystemLanguage());
    EXPECT_EQ(shared.t("app.name"), "Corvane");
}

TEST(LanguageManagerThreads, ReadsAndObserverChangesFromManyThreadsAreSafe) {
    LanguageManager manager(AppLanguage::en);
    std::atomic<int> notifications{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                auto token = manager.addObserver([&](AppLanguage) { notifications.fetch_add(1); });
                (void)manager.language();
                (void)manager.t("nav.dashboard");
                manager.removeObserver(token);
            }
        });
    }
    auto keeper = manager.addObserver([&](AppLanguage) { notifications.fetch_add(1); });
    for (int i = 0; i < 2000; ++i) manager.setLanguage(i % 2 == 0 ? AppLanguage::tr : AppLanguage::en);
    stop.store(true);
    for (auto& thread : threads) thread.join();
    EXPECT_GE(notifications.load(), 2000);
    EXPECT_EQ(manager.language(), AppLanguage::en);
    EXPECT_TRUE(manager.removeObserver(keeper));
}

}  // namespace
}  // namespace cvn

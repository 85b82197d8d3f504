#include "Corvane/Kit/SymbolIcons.hpp"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPaintEvent>
#include <QStringList>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "CVNKit/Configuration/SmartPresets.hpp"
#include "CVNKit/Models/ActionKind.hpp"
#include "CVNKit/Models/AutoTilingConfig.hpp"
#include "CVNKit/Models/ContextualBarConfig.hpp"
#include "CVNKit/Models/FloatingMenuConfig.hpp"
#include "CVNKit/Models/InputKinds.hpp"
#include "CVNKit/Models/SnapLayout.hpp"
#include "CVNKit/Models/SystemCommand.hpp"
#include "CVNKit/Models/TextSelectionBarConfig.hpp"
#include "CVNKit/Services/Clipboard/ClipboardEntry.hpp"
#include "Corvane/App/SidebarSection.hpp"
#include "Corvane/Kit/KitTestSupport.hpp"
#include "Corvane/Kit/SymbolDrawing.hpp"
#include "Corvane/QtTestSupport.hpp"

namespace cvn {
namespace {

class SymbolIconsTest : public ::testing::Test {
protected:
    void SetUp() override { test::qtApp(); }
};

// The names the pages, panels and editors show, as they write them.
constexpr const char* kPageNames = R"(
arrow.triangle.2.circlepath arrow.triangle.branch arrow.up.and.down.and.arrow.left.and.right arrow.up.arrow.down
arrow.up.left.and.arrow.down.right arrow.uturn.backward.square backward.fill bolt.badge.clock.fill bolt.fill
camera.aperture capslock.fill character.book.closed chart.bar.xaxis checkmark.circle.fill checkmark.shield.fill
chevron.down chevron.left.forwardslash.chevron.right chevron.up chevron.up.circle.fill circle.grid.cross
circle.grid.cross.fill circle.lefthalf.filled circle.lefthalf.filled.righthalf.striped.horizontal computermouse.fill
cpu curlybraces display.2 doc.fill doc.on.clipboard doc.on.clipboard.fill doc.on.doc doc.plaintext doc.richtext
dock.arrow.up.rectangle dock.rectangle envelope.fill escape exclamationmark.shield.fill exclamationmark.triangle.fill
folder forward.fill gearshape.fill hand.draw.fill hand.tap.fill icloud.fill iphone.and.arrow.forward keyboard
keyboard.fill lock.fill lock.open macwindow macwindow.on.rectangle magnifyingglass memorychip menubar.rectangle
mic.circle.fill mic.fill moon.fill paintpalette photo pin pin.fill pin.slash.fill play.fill playpause.fill plus
plus.square.on.square power record.circle.fill rectangle.3.group rectangle.3.group.fill rectangle.bottomhalf.filled
rectangle.center.inset.filled rectangle.inset.bottomleft.filled rectangle.inset.bottomright.filled
rectangle.inset.filled rectangle.inset.topleft.filled rectangle.inset.topright.filled
rectangle.leadinghalf.inset.filled rectangle.lefthalf.filled rectangle.righthalf.filled rectangle.split.2x1.fill
rectangle.split.2x2.fill rectangle.split.3x1 rectangle.split.3x1.fill rectangle.tophalf.filled scope
slider.vertical.3 sparkles sparkles.rectangle.stack speaker.wave.1.fill speaker.wave.3.fill square.and.arrow.down
square.and.arrow.up stop.circle.fill sun.max.fill target terminal.fill text.badge.checkmark text.cursor text.quote
text.viewfinder textformat.size trash tray.and.arrow.down.fill wand.and.stars waveform waveform.path wifi xmark
xmark.circle.fill
)";

// The diagrams' own symbols.
constexpr const char* kDiagramNames = "arrow.right arrow.left.arrow.right rectangle.and.hand.point.up.left.filled "
                                      "shield.lefthalf.filled";

std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string word; in >> word;) all.push_back(word);
    return all;
}

template <std::size_t... I>
void addEveryActionKind(std::vector<std::string>& names, std::index_sequence<I...>) {
    (names.emplace_back(ActionKind(std::variant_alternative_t<I, ActionKind::Value>{}).sfSymbol()), ...);
}

// Every symbol name the models, the built-in configuration and the sidebar give.
std::vector<std::string> modelNames() {
    std::vector<std::string> names;
    for (SnapLayout layout : allCases<SnapLayout>()) names.emplace_back(sfSymbol(layout));
    for (SystemCommand command : allCases<SystemCommand>()) names.emplace_back(sfSymbol(command));
    for (TrackpadGestureType gesture : allCases<TrackpadGestureType>()) names.emplace_back(sfSymbol(gesture));
    for (TilingLayoutMode mode : allCases<TilingLayoutMode>()) names.emplace_back(sfSymbol(mode));
    for (TextSelectionActionKind kind : allCases<TextSelectionActionKind>()) names.emplace_back(sfSymbol(kind));
    for (ClipboardItemKind kind : allCases<ClipboardItemKind>()) names.emplace_back(symbolName(kind));
    for (SidebarSection section : kAllSidebarSections) names.emplace_back(symbolName(section));
    addEveryActionKind(names, std::make_index_sequence<std::variant_size_v<ActionKind::Value>>{});
    for (SystemCommand command : allCases<SystemCommand>()) names.emplace_back(ActionKind::systemCommand(command).sfSymbol());
    for (SnapLayout layout : allCases<SnapLayout>()) names.emplace_back(ActionKind::snapWindow(layout).sfSymbol());
    for (const RadialSector& sector : FloatingMenuConfig::defaultRadialSectors()) names.push_back(sector.sfSymbol);
    for (const AppBarProfile& profile : ContextualBarConfig::defaultProfiles())
        for (const ContextualBarButton& button : profile.buttons) names.push_back(button.sfSymbol);
    for (const SmartPresetPack& pack : SmartPresetCatalog::allPacks()) names.push_back(pack.sfSymbol);
    return names;
}

std::string_view view(const std::string& name) { return name; }

bool inTable(std::string_view name) {
    const std::vector<std::string_view> all = SymbolIcons::names();
    return std::find(all.begin(), all.end(), name) != all.end();
}

TEST_F(SymbolIconsTest, TheProgramsFallbackThemeIsTheOneItsPackagesInstall) {
    EXPECT_EQ(QIcon::themeName().toStdString(), SymbolIcons::kFallbackTheme);
    EXPECT_EQ(QIcon::fallbackThemeName().toStdString(), SymbolIcons::kFallbackTheme);
}

// Each name shows the fallback theme's icon where the table gives a freedesktop name, else the project's drawing;
// none shows the dashed square.
TEST_F(SymbolIconsTest, EveryNameOfTheTableResolvesToTheThemeOrADrawing) {
    for (std::string_view name : SymbolIcons::names()) {
        const SymbolIcons::Resolution found = SymbolIcons::resolve(name);
        const std::string freedesktop(SymbolIcons::freedesktopName(name));
        EXPECT_TRUE(SymbolIcons::has(name)) << name;
        if (freedesktop.empty()) {
            EXPECT_EQ(found.source, SymbolIcons::Source::drawing) << name;
            EXPECT_TRUE(SymbolIcons::hasDrawing(name)) << name;
        } else {
            EXPECT_EQ(found.source, SymbolIcons::Source::theme) << name << " as " << freedesktop;
            EXPECT_TRUE(found.themeIcon.toStdString() == freedesktop ||
                        found.themeIcon.toStdString() == freedesktop + "-symbolic")
                << name << ": " << found.themeIcon.toStdString();
        }
    }
}

TEST_F(SymbolIconsTest, TheTableHoldsEachNameOnceAndNamesEveryDrawing) {
    const std::vector<std::string_view> all = SymbolIcons::names();
    const std::set<std::string_view> distinct(all.begin(), all.end());
    EXPECT_EQ(distinct.size(), all.size());
    std::set<std::string_view> drawn;
    for (auto family : {SymbolDrawing::layouts, SymbolDrawing::zones, SymbolDrawing::gestures, SymbolDrawing::others}) {
        for (const SymbolDrawing::Named& named : family()) {
            EXPECT_TRUE(drawn.insert(named.name).second) << "drawn twice: " << named.name;
            EXPECT_TRUE(distinct.count(named.name)) << "a drawing the table does not name: " << named.name;
        }
    }
}

TEST_F(SymbolIconsTest, TheTableHoldsEveryNameTheModelsAndPagesGive) {
    std::vector<std::string> expected = modelNames();
    for (const char* list : {kPageNames, kDiagramNames})
        for (std::string& name : words(list)) expected.push_back(std::move(name));
    ASSERT_GT(expected.size(), 200u);
    for (const std::string& name : expected) {
        EXPECT_TRUE(inTable(name)) << name;
        EXPECT_NE(SymbolIcons::resolve(view(name)).source, SymbolIcons::Source::missing) << name;
    }
}

// The symbolic form comes first: Adwaita has some icons only so, others only in full colour.
TEST_F(SymbolIconsTest, TheSymbolicFormComesFirstThenThePlainOne) {
    const std::pair<const char*, const char*> cases[] = {
        {"sun.max.fill", "display-brightness-symbolic"},
        {"doc.on.doc", "edit-copy-symbolic"},
        {"xmark.circle.fill", "window-close-symbolic"},
        {"applescript", "text-x-script"},
    };
    for (const auto& [name, icon] : cases) {
        const SymbolIcons::Resolution found = SymbolIcons::resolve(name);
        EXPECT_EQ(found.themeIcon.toStdString(), icon) << name;
        EXPECT_EQ(found.symbolic, QString(icon).endsWith("-symbolic")) << name;
    }
}

TEST_F(SymbolIconsTest, AnUnknownNameIsMissingAndStillDrawsItsSquare) {
    for (const char* name : {"", "no.such.symbol", "edit-copy"}) {
        EXPECT_FALSE(SymbolIcons::has(name)) << name;
        EXPECT_EQ(SymbolIcons::resolve(name).source, SymbolIcons::Source::missing) << name;
        EXPECT_TRUE(SymbolIcons::freedesktopName(name).empty()) << name;
    }
    const QImage square = SymbolIcons::pixmap("no.such.symbol", 24, QBrush(Qt::black)).toImage();
    EXPECT_FALSE(square.isNull());
}

bool anythingPainted(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}

TEST_F(SymbolIconsTest, PixmapsComeBackNonEmptyAtEverySize) {
    for (std::string_view name : SymbolIcons::names()) {
        for (int side : {16, 24, 32}) {
            for (SymbolTint tint : {SymbolTint::given, SymbolTint::text}) {
                for (double ratio : {1.0, 2.0}) {
                    const QPixmap pixmap = SymbolIcons::pixmap(name, side, QBrush(CVNTheme::indigo()), tint, ratio);
                    ASSERT_FALSE(pixmap.isNull()) << name << " at " << side;
                    EXPECT_EQ(pixmap.size(), QSize(side, side) * ratio) << name << " at " << side;
                    EXPECT_TRUE(anythingPainted(pixmap.toImage())) << name << " at " << side << " ×" << ratio;
                }
            }
        }
    }
}

TEST_F(SymbolIconsTest, AGradientBrushPaintsThemeIconsAndDrawingsAlike) {
    for (const char* name : {"doc.on.doc", "bolt.fill"}) {
        const QPixmap pixmap = SymbolIcons::pixmap(name, 32, QBrush(CVNTheme::brandGradient(QRectF(0, 0, 32, 32))));
        EXPECT_TRUE(anythingPainted(pixmap.toImage())) << name;
    }
}

// The session's own theme stays; only a missing one, or the bare base theme as fallback, is replaced.
TEST_F(SymbolIconsTest, TheFallbackThemeFillsOnlyWhatTheSessionLeavesOpen) {
    const QString theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName();
    struct Case {
        const char *theme, *fallback, *wantTheme, *wantFallback;
    };
    const Case cases[] = {
        {"", "", "Adwaita", "Adwaita"},
        {"hicolor", "hicolor", "hicolor", "Adwaita"},
        {"breeze", "", "breeze", "Adwaita"},
        {"breeze", "oxygen", "breeze", "oxygen"},
    };
    for (const Case& c : cases) {
        QIcon::setThemeName(c.theme);
        QIcon::setFallbackThemeName(c.fallback);
        SymbolIcons::useFallbackTheme();
        EXPECT_EQ(QIcon::themeName(), c.wantTheme) << c.theme << " / " << c.fallback;
        EXPECT_EQ(QIcon::fallbackThemeName(), c.wantFallback) << c.theme << " / " << c.fallback;
    }
    QIcon::setThemeName(theme);
    QIcon::setFallbackThemeName(fallback);
    EXPECT_TRUE(QIcon::themeSearchPaths().contains("/usr/share/icons"));
}

// Every symbol of the table on the canvas of a scheme: in the text colour, in an accent, and the project's drawing
// beside a theme icon where both exist.
class SymbolSheet : public QWidget {
public:
    explicit SymbolSheet(ColorScheme scheme) : scheme_(scheme), names_(SymbolIcons::names()) {
        test::applyScheme(*this, scheme);
        const int rows = (static_cast<int>(names_.size()) + kColumns - 1) / kColumns;
        setFixedSize(kColumns * kCellWidth + 16, rows * kCellHeight + 16);
    }

protected:
    static constexpr int kColumns = 5, kCellWidth = 236, kCellHeight = 40;

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor text = CVNTheme::primaryLabel(scheme_), secondary = CVNTheme::secondaryLabel(scheme_);
        for (std::size_t i = 0; i < names_.size(); ++i) {
            const std::string_view name = names_[i];
            const double x = 8 + static_cast<double>(i % kColumns) * kCellWidth, y = 8 + static_cast<double>(i / kColumns) * kCellHeight;
            const SymbolIcons::Resolution found = SymbolIcons::resolve(name);
            SymbolIcons::paint(p, QRectF(x, y + 2, 20, 20), name, QBrush(text), FontWeight::regular, SymbolTint::text);
            SymbolIcons::paint(p, QRectF(x + 24, y + 2, 20, 20), name, QBrush(CVNTheme::indigo()));
            if (found.source == SymbolIcons::Source::theme && SymbolIcons::hasDrawing(name))
                SymbolIcons::paintDrawing(p, QRectF(x + 48, y + 2, 20, 20), name, QBrush(secondary));
            p.setFont(kitFont(9, FontWeight::medium));
            p.setPen(text);
            p.drawText(QRectF(x + 72, y, kCellWidth - 76, 14), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
            p.setFont(kitFont(8));
            p.setPen(found.source == SymbolIcons::Source::theme ? secondary : CVNTheme::amber());
            p.drawText(QRectF(x + 72, y + 13, kCellWidth - 76, 12), Qt::AlignLeft | Qt::AlignVCenter,
                       found.source == SymbolIcons::Source::theme ? found.themeIcon : QString("drawn"));
        }
    }

private:
    ColorScheme scheme_;
    std::vector<std::string_view> names_;
};

TEST_F(SymbolIconsTest, SheetOfEverySymbolInBothSchemes) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SymbolSheet sheet(scheme);
        const std::string path =
            test::saveArtefact(sheet, "kit", std::string("SymbolSheet-") + (scheme == ColorScheme::dark ? "dark" : "light"));
        EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).size() > 0) << path;
    }
}

}  // namespace
}  // namespace cvn

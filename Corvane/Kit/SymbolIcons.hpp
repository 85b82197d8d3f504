#pragma once
// The symbols the pages and panels name ("xmark.circle.fill", "doc.on.clipboard" …). A table gives each the
// freedesktop icon name of the thing where the naming has one; it shows from the desktop's icon theme (its
// symbolic form first), else as the project's own drawing, else as a dashed square, never as nothing.
// Symbolic theme icons are one colour by design: they are tinted like the drawings.

#include <QBrush>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {

// Who chose the colour a symbol is painted in. A full-colour theme icon keeps its own colours unless a page
// gives one; a symbolic icon or a drawing always takes the colour.
enum class SymbolTint {
    given,  // the page's accent, a white on a badge, a gradient
    text,   // the theme's text colour
};

namespace SymbolIcons {

// The icon theme the program's packages install, used where the session names none.
inline constexpr const char* kFallbackTheme = "Adwaita";

// Makes the installed icon themes reachable and names the fallback theme where the session names none (a bare X
// session, the offscreen platform of the tests). Call once, after the application object exists.
void useFallbackTheme();

enum class Source { theme, drawing, missing };

struct Resolution {
    Source source = Source::missing;
    // The theme icon as found: the symbolic form's name or the plain one. Empty unless from the theme.
    QString themeIcon;
    bool symbolic = false;
};

// Every name the table holds, in its order.
std::vector<std::string_view> names();
// The freedesktop icon name the table gives the name; empty where only a drawing fits or the table lacks it.
std::string_view freedesktopName(std::string_view name);
bool hasDrawing(std::string_view name);
// Where the name shows from in the current icon theme.
Resolution resolve(std::string_view name);
// Whether the name shows a symbol rather than the dashed square.
bool has(std::string_view name);

// Draws the symbol centred in the box, as large as fits, with the brush; heavier weights draw thicker lines
// (theme icons keep theirs). Main thread only: the look-ups are cached there.
void paint(QPainter& painter, const QRectF& box, std::string_view name, const QBrush& brush,
           FontWeight weight = FontWeight::regular, SymbolTint tint = SymbolTint::given);
// The project's own drawing of the name, whatever the theme holds; the dashed square where there is none.
void paintDrawing(QPainter& painter, const QRectF& box, std::string_view name, const QBrush& brush,
                  FontWeight weight = FontWeight::regular);
// The symbol on a transparent square pixmap of the side in device-independent pixels.
QPixmap pixmap(std::string_view name, int side, const QBrush& brush, SymbolTint tint = SymbolTint::given,
               double devicePixelRatio = 1);

// The side of the square a symbol takes at a size in points.
int side(double points);

}  // namespace SymbolIcons

// One symbol at a size and weight in one colour, or painted with the brand gradient.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string name, double points, FontWeight weight, QColor color, QWidget* parent = nullptr);

    void setColor(QColor color);
    void setGradient(bool brandGradient);
    // The platform's secondary label colour of the widget's scheme, taken at every paint.
    void setSecondary();
    // The colour asked of `source` at every paint, so it follows a value the caller holds.
    void setColorSource(std::function<QColor()> source);
    const std::string& name() const { return name_; }
    QColor color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string name_;
    FontWeight weight_;
    QColor color_;
    bool gradient_ = false;
    bool secondary_ = false;
    std::function<QColor()> colorSource_;
};

}  // namespace cvn

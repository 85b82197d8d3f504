#include "Corvane/Windows/SheetStandIn.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"

namespace cvn {

SheetStandIn::SheetStandIn(const QString& title, const QString& subtitle, const QString& done, int width, int height,
                           QWidget* parent)
    : QDialog(parent), title_(new KitLabel(title, 20, FontWeight::bold)), done_(new QPushButton(done)) {
    setWindowModality(Qt::WindowModal);
    // The main window's light or dark palette, now and when it changes.
    setAttribute(Qt::WA_WindowPropagation);
    setWindowTitle(title);
    setModal(true);
    if (height > 0)
        setFixedSize(width, height);
    else
        setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 22);
    layout->setSpacing(12);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(12);
    heading->addWidget(new CVNLogoView(40));
    title_->setObjectName("sheetTitle");
    title_->setWrapping(true);
    heading->addWidget(title_, 1);
    layout->addLayout(heading);
    auto* line = new KitLabel(subtitle, 13, FontWeight::regular, KitLabel::Tone::secondary);
    line->setObjectName("sheetSubtitle");
    line->setWrapping(true);
    layout->addWidget(line);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    done_->setObjectName("sheetDone");
    done_->setDefault(true);
    done_->setAccessibleName(done);
    connect(done_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done_);
    layout->addLayout(buttons);
}

void SheetStandIn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), CVNTheme::canvasBackground(colorSchemeOf(*this)));
}

}  // namespace cvn

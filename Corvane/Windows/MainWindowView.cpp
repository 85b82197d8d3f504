#include "Corvane/Windows/MainWindowView.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/App/Pages/ClipboardPageModel.hpp"
#include "Corvane/App/Pages/FloatingMenusPageModel.hpp"
#include "Corvane/App/Pages/SmartPresetsPageModel.hpp"
#include "Corvane/App/Pages/WindowSnapPageModel.hpp"
#include "Corvane/App/Windows/AIEcosystemPageModel.hpp"
#include "Corvane/App/Windows/OnboardingWizardModel.hpp"
#include "Corvane/App/Windows/SettingsPageModel.hpp"
#include "Corvane/App/Windows/SidebarModel.hpp"
#include "Corvane/Authoring/AutomationsView.hpp"
#include "Corvane/Authoring/KeyboardRulesView.hpp"
#include "Corvane/Authoring/MacroRecorderSheetView.hpp"
#include "Corvane/Authoring/TrackpadMouseView.hpp"
#include "Corvane/Kit/Bindings.hpp"
#include "Corvane/Kit/CVNTheme.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/KitPalette.hpp"
#include "Corvane/Kit/ScrollingPage.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Pages/ClipboardPageView.hpp"
#include "Corvane/Pages/WindowSnapView.hpp"
#include "Corvane/Windows/AIAndEcosystemView.hpp"
#include "Corvane/Windows/FloatingMenusView.hpp"
#include "Corvane/Windows/MainWindowTopRow.hpp"
#include "Corvane/Windows/PageHost.hpp"
#include "Corvane/Windows/OnboardingWizardView.hpp"
#include "Corvane/Windows/SettingsView.hpp"
#include "Corvane/Windows/SidebarView.hpp"
#include "Corvane/Windows/SmartPresetsView.hpp"

namespace cvn {
namespace {

// The property a stand-in page carries: its section's page is still to come.
constexpr const char* kStandInProperty = "standIn";

}  // namespace

// The detail column paints the canvas colour under everything it holds.
class MainWindowView::DetailColumn : public QWidget {
public:
    DetailColumn() { setObjectName("detail"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), CVNTheme::canvasBackground(colorSchemeOf(*this)));
    }
};

// The start's notices on an amber-tinted card at the page's margins.
class MainWindowView::NoticeStrip : public QWidget {
public:
    NoticeStrip() { setObjectName("noticeStrip"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF card = QRectF(rect()).adjusted(ScrollingPage::kMargin, 4, -ScrollingPage::kMargin, -4);
        p.fillPath(continuousRoundedRect(card, 10), withOpacity(CVNTheme::amber(), 0.14));
    }
};

MainWindowView::MainWindowView(MainWindowModel& model, QWidget* parent)
    : QWidget(parent), model_(model), sidebarModel_(std::make_unique<SidebarModel>(model.state())) {
    setObjectName(qtString(MainWindowModel::kIdentifier));
    setWindowTitle(qtString(model_.title()));
    setMinimumSize(MainWindowModel::kMinimumWidth, MainWindowModel::kMinimumHeight);
    resize(MainWindowModel::kDefaultWidth, MainWindowModel::kDefaultHeight);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setObjectName("split");
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    layout->addWidget(splitter_);

    sidebar_ = new SidebarView(*sidebarModel_);
    splitter_->addWidget(sidebar_);

    auto* detail = new DetailColumn;
    detailLayout_ = new QVBoxLayout(detail);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    detailLayout_->setSpacing(0);
    topRow_ = new MainWindowTopRow(model_);
    detailLayout_->addWidget(topRow_);

    noticeStrip_ = new NoticeStrip;
    auto* noticeLayout = new QHBoxLayout(noticeStrip_);
    // The text inside the tinted card, which stands at the page's margins.
    noticeLayout->setContentsMargins(ScrollingPage::kMargin + 12, 14, ScrollingPage::kMargin + 12, 14);
    noticeLayout->setSpacing(10);
    noticeLayout->addWidget(new SymbolView("exclamationmark.triangle.fill", 14, FontWeight::bold, CVNTheme::amber()), 0,
                            Qt::AlignTop);
    auto* notices = new KitLabel(QString(), 12, FontWeight::medium);
    notices->setObjectName("notices");
    notices->setWrapping(true);
    notices_ = notices;
    noticeLayout->addWidget(notices_, 1);
    detailLayout_->addWidget(noticeStrip_);

    // The page goes here, between the notices and the status line (see showSelectedPage).
    auto* status = new QWidget;
    status->setObjectName("statusLine");
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(ScrollingPage::kMargin, 6, MainWindowModel::kTopRowInset, 8);
    statusLayout->setSpacing(12);
    tap_ = new KitLabel(QString(), 11, FontWeight::regular, KitLabel::Tone::secondary);
    tap_->setObjectName("tap");
    permissions_ = new KitLabel(QString(), 11, FontWeight::regular, KitLabel::Tone::secondary);
    permissions_->setObjectName("permissions");
    statusLayout->addWidget(tap_);
    statusLayout->addWidget(permissions_);
    statusLayout->addStretch(1);
    // The chord works wherever the focus is in the window, the button shows it is there.
    auto* quitAction = new QAction(this);
    quitAction->setObjectName("quitAction");
    quitAction->setShortcut(QKeySequence(qtString(MainWindowModel::kQuitShortcut)));
    quitAction->setShortcutContext(Qt::WindowShortcut);
    connect(quitAction, &QAction::triggered, this, [this] { model_.quit(); });
    addAction(quitAction);
    quit_ = new QPushButton;
    quit_->setObjectName("quit");
    quit_->setFlat(true);
    quit_->setCursor(Qt::PointingHandCursor);
    quit_->setFont(kitFont(11, FontWeight::medium));
    connect(quit_, &QPushButton::clicked, quitAction, &QAction::trigger);
    statusLayout->addWidget(quit_);
    detailLayout_->addWidget(status);
    splitter_->addWidget(detail);

    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({SidebarModel::kIdealWidth, MainWindowModel::kDefaultWidth - SidebarModel::kIdealWidth});

    changes_ = model_.observeChanges([this] { refresh(); });
    section_ = model_.observeSection([this] { showSelectedPage(); });
    sheets_ = model_.observeSheets([this] { presentSheets(); });
    applyAppearance();
    showSelectedPage();
    refresh();
}

// The sidebar and the pages observe twins that go with this window: they go first.
MainWindowView::~MainWindowView() {
    delete sheet_.data();
    delete splitter_;
}

void MainWindowView::refresh() {
    tap_->setText(qtString(model_.tapLine()));
    permissions_->setText(qtString(model_.permissionLine()));
    QStringList notices;
    for (const std::string& line : model_.noticeLines()) notices << qtString(line);
    notices_->setText(notices.join("\n\n"));
    notices_->setVisible(!notices.isEmpty());
    noticeStrip_->setVisible(!notices.isEmpty());
    quit_->setText(qtString(model_.quitTitle()) + "  (" + qtString(MainWindowModel::kQuitShortcut) + ")");
    quit_->setAccessibleName(qtString(model_.quitTitle()));
    topRow_->refresh();
    if (page_ && pageSection_ && page_->property(kStandInProperty).toBool())
        static_cast<ScrollingPage*>(page_.data())->setTitle(qtString(model_.sectionTitle(*pageSection_)));
}

// --- the router ---

void MainWindowView::showSelectedPage() {
    const SidebarSection section = model_.selectedSection();
    if (page_ && pageSection_ == section) return;
    // The old page goes once the event that chose another is done with it (a page may choose the section itself).
    if (page_) {
        page_->hide();
        detailLayout_->removeWidget(page_);
        page_->deleteLater();
    }
    page_ = makePage(section);
    pageSection_ = section;
    if (!page_) return;
    // Every page wears its section's page name, so a page added below need not set one.
    page_->setObjectName(qtString(MainWindowModel::pageName(section)));
    detailLayout_->insertWidget(2, page_, 1);
}

namespace {

// A rule page owns its values, made for its page from the one state.
template <class Page>
QWidget* rulePage(AppState& state, AuthoringPage page) {
    return new Page(std::make_unique<PageValues>(state, page));
}

}  // namespace

// One line per section: `case SidebarSection::x: return hostPage<XView, XModel>(model_.state());` builds the page
// with its twin (see PageHost.hpp); a page still to come shows its stand-in with the section's title until then.
QWidget* MainWindowView::makePage(SidebarSection section) {
    AppState& state = model_.state();
    switch (section) {
        case SidebarSection::dashboard: return comingPage(section);
        case SidebarSection::trackpadMouse: return rulePage<TrackpadMouseView>(state, AuthoringPage::trackpadMouse);
        case SidebarSection::keyboard: return rulePage<KeyboardRulesView>(state, AuthoringPage::keyboard);
        case SidebarSection::windowSnap: return hostPage<WindowSnapView, WindowSnapPageModel>(state);
        case SidebarSection::clipboard: return hostPage<ClipboardPageView, ClipboardPageModel>(state);
        case SidebarSection::floatingMenus: return hostPage<FloatingMenusView, FloatingMenusPageModel>(state);
        case SidebarSection::automations: return rulePage<AutomationsView>(state, AuthoringPage::automations);
        case SidebarSection::smartPresets: return hostPage<SmartPresetsView, SmartPresetsPageModel>(state);
        case SidebarSection::aiEcosystem: return hostPage<AIAndEcosystemView, AIEcosystemPageModel>(state);
        case SidebarSection::settings: return hostPage<SettingsView, SettingsPageModel>(state);
    }
    return nullptr;  // every section returns above
}

QWidget* MainWindowView::comingPage(SidebarSection section) {
    auto* page = new ScrollingPage(qtString(model_.sectionTitle(section)));
    page->setProperty(kStandInProperty, true);
    return page;
}

// --- appearance ---

void MainWindowView::applyAppearance() {
    const std::optional<bool> dark = model_.isDarkAppearance();
    applyColorScheme(*this, dark.value_or(false) ? ColorScheme::dark : ColorScheme::light);
}

void MainWindowView::showEvent(QShowEvent* event) {
    applyAppearance();
    QWidget::showEvent(event);
    presentSheets();
}

// --- the sheets ---

// After the event that raised or closed a sheet: a sheet never opens or goes inside another's closing.
void MainWindowView::presentSheets() {
    if (sheetsPending_) return;
    sheetsPending_ = true;
    QMetaObject::invokeMethod(this, &MainWindowView::presentSheetsNow, Qt::QueuedConnection);
}

void MainWindowView::presentSheetsNow() {
    sheetsPending_ = false;
    if (sheet_) {
        // A sheet stays while its flag is up; one lowered elsewhere closes, and its closing presents the next.
        if (!model_.isSheetRaised(sheetKind_)) sheet_->reject();
        return;
    }
    if (!isVisible()) return;
    const MainWindowModel::Sheet kind = model_.raisedSheet();
    if (kind == MainWindowModel::Sheet::none) return;
    QDialog* sheet = nullptr;
    if (kind == MainWindowModel::Sheet::onboarding) {
        // The twin's dismiss accepts the sheet, which ends in finished() as every other way out does. The twin
        // lives as long as its sheet and goes after it.
        auto* holder = new QPointer<QDialog>;
        auto* twin = new OnboardingWizardModel(model_.state(), [holder] {
            if (*holder) (*holder)->accept();
        });
        sheet = new OnboardingWizardView(*twin, this);
        *holder = sheet;
        connect(sheet, &QObject::destroyed, [holder, twin] {
            delete twin;
            delete holder;
        });
    } else {
        // The sheet makes its twin and ends its recording however it goes.
        sheet = new MacroRecorderSheetView(model_.state(), this);
    }
    sheet_ = sheet;
    sheetKind_ = kind;
    // Every button, Escape and the window manager's close all end here.
    connect(sheet, &QDialog::finished, this, [this, sheet, kind] {
        if (sheet_ == sheet) sheet_ = nullptr;
        sheet->deleteLater();
        model_.sheetClosed(kind);
        presentSheets();
    });
    sheet->open();
}

QDialog* MainWindowView::sheet() const {
    return sheet_;
}

MainWindowModel::Sheet MainWindowView::sheetKind() const {
    return sheet_ ? sheetKind_ : MainWindowModel::Sheet::none;
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    model_.windowClosing();
    event->accept();
}

QWidget* MainWindowView::findMainWindow() {
    const QString title = qtString(MainWindowModel::kTitle);
    const QString identifier = qtString(MainWindowModel::kIdentifier);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == title) return window;
        if (!window->objectName().isEmpty() && window->objectName() == identifier) return window;
    }
    return nullptr;
}

bool MainWindowView::openMainWindow() {
    QWidget* window = findMainWindow();
    if (!window) return false;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace cvn

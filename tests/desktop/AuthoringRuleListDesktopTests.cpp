// Runs inside tests/desktop/x-session: the keyboard page in a real window, on the state with every Linux backend
// (the X11 tap running) and the program's own notice panel. xdotool clicks "New Rule", then the new card's Test Run:
// the notice shows the rule's name and chord; then its trash removes the card. Every control of the page is named.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "AuthoringDesktopSupport.hpp"
#include "Corvane/App/Authoring/PageValues.hpp"
#include "Corvane/App/Authoring/RuleListModel.hpp"
#include "Corvane/Authoring/KeyboardRulesView.hpp"
#include "Corvane/Authoring/RuleListSection.hpp"
#include "Corvane/Qt/QtPanelFactory.hpp"
#include "Platform/Linux/X11/X11Displays.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

// The program's own notice, with what it was asked to show written down for the test.
class WatchedNotice final : public HUDController {
public:
    explicit WatchedNotice(std::unique_ptr<HUDController> real) : real_(std::move(real)) {}
    void show(const std::string& title, const std::optional<std::string>& subtitle,
              const std::optional<std::string>& symbol, bool fromTap) override {
        shows.push_back({title, subtitle.value_or("")});
        real_->show(title, subtitle, symbol, fromTap);
    }
    void dismissNow() override { real_->dismissNow(); }
    std::vector<std::pair<std::string, std::string>> shows;

private:
    std::unique_ptr<HUDController> real_;
};

class NoticeFactory final : public QuietPanelFactory {
public:
    explicit NoticeFactory(QtPanelFactory& real) : real_(real) {}
    std::unique_ptr<HUDController> makeHUD() override {
        auto made = std::make_unique<WatchedNotice>(real_.makeHUD());
        notice = made.get();
        return made;
    }
    WatchedNotice* notice = nullptr;

private:
    QtPanelFactory& real_;
};

bool noticeViewable() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "corvane-notice" && widget->isVisible()) return true;
    return false;
}

class AuthoringRuleList : public test::LinuxAuthoringTest {
protected:
    void SetUp() override {
        test::LinuxAuthoringTest::SetUp();
        auto displays = linux_backend::X11Displays::open(executor, env);
        ASSERT_TRUE(displays.ok()) << displays.error().description;
        displays_ = std::move(*displays);
        real_ = std::make_unique<QtPanelFactory>(executor, *displays_, env);
        factory_ = std::make_unique<NoticeFactory>(*real_);
    }
    void TearDown() override {
        page.reset();
        ownInput.reset();
        state.reset();
        factory_.reset();
        real_.reset();
        displays_.reset();
        test::LinuxAuthoringTest::TearDown();
    }
    void startWithNotice() {
        AppStateOptions options;
        options.dataFolder = folder / "data" / "Corvane";
        options.cloudFolder = folder / "cloud";
        state = AppState::create(*store, ports->ports(), executor, *factory_, language, std::move(options), env);
        ownInput = OwnWindowInput::install(app, state);
        state->startServices();
        ASSERT_TRUE(processEventsUntil([&] { return state->isEventTapRunning(); })) << "the X11 tap starts";
    }
    // A click on a point of a widget, through the X server.
    static void clickAt(QWidget& widget, QPoint point) {
        QWidget& top = *widget.window();
        const QPoint at = widget.mapTo(&top, point);
        ASSERT_EQ(test::runProgram({"xdotool", "mousemove", "--window", std::to_string(top.winId()),
                                    std::to_string(at.x()), std::to_string(at.y()), "click", "1"}),
                  0);
    }

    std::unique_ptr<Displays> displays_;
    std::unique_ptr<QtPanelFactory> real_;
    std::unique_ptr<NoticeFactory> factory_;
    std::unique_ptr<KeyboardRulesView> page;
};

TEST_F(AuthoringRuleList, NewRuleThenTestRunShowsTheNoticeAndTheTrashRemovesTheCard) {
    store->modify([](CVNConfiguration& c) { c.rules.clear(); });
    startWithNotice();
    page = std::make_unique<KeyboardRulesView>(std::make_unique<PageValues>(*state, AuthoringPage::keyboard));
    page->setWindowTitle("Keyboard page");
    page->setFixedSize(760, 640);  // the picture too is taken at this size
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    RuleListSection& list = *page->rules();
    idle(300ms);  // the window manager has placed it

    click(*list.newRuleButton());
    ASSERT_TRUE(processEventsUntil([&] { return store->configuration().rules.size() == 1; })) << "New Rule adds one";
    const TriggerRule added = store->configuration().rules[0];
    EXPECT_EQ(added.name, "New Shortcut Rule");
    ASSERT_TRUE(processEventsUntil([&] { return list.listView()->model()->rowCount() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(list.model().rows()[0].triggerText, "Super+Alt+F");

    clickAt(*list.listView()->viewport(), list.hitRect(0, RuleListSection::HitArea::testRun).center());
    ASSERT_TRUE(processEventsUntil([&] { return !factory_->notice->shows.empty(); })) << "Test Run shows the notice";
    EXPECT_EQ(factory_->notice->shows[0], (std::pair<std::string, std::string>{"New Shortcut Rule", "Super+Alt+F"}));
    EXPECT_TRUE(processEventsUntil([] { return noticeViewable(); })) << "the notice window shows";
    test::saveArtefact(*page, "authoring", "desktop-rule-list-test-run");

    // Every control a person or a reader reaches has a name.
    QStringList unnamed;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w) || qobject_cast<QListView*>(w);
        if (control && w->isVisible() && w->accessibleName().isEmpty()) unnamed << w->metaObject()->className();
    }
    EXPECT_EQ(unnamed, QStringList());
    EXPECT_FALSE(list.listView()->model()->index(0, 0).data(Qt::AccessibleTextRole).toString().isEmpty());

    clickAt(*list.listView()->viewport(), list.hitRect(0, RuleListSection::HitArea::remove).center());
    ASSERT_TRUE(processEventsUntil([&] { return store->configuration().rules.empty(); })) << "the trash removes it";
    ASSERT_TRUE(processEventsUntil([&] { return list.listView()->model()->rowCount() == 0; }));
}

}  // namespace
}  // namespace cvn

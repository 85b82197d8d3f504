// The recorder button: its pill at rest and listening, a click and a second click, keys its own window receives
// where no tap sees them, and what it tells its owner when it goes.
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "AuthoringTestSupport.hpp"
#include "Corvane/App/Authoring/ShortcutRecorderModel.hpp"
#include "Corvane/Authoring/ShortcutRecorderView.hpp"
#include "Corvane/Kit/CVNTheme.hpp"

namespace cvn {
namespace {

using test::AuthoringTest;

// The suite's fixture hides the widget's name here; the widget is ::cvn::ShortcutRecorderView.
struct ShortcutRecorderView : AuthoringTest {
    KeyboardShortcutSpec bound{40, CVNModifierFlags::command | CVNModifierFlags::option, "K",
                               KeyPressMode::singlePress};
    std::vector<bool> told;

    void SetUp() override { withTrigger(TriggerKind::keySequence("x")); }
    std::shared_ptr<ShortcutRecorderModel> model() {
        return std::make_shared<ShortcutRecorderModel>(
            *state, ShortcutBinding{[this] { return bound; }, [this](KeyboardShortcutSpec s) { bound = std::move(s); }},
            [this](bool on) { told.push_back(on); });
    }
};
TEST_F(ShortcutRecorderView, AtRestItShowsTheChordInLinuxNamesOnAnIndigoPill) {
    ::cvn::ShortcutRecorderView view(model());
    EXPECT_EQ(view.text(), "Ctrl+Alt+K");
    EXPECT_EQ(view.accessibleName(), "Record Shortcut: Ctrl+Alt+K");
    EXPECT_EQ(view.fillColor(), withOpacity(CVNTheme::indigo(), 0.12));
    EXPECT_EQ(view.strokeColor(), withOpacity(CVNTheme::indigo(), 0.35));
    EXPECT_EQ(view.symbolColor(), CVNTheme::indigo());
    EXPECT_EQ(view.model().symbol(), "keyboard");
    EXPECT_EQ(view.focusPolicy(), Qt::StrongFocus);
}

TEST_F(ShortcutRecorderView, AClickListensInCoralAndASecondClickStopsWithoutAChange) {
    ::cvn::ShortcutRecorderView view(model());
    view.show();
    const QSize rest = view.sizeHint();
    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_TRUE(view.model().isRecording());
    EXPECT_TRUE(state->shortcutCaptures().isCapturing());
    EXPECT_EQ(view.text(), "Press Shortcut…");
    EXPECT_EQ(view.accessibleName(), "Record Shortcut: Press Shortcut…");
    EXPECT_EQ(view.fillColor(), withOpacity(CVNTheme::coral(), 0.14));
    EXPECT_EQ(view.strokeColor(), CVNTheme::coral());
    EXPECT_EQ(view.symbolColor(), CVNTheme::coral());
    EXPECT_EQ(view.model().symbol(), "record.circle.fill");
    // The pill keeps its size: it was made wide enough for either text.
    EXPECT_EQ(view.sizeHint(), rest);

    QTest::mouseClick(&view, Qt::LeftButton);
    EXPECT_FALSE(view.model().isRecording());
    EXPECT_FALSE(state->shortcutCaptures().isCapturing());
    EXPECT_EQ(bound.keyCode, 40);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

struct NativeRow {
    const char* name;
    int scanCode;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::optional<KeyboardShortcutSpec> recorded;  // none: unchanged
    bool stillListening;
};

TEST_F(ShortcutRecorderView, TheWindowsOwnKeysRecordByPositionWhereNoTapSeesThem) {
    const NativeRow rows[] = {
        {"Super+Shift+F", test::kScanF, Qt::Key_F, Qt::MetaModifier | Qt::ShiftModifier,
         KeyboardShortcutSpec{3, CVNModifierFlags::control | CVNModifierFlags::shift, "F", KeyPressMode::singlePress},
         false},
        // On a Turkish keyboard this key types "ş": the stored position is the same.
        {"Ctrl+the key right of L", test::kScanSemicolon, Qt::Key_unknown, Qt::ControlModifier,
         KeyboardShortcutSpec{41, CVNModifierFlags::command, ";", KeyPressMode::singlePress}, false},
        {"Ctrl+Esc", test::kScanEscape, Qt::Key_Escape, Qt::ControlModifier,
         KeyboardShortcutSpec{53, CVNModifierFlags::command, "⎋", KeyPressMode::singlePress}, false},
        {"bare Escape cancels", test::kScanEscape, Qt::Key_Escape, {}, std::nullopt, false},
        {"Control alone makes no chord", test::kScanControl, Qt::Key_Control, Qt::ControlModifier, std::nullopt, true},
        {"Tab is a key like any other",
         test::kScanTab,
         Qt::Key_Tab,
         {},
         KeyboardShortcutSpec{48, {}, "⇥", KeyPressMode::singlePress},
         false},
    };
    for (const NativeRow& row : rows) {
        SCOPED_TRACE(row.name);
        const KeyboardShortcutSpec before{40, CVNModifierFlags::command | CVNModifierFlags::option, "K",
                                          KeyPressMode::doubleTap};
        bound = before;
        // A window with a second control, so a Tab that moved the focus would show.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* recorder = new ::cvn::ShortcutRecorderView(model());
        layout->addWidget(recorder);
        layout->addWidget(new QLineEdit);
        window.show();
        QApplication::setActiveWindow(&window);
        recorder->setFocus();
        ASSERT_TRUE(test::processEventsUntil([&] { return recorder->hasFocus(); }));
        ::cvn::ShortcutRecorderView& view = *recorder;
        view.click();
        ASSERT_TRUE(view.model().isRecording());
        EXPECT_TRUE(test::sendKey(view, row.scanCode, row.key, row.modifiers));
        EXPECT_EQ(view.model().isRecording(), row.stillListening);
        if (row.recorded) {
            KeyboardShortcutSpec expected = *row.recorded;
            expected.pressMode = KeyPressMode::doubleTap;
            EXPECT_EQ(bound, expected);
        } else {
            EXPECT_EQ(bound, before);
        }
        EXPECT_TRUE(view.hasFocus());
    }
}

TEST_F(ShortcutRecorderView, WhileListeningTheWindowsShortcutsDoNotTakeTheKey) {
    QWidget window;
    auto* view = new ::cvn::ShortcutRecorderView(model(), &window);
    int fired = 0;
    auto* action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    window.show();
    view->setFocus();
    view->click();
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier, test::kScanK, 0, 0, "k");
    QApplication::sendEvent(view, &override);
    EXPECT_TRUE(override.isAccepted());
    test::sendKey(*view, test::kScanK, Qt::Key_K, Qt::ControlModifier, "k");
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(bound, (KeyboardShortcutSpec{40, CVNModifierFlags::command, "K", KeyPressMode::singlePress}));
    // At rest the key is the window's again.
    QKeyEvent atRest(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier, test::kScanK, 0, 0, "k");
    QApplication::sendEvent(view, &atRest);
    EXPECT_FALSE(atRest.isAccepted());
}

TEST_F(ShortcutRecorderView, HiddenOrDestroyedItTellsFalseOnceAndRecordingEnds) {
    {
        auto view = std::make_unique<::cvn::ShortcutRecorderView>(model());
        view.reset();
        EXPECT_EQ(told, (std::vector<bool>{false}));
    }
    told.clear();
    {
        QWidget window;
        auto* view = new ::cvn::ShortcutRecorderView(model(), &window);
        window.show();
        view->click();
        window.hide();
        EXPECT_FALSE(state->shortcutCaptures().isCapturing());
        EXPECT_FALSE(view->model().isRecording());
    }
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(ShortcutRecorderView, PicturesAtRestAndListeningInBothLanguagesAndSchemes) {
    for (AppLanguage language : {AppLanguage::en, AppLanguage::tr}) {
        setLanguage(language);
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            auto* view = new ::cvn::ShortcutRecorderView(model());
            test::PageHost host(view, scheme);
            host.show();
            const std::string suffix = std::string(test::languageName(language)) + "-" + test::schemeName(scheme);
            EXPECT_FALSE(test::saveArtefact(host, "authoring", "recorder-rest-" + suffix).empty());
            view->click();
            EXPECT_FALSE(test::saveArtefact(host, "authoring", "recorder-listening-" + suffix).empty());
            view->click();
        }
    }
    EXPECT_FALSE(state->shortcutCaptures().isCapturing());
}

}  // namespace
}  // namespace cvn

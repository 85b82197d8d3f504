// The top-edge drawer as a widget, offscreen on two screens, drawn from its twin on the simulated desktop: where it
// comes out and how (a tool window that takes clicks but not the focus), its controls' names and symbols, its
// buttons, file drops (only file URLs; linked or copied, never moved), chips removed and dragged out, and its
// pictures empty, under a drag and with three chips, in English and Turkish, light and dark, with a compositor and
// without.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Corvane/App/AppStateTestSupport.hpp"
#include "Corvane/App/Panels/PanelStack.hpp"
#include "Corvane/App/Panels/TopEdgeDrawer.hpp"
#include "Corvane/Kit/KitTestSupport.hpp"
#include "Corvane/Kit/SymbolIcons.hpp"
#include "Corvane/Panels/DrawerShelfView.hpp"
#include "Corvane/Panels/DrawerView.hpp"
#include "Corvane/Panels/FakePanelWindowSystem.hpp"
#include "Corvane/Panels/PanelWidgetsSupport.hpp"
#include "Corvane/Qt/QtScreenProvider.hpp"
#include "Corvane/QtTestSupport.hpp"
#include "support/FixedDisplays.hpp"

namespace cvn {
namespace {

using namespace std::chrono_literals;

const QString a = "file:///home/ada/Quarterly%20report.pdf";
const QString b = "file:///home/ada/photo.png";
const QString c = "file:///home/ada/Projects";

std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(list);
    return data;
}

struct DrawerViewTest : test::AppStateTest {
    test::FixedDisplays displays;
    std::unique_ptr<QtScreenProvider> screens;
    test::FakePanelWindowSystem windowSystem;
    PanelStack stack;
    TopEdgeDrawer* drawer = nullptr;
    std::unique_ptr<DrawerView> view;

    void SetUp() override {
        test::qtApp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "runs on the two-screen offscreen configuration";
        screens = std::make_unique<QtScreenProvider>(displays);
        panels.makeDrawer = [this](std::weak_ptr<AppState> weak) -> std::unique_ptr<NotchDrawerController> {
            auto made =
                std::make_unique<TopEdgeDrawer>(executor, *screens, weak, desktop.hostStatistics(), language);
            drawer = made.get();
            return made;
        };
        makeState();
        view = std::make_unique<DrawerView>(*drawer, windowSystem, stack);
    }
    void TearDown() override {
        view.reset();
        AppStateTest::TearDown();
    }
    // Out on B, faded in.
    void openOnB() {
        drawer->handleCursorMoved({2400, 5});
        executor.advance(220ms);
        executor.advance(200ms);
        ASSERT_TRUE(view->isVisible());
    }
    DrawerShelfView& shelf() { return view->shelf(); }

    // A drag over the shelf: whether it was taken and with which action.
    struct Answer {
        bool accepted;
        Qt::DropAction action;
    };
    Answer enter(const QMimeData& data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
        QDragEnterEvent event(QPoint(100, 20), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shelf(), &event);
        return {event.isAccepted(), event.dropAction()};
    }
    Answer drop(const QMimeData& data, Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
        QDropEvent event(QPointF(100, 20), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shelf(), &event);
        return {event.isAccepted(), event.dropAction()};
    }
    void leave() {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(&shelf(), &event);
    }
    std::vector<std::string> parked() const { return drawer->shelf().files().rows(); }
};
// The suite bears the widget's name; its tests never name the widget's class.
using DrawerView = DrawerViewTest;

TEST_F(DrawerView, ComesOutOnThePointersScreenAsAToolWindowThatTakesClicksButNeverTheFocus) {
    EXPECT_FALSE(view->isVisible());
    drawer->handleCursorMoved({2400, 5});
    executor.advance(219ms);
    EXPECT_FALSE(view->isVisible());
    executor.advance(1ms);
    ASSERT_TRUE(view->isVisible());
    EXPECT_EQ(view->geometry(), QRect(2160, 6, 480, 186));
    EXPECT_NEAR(view->windowOpacity(), 0, 0.01);
    executor.advance(90ms);
    EXPECT_NEAR(view->windowOpacity(), 0.5, 0.1);
    executor.advance(90ms);
    EXPECT_NEAR(view->windowOpacity(), 1, 0.01);

    const Qt::WindowFlags flags = view->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput)) << "its buttons take clicks";
    EXPECT_TRUE(view->testAttribute(Qt::WA_ShowWithoutActivating));
    ASSERT_EQ(windowSystem.prepared.size(), 1u);
    EXPECT_EQ(windowSystem.prepared[0].hints,
              (PanelWindowHints{.type = PanelWindowType::utility, .aboveOthers = true, .allDesktops = true}));
    for (QAbstractButton* button : view->quickButtons()) EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    // Clicks land on the card and pass through its rounded corners.
    ASSERT_FALSE(windowSystem.inputShapes.empty());
    ASSERT_TRUE(windowSystem.inputShapes.back().second);
    QRegion area;
    for (const Rect& r : *windowSystem.inputShapes.back().second)
        area += QRect(static_cast<int>(r.minX()), static_cast<int>(r.minY()), static_cast<int>(r.width()),
                      static_cast<int>(r.height()));
    EXPECT_TRUE(area.contains(view->quickButtons()[0]->geometry().center()));
    EXPECT_TRUE(area.contains(shelf().geometry().center()));
    EXPECT_FALSE(area.contains(QPoint(1, 1)));

    // The chevron closes it at once; a move away closes it too.
    QTest::mouseClick(&view->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(view->isVisible());
    openOnB();
    drawer->handleCursorMoved({2400, 800});
    EXPECT_FALSE(view->isVisible());
}

TEST_F(DrawerView, EveryControlIsNamedAndEverySymbolIsDrawn) {
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
        SCOPED_TRACE(lang == AppLanguage::en ? "English" : "Turkish");
        language.setLanguage(lang);
        drawer->hide();
        openOnB();
        std::vector<QWidget*> controls(view->quickButtons().begin(), view->quickButtons().end());
        controls.push_back(&view->closeButton());
        controls.push_back(&shelf());
        controls.push_back(&shelf().chips());
        for (QWidget* control : controls) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr);
            EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
        }
        const QString play = view->quickButtons()[1]->accessibleName();
        EXPECT_EQ(play, lang == AppLanguage::en ? "Play or Pause" : "Oynat veya Duraklat");
        EXPECT_EQ(view->closeButton().accessibleName(), lang == AppLanguage::en ? "Close Drawer" : "Çekmeceyi Kapat");
    }
    // Every chip says what it is.
    drawer->shelf().drop({a.toStdString()});
    const QModelIndex chip = shelf().chips().model()->index(0, 0);
    EXPECT_EQ(chip.data(Qt::AccessibleTextRole).toString(), "Quarterly report.pdf");
    EXPECT_FALSE(chip.data(Qt::AccessibleDescriptionRole).toString().isEmpty());

    std::vector<std::string> symbols = {"chevron.up.circle.fill", "cpu",      "memorychip",
                                        "doc.fill",               "xmark.circle.fill", "tray.and.arrow.down.fill"};
    for (const DrawerQuickButton& button : TopEdgeDrawer::kQuickButtons) symbols.emplace_back(button.symbol);
    for (const std::string& symbol : symbols) EXPECT_TRUE(SymbolIcons::has(symbol)) << symbol;
}

TEST_F(DrawerView, TheButtonsRunTheirActions) {
    openOnB();
    QTest::mouseClick(view->quickButtons()[1], Qt::LeftButton);
    executor.runUntilIdle();
    EXPECT_EQ(desktop.systemControls().performed(), std::vector<SystemControl>{SystemControl::playPause});
    EXPECT_TRUE(view->isVisible());
    QTest::mouseClick(view->quickButtons()[3], Qt::LeftButton);
    EXPECT_FALSE(view->isVisible()) << "closed before the capture";
    executor.runUntilIdle();
    EXPECT_EQ(desktop.screenCapture().requests().size(), 1u);
    desktop.screenCapture().pressEscape();
    executor.runUntilIdle();
}

TEST_F(DrawerView, AFileDropParksEachFileOnceWithoutMovingIt) {
    openOnB();
    const auto data = urls({QUrl(a), QUrl(a), QUrl(b)});
    Answer entered = enter(*data);
    EXPECT_TRUE(entered.accepted);
    EXPECT_EQ(entered.action, Qt::LinkAction) << "a link where the source offers one";
    EXPECT_TRUE(drawer->isFileDragOver()) << "the shelf lights up";
    drawer->handleCursorMoved({2400, 900});
    EXPECT_TRUE(view->isVisible()) << "no move closes it while a file drag is over it";
    Answer dropped = drop(*data);
    EXPECT_TRUE(dropped.accepted);
    EXPECT_NE(dropped.action, Qt::MoveAction);
    EXPECT_EQ(parked(), (std::vector<std::string>{a.toStdString(), b.toStdString()}));
    EXPECT_FALSE(drawer->isFileDragOver());
    EXPECT_EQ(shelf().chips().model()->rowCount(), 2);
    EXPECT_FALSE(shelf().showsHint());

    // Copy when no link is offered; a move only is refused, as the source would then delete the file.
    const auto third = urls({QUrl(c)});
    EXPECT_EQ(enter(*third, Qt::CopyAction | Qt::MoveAction).action, Qt::CopyAction);
    leave();
    EXPECT_FALSE(enter(*third, Qt::MoveAction).accepted);
    EXPECT_FALSE(drop(*third, Qt::MoveAction).accepted);
    EXPECT_EQ(parked().size(), 2u);
}

TEST_F(DrawerView, DragsWithoutFilesAreRefusedAndDoNotLightTheShelf) {
    openOnB();
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QMimeData>()> make;
    };
    const Case cases[] = {
        {"plain text",
         [] {
             auto d = std::make_unique<QMimeData>();
             d->setText("file:///home/ada/a.txt");
             return d;
         }},
        {"a picture",
         [] {
             auto d = std::make_unique<QMimeData>();
             QImage image(8, 8, QImage::Format_ARGB32);
             image.fill(Qt::red);
             d->setImageData(image);
             return d;
         }},
        {"a web link", [] { return urls({QUrl("https://example.org/a.txt")}); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto data = k.make();
        EXPECT_FALSE(enter(*data).accepted);
        EXPECT_FALSE(drawer->isFileDragOver());
        EXPECT_FALSE(drop(*data).accepted);
        EXPECT_TRUE(parked().empty());
    }
    // A file among links: the file alone is parked.
    const auto mixed = urls({QUrl("https://example.org"), QUrl(b)});
    EXPECT_TRUE(enter(*mixed).accepted);
    drop(*mixed);
    EXPECT_EQ(parked(), std::vector<std::string>{b.toStdString()});
}

// The top border's row of the shelf: how often it goes between drawn and not drawn.
int borderChanges(DrawerShelfView& shelf) {
    const QImage image = shelf.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int changes = 0;
    bool drawn = false;
    for (int x = 20; x < image.width() - 20; ++x) {
        const bool now = qAlpha(image.pixel(x, 0)) > 60;
        if (x > 20 && now != drawn) ++changes;
        drawn = now;
    }
    return changes;
}

TEST_F(DrawerView, ChipsGoWithTheirCrossAndDragOutTheirUrlWhileStaying) {
    openOnB();
    const int dashedChanges = borderChanges(shelf());
    EXPECT_GT(dashedChanges, 20) << "the empty shelf's border is dashed";
    drawer->shelf().drop({a.toStdString(), b.toStdString()});
    EXPECT_FALSE(shelf().showsHint());
    EXPECT_LE(borderChanges(shelf()), 2) << "solid once it holds files";

    // A chip dragged out carries its URL, and stays.
    const std::unique_ptr<QMimeData> out = shelf().chips().mimeDataFor(0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->urls(), QList<QUrl>{QUrl(a)});
    EXPECT_TRUE(out->hasFormat("text/uri-list"));
    EXPECT_EQ(parked().size(), 2u);

    // Its cross removes it; a click beside the cross removes nothing.
    ShelfChipList& chips = shelf().chips();
    QTest::mouseClick(chips.viewport(), Qt::LeftButton, {}, chips.chipRect(1).topLeft() + QPoint(12, 12));
    EXPECT_EQ(parked().size(), 2u);
    QTest::mouseClick(chips.viewport(), Qt::LeftButton, {}, chips.crossRect(1).center());
    EXPECT_EQ(parked(), std::vector<std::string>{a.toStdString()});
    QTest::mouseClick(chips.viewport(), Qt::LeftButton, {}, chips.crossRect(0).center());
    EXPECT_TRUE(parked().empty());
    EXPECT_TRUE(shelf().showsHint()) << "the hint is back";
    EXPECT_FALSE(chips.isVisible());
    EXPECT_GT(borderChanges(shelf()), 20) << "and the dashed border";
}

TEST_F(DrawerView, AThousandFilesMakeRowsNotWidgets) {
    openOnB();
    const auto before = view->findChildren<QWidget*>().size();
    std::vector<std::string> many;
    for (int i = 0; i < 1000; ++i) many.push_back("file:///srv/photos/IMG_" + std::to_string(i) + ".jpg");
    drawer->shelf().drop(many);
    EXPECT_EQ(shelf().chips().model()->rowCount(), 1000);
    EXPECT_EQ(view->findChildren<QWidget*>().size(), before);
    // Closing and opening again keeps them and their order.
    drawer->hide();
    openOnB();
    EXPECT_EQ(parked().front(), many.front());
    EXPECT_EQ(parked().back(), many.back());
}

// Pictures: empty, a file drag over it, three chips; English and Turkish, light and dark; with a compositor and
// without.
TEST_F(DrawerView, Pictures) {
    for (bool compositing : {true, false}) {
        windowSystem.setCompositing(compositing);
        const std::string mode = compositing ? "translucent" : "shaped";
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            for (AppLanguage lang : {AppLanguage::en, AppLanguage::tr}) {
                language.setLanguage(lang);
                test::applyPanelScheme(*view, scheme);
                const std::string suffix =
                    std::string(lang == AppLanguage::en ? "en" : "tr") + "-" + test::schemeName(scheme) + "-" + mode;
                auto shoot = [&](const std::string& state) {
                    const QImage picture = view->grab().toImage();
                    test::saveImage(picture, "drawer-" + state + "-" + suffix);
                    test::saveImage(test::over(picture, test::backdrop(picture.size(), scheme)),
                                    "drawer-" + state + "-" + suffix + "-over");
                    // The card's corner is clear; its middle is the dark card.
                    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << state << " " << suffix;
                    EXPECT_GE(picture.pixelColor(240, 30).alpha(), compositing ? 230 : 255);
                    if (!compositing) {
                        EXPECT_TRUE(test::onlyOpaqueOrClear(view->render(view->look())));
                    }
                };
                for (const std::string& url : std::vector<std::string>(parked()))
                    drawer->shelf().remove(url);
                drawer->hide();
                openOnB();
                shoot("empty");
                const auto data = urls({QUrl(a)});
                enter(*data);
                shoot("drag");
                const QColor lit = shelf().grab().toImage().pixelColor(shelf().width() / 2, 6);
                leave();
                const QColor unlit = shelf().grab().toImage().pixelColor(shelf().width() / 2, 6);
                EXPECT_GT(test::colourDistance(lit, unlit), 20) << "the drag lights the shelf";
                drawer->shelf().drop({a.toStdString(), b.toStdString(), c.toStdString()});
                drawer->shelf().setStats({23, 6.4, 16});
                shoot("three-chips");
            }
        }
    }
}

}  // namespace
}  // namespace cvn

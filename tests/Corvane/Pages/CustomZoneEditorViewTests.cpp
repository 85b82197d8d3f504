#include "Corvane/Pages/CustomZoneEditorView.hpp"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>

#include "Corvane/App/Pages/ZoneEditorModel.hpp"
#include "Corvane/Kit/GlassCard.hpp"
#include "Corvane/Kit/KitLabel.hpp"
#include "Corvane/Kit/SteppedSlider.hpp"
#include "Corvane/Pages/ValueSlider.hpp"
#include "Corvane/Pages/ZoneCanvasView.hpp"
#include "PagesTestSupport.hpp"

namespace cvn {
namespace {

using Axis = ZoneEditorModel::Axis;
using Tab = WindowSnapPageModel::Tab;

struct ZoneEditorView : test::SnapPageTest {
    CustomZoneEditorView& open() {
        makePage({840, 900});
        chooseTab(Tab::customZones);
        return *page->zoneEditor();
    }
    const std::vector<CustomSnapZone>& zones() const { return store->configuration().customSnapZones; }
    void clickCanvas(CustomZoneEditorView& editor, QPointF at) {
        QTest::mouseClick(editor.canvas(), Qt::LeftButton, {}, at.toPoint());
        settle();
    }
};

TEST_F(ZoneEditorView, AddShowsTheNewZoneSelectedWithItsCard) {
    CustomZoneEditorView& editor = open();
    EXPECT_FALSE(editor.editorCard()->isVisible());
    editor.addButton()->click();
    settle();
    ASSERT_EQ(zones().size(), 1u);
    EXPECT_TRUE(editor.editorCard()->isVisible());
    EXPECT_EQ(editor.nameField()->text(), "Zone 1");
    EXPECT_EQ(editor.nameField()->width(), 220);
    EXPECT_EQ(editor.slider(Axis::width)->valueLabel()->text(), "40%");
    EXPECT_EQ(editor.slider(Axis::height)->valueLabel()->text(), "80%");
    EXPECT_EQ(editor.slider(Axis::x)->label()->text(), "X");
    const double w = editor.canvas()->width();
    EXPECT_EQ(editor.canvas()->height(), 240);
    EXPECT_EQ(editor.canvas()->zoneRect(0), QRectF(0.2 * w, 24, 0.4 * w, 192));

    QTest::keyClicks(editor.nameField(), " A");
    settle();
    EXPECT_EQ(zones()[0].name, "Zone 1 A");
}

TEST_F(ZoneEditorView, AClickOnAnOverlapTakesTheLaterZoneAndDeleteClearsTheCard) {
    CustomZoneEditorView& editor = open();
    editor.addButton()->click();
    editor.addButton()->click();
    settle();
    page->zoneEditorModel()->deleteSelected();
    settle();
    EXPECT_FALSE(editor.editorCard()->isVisible());
    editor.addButton()->click();
    settle();
    const Uuid later = zones()[1].id;
    clickCanvas(editor, {1, 1});
    EXPECT_EQ(page->zoneEditorModel()->selectedID(), later) << "outside every zone: nothing changes";
    clickCanvas(editor, editor.canvas()->zoneRect(0).center());
    EXPECT_EQ(page->zoneEditorModel()->selectedID(), later) << "the later zone lies over the earlier";
    editor.deleteButton()->click();
    settle();
    EXPECT_EQ(zones().size(), 1u);
    EXPECT_FALSE(editor.editorCard()->isVisible());
    clickCanvas(editor, editor.canvas()->zoneRect(0).center());
    EXPECT_TRUE(editor.editorCard()->isVisible());
}

TEST_F(ZoneEditorView, ATemplateFromTheMenuReplacesTheListAndHidesTheCard) {
    edit([](CVNConfiguration& c) {
        for (int i = 0; i < 5; ++i)
            c.customSnapZones.push_back(CustomSnapZone{Uuid::random(), "z", std::nullopt, 0, 0, 0.2, 0.2});
    });
    CustomZoneEditorView& editor = open();
    clickCanvas(editor, {5, 5});
    EXPECT_TRUE(editor.editorCard()->isVisible());
    ASSERT_EQ(editor.templateMenu()->actions().size(), 3);
    EXPECT_EQ(editor.templateMenu()->actions()[0]->text(), "3 Equal Columns (Ultrawide)");
    editor.templateMenu()->actions()[0]->trigger();
    settle();
    ASSERT_EQ(zones().size(), 3u);
    EXPECT_FALSE(editor.editorCard()->isVisible());
    clickCanvas(editor, editor.canvas()->zoneRect(2).center());
    EXPECT_EQ(editor.slider(Axis::x)->valueLabel()->text(), "66%");
    EXPECT_FALSE(editor.overflowNote()->isVisible());
}

TEST_F(ZoneEditorView, SliderKeysKeepTheZoneInsideAndAStoredOverflowIsFlagged) {
    edit([](CVNConfiguration& c) {
        c.customSnapZones = {CustomSnapZone{Uuid::random(), "Past", std::nullopt, 0.9, 0, 1.0, 1.0}};
    });
    CustomZoneEditorView& editor = open();
    clickCanvas(editor, editor.canvas()->zoneRect(0).center());
    EXPECT_TRUE(editor.overflowNote()->isVisible());
    EXPECT_EQ(editor.overflowNote()->text(), "Reaches past the screen edge");
    EXPECT_EQ(zones()[0].normalizedX, 0.9) << "kept as stored";

    SteppedSlider* width = editor.slider(Axis::width)->slider();
    width->setFocus();
    QTest::keyClick(width, Qt::Key_Home);
    settle();
    EXPECT_DOUBLE_EQ(zones()[0].normalizedWidth, 0.1);
    EXPECT_DOUBLE_EQ(zones()[0].normalizedX, 0.9);
    EXPECT_FALSE(editor.overflowNote()->isVisible());
    QTest::keyClick(width, Qt::Key_End);
    settle();
    EXPECT_DOUBLE_EQ(zones()[0].normalizedWidth, 1.0);
    EXPECT_EQ(zones()[0].normalizedX, 0.0) << "the wider zone moved left";
    EXPECT_EQ(editor.slider(Axis::x)->valueLabel()->text(), "0%");
}

}  // namespace
}  // namespace cvn

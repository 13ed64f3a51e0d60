/*
 * Tests TUniformListView, whose rows all share the height given at construction. It runs against a
 * string model of 50 items in a view exactly five rows tall with no frame. Because of that layout
 * every row lies at a whole multiple of the item height, so the tests compute rectangles, scroll
 * ranges and click points directly. They cover placement and scrolling, mouse and key selection,
 * painting, repainting only when the rows shown change, and sideways scrolling set by the widest
 * text.
 */
#include "desktop/uniform_list_view.h"

#include <functional>

#include <QEvent>
#include <QImage>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <gtest/gtest.h>

#include "support/application_environment.h"

namespace norvaldi {
namespace {

constexpr int kItemHeight = 16;  // more than a line of the test's font
constexpr int kItems = 50;
constexpr int kRowsShown = 5;

class UniformListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        QStringList items;
        for (int i = 0; i < kItems; ++i) items << QStringLiteral("item %1").arg(i);
        model.setStringList(items);
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // With no frame and no horizontal bar the viewport is 5 * 16 = 80 pixels tall, so exactly
        // five rows fill it and none is cut off.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(200, kRowsShown * kItemHeight);
        view.show();
        // The view must be on screen before geometry, clicks and grabs mean anything, and the
        // assert ends the test otherwise.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    QModelIndex Row(int row) const { return model.index(row, 0); }
    QPoint PointOf(int row) const { return view.visualRect(Row(row)).center(); }
    // Scans every row of the full 50, and rows a test has removed read as unselected.
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < kItems; ++row) {
            if (view.selectionModel()->isSelected(Row(row))) rows.push_back(row);
        }
        return rows;
    }

    QStringListModel model;
    TUniformListView view{kItemHeight};
};

TEST_F(UniformListViewTest, PlacesEveryItemByItsRowAndScrollsToTheLast) {
    ASSERT_EQ(view.ItemHeight(), kItemHeight);
    int width = view.viewport()->width();  // items are as wide as the view
    for (int row : {0, 1, kRowsShown - 1}) {
        // Row r lies at y = r * 16, so row 4 is the rectangle (0, 64, width, 16).
        EXPECT_EQ(view.visualRect(Row(row)), QRect(0, row * kItemHeight, width, kItemHeight)) << row;
        EXPECT_EQ(view.indexAt(PointOf(row)), Row(row)) << row;
    }
    // The range counts pixels: (50 - 5) * 16 = 720, which lets the last five rows fill the view.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), (kItems - kRowsShown) * kItemHeight);

    view.scrollTo(Row(kItems - 1));
    // Scrolled to the end, row 49 ends on the viewport's last pixel, 80 - 1 = 79, and row 45 is
    // the top row.
    EXPECT_EQ(view.visualRect(Row(kItems - 1)).bottom(), kRowsShown * kItemHeight - 1);
    EXPECT_EQ(view.indexAt(QPoint(10, 0)), Row(kItems - kRowsShown));
    // A point above the viewport hits no row.
    EXPECT_FALSE(view.indexAt(QPoint(10, -1)).isValid());
}

TEST_F(UniformListViewTest, ClicksSelectAsInAListBox) {
    // Removes 46 rows from row 4 on and keeps rows 0 to 3, so the fifth slot of the viewport is
    // empty and can be clicked.
    model.removeRows(kRowsShown - 1, kItems - kRowsShown + 1);  // room below the last item
    struct Click {
        int row;  // -1: below the last item
        Qt::KeyboardModifiers modifiers;
    };
    struct Case {
        const char* name;
        std::vector<Click> clicks;
        std::vector<int> selected;
    };
    const Case cases[] = {
        {"one", {{2, Qt::NoModifier}}, {2}},
        {"another", {{0, Qt::NoModifier}, {2, Qt::NoModifier}}, {2}},
        {"added", {{0, Qt::NoModifier}, {2, Qt::ControlModifier}}, {0, 2}},
        {"range", {{0, Qt::NoModifier}, {2, Qt::ShiftModifier}}, {0, 1, 2}},
        {"none", {{1, Qt::NoModifier}, {-1, Qt::NoModifier}}, {}},
    };
    // The "none" case shows that a click on empty space clears the selection, as in a list box.
    for (const Case& c : cases) {
        view.clearSelection();
        for (const Click& click : c.clicks) {
            // The empty point lies 2 pixels into the slot below item 3, at y = 4 * 16 + 2 = 66.
            QPoint point = click.row >= 0 ? PointOf(click.row) : QPoint(10, (kRowsShown - 1) * kItemHeight + 2);
            QTest::mouseClick(view.viewport(), Qt::LeftButton, click.modifiers, point);
        }
        EXPECT_EQ(SelectedRows(), c.selected) << c.name;
    }
}

TEST_F(UniformListViewTest, KeysMoveTheCurrentItemAndKeepItInView) {
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Case {
        const char* name;
        std::vector<Key> keys;
        int current;
        std::vector<int> selected;
    };
    // Page down moves by the five rows shown, from 0 to 5. Shift with Down extends the selection
    // from the anchor at row 1 to row 2.
    const Case cases[] = {
        {"down", {{Qt::Key_Down}, {Qt::Key_Down}}, 2, {2}},
        {"up at the top", {{Qt::Key_Up}}, 0, {0}},
        {"end", {{Qt::Key_End}}, kItems - 1, {kItems - 1}},
        {"home", {{Qt::Key_End}, {Qt::Key_Home}}, 0, {0}},
        {"page down", {{Qt::Key_PageDown}}, kRowsShown, {kRowsShown}},
        {"extended", {{Qt::Key_Down}, {Qt::Key_Down, Qt::ShiftModifier}}, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        // Every case starts with row 0 current and the view at the top, so no case inherits the
        // last one's position.
        view.setCurrentIndex(Row(0));
        view.verticalScrollBar()->setValue(0);
        for (const Key& key : c.keys) QTest::keyClick(&view, key.key, key.modifiers);
        EXPECT_EQ(view.currentIndex().row(), c.current) << c.name;
        EXPECT_EQ(SelectedRows(), c.selected) << c.name;
        // The current row's whole rectangle must lie inside the viewport, so End must have
        // scrolled the view.
        EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.currentIndex()))) << c.name;
    }
}

TEST_F(UniformListViewTest, PaintsSelectedItemsHighlightedAndTheOthersPlain) {
    view.selectionModel()->select(Row(1), QItemSelectionModel::Select);
    // Row 4 becomes current without being selected, which keeps its focus frame away from rows 0
    // to 2 whose backgrounds are sampled.
    view.selectionModel()->setCurrentIndex(Row(kRowsShown - 1),
                                           QItemSelectionModel::NoUpdate);  // its focus frame aside
    QImage shown = view.viewport()->grab().toImage();
    auto backgroundOf = [&](int row) {
        // Samples 3 pixels in from the right edge at the middle of a row, past any text, scaled by
        // the grab's device pixel ratio.
        QPoint rightEnd(view.viewport()->width() - 3, row * kItemHeight + kItemHeight / 2);
        return shown.pixelColor(rightEnd * shown.devicePixelRatio());
    };
    EXPECT_EQ(backgroundOf(0), view.palette().color(QPalette::Base));
    EXPECT_NE(backgroundOf(1), view.palette().color(QPalette::Base));
    EXPECT_EQ(backgroundOf(2), view.palette().color(QPalette::Base));
    // The text of the first item darkens some of its pixels.
    bool textShown = false;
    // Looks for a dark pixel in the left 60 by 16 pixels of row 0.
    for (int x = 0; x < 60 && !textShown; ++x) {
        for (int y = 0; y < kItemHeight && !textShown; ++y) {
            textShown = shown.pixelColor(x, y).lightness() < 128;
        }
    }
    EXPECT_TRUE(textShown);
}

// Counts the paint events a widget gets.
class PaintCount : public QObject {
public:
    // Installs itself as an event filter, and returning false lets every event still reach the
    // widget.
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

TEST_F(UniformListViewTest, RepaintsWhenTheRowsShownChangeOnly) {
    // With row 20 at the top, rows 20 to 24 are shown. Changes at row 40 lie wholly below them,
    // while a change at row 21 or above shifts or alters what is shown.
    const int firstShown = 20;
    struct Case {
        const char* name;
        std::function<void()> change;
        bool repainted;
    };
    const Case cases[] = {
        {"removed below", [&] { model.removeRows(40, 2); }, false},
        {"inserted below", [&] { model.insertRows(40, 2); }, false},
        {"removed among", [&] { model.removeRows(firstShown + 1, 1); }, true},
        {"removed above", [&] { model.removeRows(5, 1); }, true},
        {"inserted above", [&] { model.insertRows(5, 1); }, true},
    };
    for (const Case& c : cases) {
        view.verticalScrollBar()->setValue(firstShown * kItemHeight);
        // Paints left over from the scroll are delivered before counting starts, and after the
        // change the queued paints are delivered so that they are counted.
        QCoreApplication::processEvents();
        PaintCount paints(*view.viewport());
        c.change();
        QCoreApplication::processEvents();
        EXPECT_EQ(paints.count > 0, c.repainted) << c.name;
    }
}

TEST_F(UniformListViewTest, ScrollsSidewaysAsFarAsTheWidestText) {
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.SetWidestText(1000);
    // The reach is the scroll maximum plus one page. For 1000 pixels of text it must be at least
    // 1000 and at most 19 pixels more.
    int reach = view.horizontalScrollBar()->maximum() + view.viewport()->width();
    EXPECT_GE(reach, 1000);
    EXPECT_LT(reach, 1020);  // the text and the style's margins around it
    EXPECT_EQ(view.visualRect(Row(0)).width(), reach);
    // Text narrower than the viewport removes sideways scrolling and shrinks rows back to the
    // viewport's width.
    view.SetWidestText(10);
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.visualRect(Row(0)).width(), view.viewport()->width());
}

}  // namespace
}  // namespace norvaldi

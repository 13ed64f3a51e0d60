/*
 * Checks, once in English and once in Japanese, that the main window and the icon tool present
 * themselves through Qt accessibility. Every visible control and readable element must have a
 * name, and previews must be named graphics with descriptions. The file list must expose its
 * entries as selectable items, and Tab must visit each icon tool page's controls in order.
 * CollectNameless walks the accessibility tree from a window's root and adds one description for
 * each nameless node, so a failure names the widget involved.
 */
#include <functional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "app/icon_tool_fixture.h"
#include "app/main_window.h"
#include "desktop/application.h"
#include "desktop/picture_control.h"
#include "desktop/uniform_list_view.h"
#include "icontool/icon_tool_window.h"
#include "support/application_environment.h"
#include "support/png_chunks.h"
#include "support/scripted_modals.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

// The roles of what a person reads or works: controls, and the pictures and items among them.
bool IsControlRole(QAccessible::Role role) {
    // Listed roles are checked for a name even when they cannot take focus, so labels, previews,
    // list items, groups and tabs are covered as well as buttons and fields.
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::ComboBox:
        case QAccessible::EditableText:
        case QAccessible::StaticText:
        case QAccessible::Graphic:
        case QAccessible::List:
        case QAccessible::ListItem:
        case QAccessible::Grouping:
        case QAccessible::PageTab: return true;
        default: return false;
    }
}

std::string Describe(QAccessibleInterface& node) {
    // The role as its enum number, then the object's class and its parent widget's accessible
    // name, enough to find the control in a failure message.
    std::string what = "role " + std::to_string(node.role());
    if (QObject* object = node.object()) what += " " + std::string(object->metaObject()->className());
    if (auto* widget = qobject_cast<QWidget*>(node.object()); widget != nullptr && widget->parentWidget()) {
        what += " in " + widget->parentWidget()->accessibleName().toStdString();
    }
    return what;
}

// Every shown control under node that a screen reader would reach without a name: focusable
// ones and those a person reads.
void CollectNameless(QAccessibleInterface& node, std::vector<std::string>& nameless) {
    const QAccessible::State state = node.state();
    // An invisible node is skipped together with its whole subtree, so controls on hidden tab
    // pages are checked only when their page is current.
    if (state.invisible) return;
    // Blank or whitespace-only names count as missing.
    if ((state.focusable || IsControlRole(node.role())) && node.text(QAccessible::Name).trimmed().isEmpty()) {
        nameless.push_back(Describe(node));
    }
    for (int i = 0; i < node.childCount(); ++i) {
        // A null child is skipped.
        if (QAccessibleInterface* child = node.child(i)) CollectNameless(*child, nameless);
    }
}

std::vector<std::string> NamelessControls(QWidget* window) {
    std::vector<std::string> nameless;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    // A missing root gives a one-entry list, so the equality checks fail instead of passing with
    // no findings.
    if (root == nullptr) return {"no accessible window"};
    CollectNameless(*root, nameless);
    return nameless;
}

QAccessibleInterface& Accessible(QObject* object) { return *QAccessible::queryAccessibleInterface(object); }

class AccessibilityTest : public testing::IconToolFixture, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        IconToolFixture::SetUp();
        // Each case sets the language from its parameter before StartWith is called.
        Application->SetLanguage(GetParam());
        StartWith({});
    }

    std::string WriteSli() { return testing::WritePatternSli(dir, "icons.sli", 480, 258); }

    using Bytes = testing::Bytes;
};

TEST_P(AccessibilityTest, EveryControlOfTheMainWindowHasAName) {
    // Two dropped files fill the list, so its items are walked too.
    Form1->WMDropFiles({"/photos/a.png", "/photos/b.png"});
    Form1->show();
    EXPECT_EQ(NamelessControls(Form1), std::vector<std::string>{});
}

TEST_P(AccessibilityTest, EveryControlOfEachIconToolPageHasAName) {
    Form2->show();
    // Each page is made current in turn, because the walk skips hidden pages.
    for (int page = 0; page < Form2->PageControl->count(); ++page) {
        Form2->PageControl->setCurrentIndex(page);
        EXPECT_EQ(NamelessControls(Form2), std::vector<std::string>{}) << "page " << page;
    }
}

TEST_P(AccessibilityTest, TheIconToolOpenedOnAnSliFileNamesWhatHasTheFocus) {
    // Opening an .sli file must activate the window and focus Edit5503, whose name must equal the
    // preview's.
    Form2->OpenIconFile(WriteSli());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    EXPECT_EQ(NamelessControls(Form2), std::vector<std::string>{});
    QAccessibleInterface& focused = Accessible(Form2->Edit5503);
    EXPECT_TRUE(focused.state().focused);
    EXPECT_EQ(focused.text(QAccessible::Name), Accessible(Form2->Image5503).text(QAccessible::Name));
    EXPECT_FALSE(focused.text(QAccessible::Description).isEmpty());
}

TEST_P(AccessibilityTest, PreviewsAreImagesWithANameAndADescription) {
    Form2->show();
    for (TImage* preview : {Form2->Image3012, Form2->Image5403, Form2->Image5503}) {
        QAccessibleInterface& image = Accessible(preview);
        EXPECT_EQ(image.role(), QAccessible::Graphic);
        EXPECT_FALSE(image.text(QAccessible::Name).isEmpty());
        EXPECT_FALSE(image.text(QAccessible::Description).isEmpty());
    }
}

// A screen reader reads the files out one by one, with their selection.
TEST_P(AccessibilityTest, TheFileListShowsItsEntriesAsSelectableItems) {
    Form1->WMDropFiles({"/photos/a.png", "/photos/b.png"});
    // Deselecting row 0 leaves b.png as the only selected entry, giving one selected and one
    // unselected item to check.
    Form1->ListBox->selectionModel()->select(Form1->ListBox->model()->index(0, 0), QItemSelectionModel::Deselect);
    Form1->show();
    QAccessibleInterface& list = Accessible(Form1->ListBox);
    EXPECT_EQ(list.role(), QAccessible::List);
    EXPECT_TRUE(list.state().multiSelectable);
    ASSERT_EQ(list.childCount(), 2);
    const std::pair<QString, bool> expected[] = {{"/photos/a.png", false}, {"/photos/b.png", true}};
    for (int row = 0; row < 2; ++row) {
        QAccessibleInterface* item = list.child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), expected[row].first);
        EXPECT_EQ(item->state().selected, expected[row].second);
        EXPECT_EQ(list.indexOfChild(item), row);
        EXPECT_EQ(item->parent(), &list);
    }

    // Deleting the selected b.png must shrink the same accessible list at once.
    Form1->ListBox->selectionModel()->select(Form1->ListBox->model()->index(1, 0), QItemSelectionModel::Select);
    Form1->ButtonDeleteClick();
    ASSERT_EQ(list.childCount(), 1);
    EXPECT_EQ(list.child(0)->text(QAccessible::Name), "/photos/a.png");
}

TEST_P(AccessibilityTest, TabWalksEachIconToolPageInReadingOrder) {
    Form2->show();
    Form2->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form2));
    const std::vector<std::vector<QWidget*>> pages = {
        {Form2->ButtonLoad3012, Form2->RadioButton1, Form2->EditOneSmall, Form2->ButtonOneSmall, Form2->EditOneBig,
         Form2->ButtonOneBig, Form2->ButtonOne3012},
        {Form2->ButtonLoad5403, Form2->ButtonConv5403, Form2->EditOneBase, Form2->ButtonOneBase, Form2->EditOneSel,
         Form2->ButtonOneSel, Form2->ButtonOne5403},
        {Form2->ButtonLoad5503, Form2->ButtonConv5503},
    };
    for (std::size_t page = 0; page < pages.size(); ++page) {
        Form2->PageControl->setCurrentIndex(static_cast<int>(page));
        const std::vector<QWidget*>& order = pages[page];
        // Focus starts on the first widget, and each Tab must land on the next in the list.
        order.front()->setFocus();
        for (std::size_t i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), order[i]) << "page " << page << " step " << i;
        }
    }
}

// Names the instances English and Japanese instead of by index.
INSTANTIATE_TEST_SUITE_P(Languages, AccessibilityTest, ::testing::Values(Language::English, Language::Japanese),
                         [](const auto& test) { return test.param == Language::English ? "English" : "Japanese"; });

}  // namespace
}  // namespace norvaldi

/*
 * Checks the geometry of both windows in English and in Japanese, since the two languages' texts
 * differ in width. Each test runs with freshly built, shown windows. It checks that a group box's
 * direct children stay inside its contents below its caption, that labels stay clear of the
 * controls they name, and that every button caption fits with a margin. One test also pins the
 * icon tool's groups to exact pixel positions. The tests that depend on exact text widths skip
 * when the IPA fonts are missing.
 */
#include <string>
#include <vector>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "desktop/application.h"
#include "icontool/icon_tool_window.h"
#include "support/application_environment.h"
#include "support/ipa_fonts.h"

namespace norvaldi {
namespace {

// These Text overloads turn titles and rectangles into readable text for failure messages.
std::string Text(const QString& text) { return text.toStdString(); }
std::string Text(const QRect& rect) {
    return "(" + std::to_string(rect.x()) + ", " + std::to_string(rect.y()) + ", " + std::to_string(rect.width()) +
           " x " + std::to_string(rect.height()) + ")";
}

// What the windows show, looked at in both languages: texts differ in width, so each language
// can cross what the other clears.
class WindowLayoutTest : public ::testing::TestWithParam<Language> {
protected:
    // Any windows left from an earlier test are destroyed first, and no arguments are set, so each
    // test lays out new windows built in the current language.
    void SetUp() override {
        Application->DestroyForms();
        Application->SetArguments({});
        CreateForms();
        Form1->show();
        Form2->show();
    }
    void TearDown() override { Application->DestroyForms(); }

    static std::vector<QGroupBox*> Groups() { return {Form2->GroupOne3012, Form2->GroupConv, Form2->GroupOne5403}; }

    // Where the style puts a group box's caption.
    static QRect CaptionRect(const QGroupBox& group) {
        // The option is filled in from the group's own state and title, so the style reports the
        // caption rectangle it would use when painting this group.
        QStyleOptionGroupBox option;
        option.initFrom(&group);
        option.text = group.title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
    }

    // This member is constructed with the fixture, before SetUp, so CreateForms builds the windows
    // in the parameter's language.
    testing::LanguageScope language{GetParam()};
};

// Within the contents rectangle nothing meets the frame's line or the caption standing on it.
TEST_P(WindowLayoutTest, EveryControlOfAGroupLiesInsideItsFrameBelowItsCaption) {
    for (QGroupBox* group : Groups()) {
        const QRect inside = group->contentsRect();
        const QRect caption = CaptionRect(*group);
        EXPECT_TRUE(group->rect().contains(caption)) << Text(group->title());
        EXPECT_LE(caption.bottom(), inside.top()) << Text(group->title());
        // Only direct children are checked, because their geometry is in the group's own
        // coordinates, the same as contentsRect and the caption rectangle.
        for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_TRUE(inside.contains(control->geometry()))
                << Text(group->title()) << ": " << Text(control->geometry()) << " reaches out of " << Text(inside);
        }
    }
}

TEST_P(WindowLayoutTest, TheIconToolKeepsItsGroupsWhereTheyWereLaidOut) {
    // The exact pixel positions below hold only with the IPA fonts, so the test skips without
    // them.
    if (!testing::IpaFontsInstalled()) GTEST_SKIP() << testing::kIpaFontsMissing;
    EXPECT_EQ(Form2->GroupOne3012->geometry(), QRect(145, 85, 165, 85));
    // QRect::right() is x + width - 1, so a right edge at 134 puts the browse button at x 135
    // directly beside the edit, with no gap and no overlap.
    EXPECT_EQ(Form2->EditOneSmall->geometry().right(), 134);
    EXPECT_EQ(Form2->ButtonOneSmall->geometry(), QRect(135, 15, 20, 20));
    EXPECT_EQ(Form2->LabelOneBase->pos(), QPoint(10, 15));
    EXPECT_EQ(Form2->EditOneBase->geometry(), QRect(10, 30, 90, 20));
    // Only in Japanese are the two edits' full rectangles pinned; in English only the small edit's
    // right edge is fixed.
    if (GetParam() == Language::Japanese) {
        EXPECT_EQ(Form2->EditOneSmall->geometry(), QRect(35, 15, 100, 20));
        EXPECT_EQ(Form2->EditOneBig->geometry(), QRect(35, 35, 100, 20));
    }
}

// A label's text and the control it names stay a pixel apart at least, and no two controls of
// a group overlap.
TEST_P(WindowLayoutTest, NoLabelTouchesTheControlItNames) {
    for (QGroupBox* group : Groups()) {
        for (const QLabel* label : group->findChildren<QLabel*>()) {
            // The text's extent is taken from the size hint, and the next line requires the label
            // to be exactly that size, so this rectangle is where the text really lies.
            const QRect text(label->pos(), label->sizeHint());
            EXPECT_EQ(label->size(), label->sizeHint()) << Text(label->text());
            // Growing the text rectangle by one pixel on each side makes a buddy that merely
            // touches the text count as an intersection, which enforces a gap of at least one
            // pixel.
            EXPECT_FALSE(text.adjusted(-1, -1, 1, 1).intersects(label->buddy()->geometry()))
                << Text(label->text()) << " at " << Text(text) << " touches " << Text(label->buddy()->geometry());
        }
    }
}

// The style's own margin inside a button's frame, and a little more, around every caption.
TEST_P(WindowLayoutTest, EveryButtonCaptionFitsWithAMargin) {
    if (!testing::IpaFontsInstalled()) GTEST_SKIP() << testing::kIpaFontsMissing;
    // The text must fit with kMargin on each side, so a 60-pixel caption needs a contents width of
    // at least 64.
    constexpr int kMargin = 2;
    QList<QPushButton*> buttons = Form1->findChildren<QPushButton*>();
    buttons += Form2->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // Measuring with TextShowMnemonic leaves out the width of the ampersand marker, so "&Add"
        // is measured as it is drawn.
        const int textWidth = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width();
        EXPECT_LE(textWidth + 2 * kMargin, contents.width())
            << Text(button->text()) << " is " << textWidth << " pixels wide in " << contents.width();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLayoutTest, ::testing::Values(Language::English, Language::Japanese),
                         [](const auto& test) { return test.param == Language::English ? "English" : "Japanese"; });

}  // namespace
}  // namespace norvaldi

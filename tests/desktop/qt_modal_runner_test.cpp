/*
 * Drives the real Qt dialogs that the application's modal runner shows: message boxes built from
 * MB_ flags, the exception report box, and the open and save file dialogs with their filter,
 * folder, multi-select, overwrite and read-only options. Each dialog blocks in its own event loop,
 * so AnswerNextModal queues a zero-delay timer before the call that shows the dialog. The timer
 * fires inside that loop, inspects the active modal widget and answers it. An answer can queue the
 * next answer from within itself, which lets a test follow a dialog that opens a second and a
 * third modal in turn.
 */
#include "desktop/qt_modal_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "desktop/application.h"
#include "desktop/file_dialog.h"
#include "desktop/file_names.h"
#include "platform/exceptions.h"
#include "support/application_environment.h"
#include "support/immutable_file.h"
#include "support/qt_printers.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

// Answers the modal dialog that the next call shows, as soon as it is up. Should no dialog
// of that class come up, the test fails and whatever modal window is open is rejected, so
// that nothing waits for a person.
template <class Dialog>
void AnswerNextModal(std::function<void(Dialog&)> answer) {
    // A zero timeout fires the next time an event loop runs, and that loop is the modal one the
    // next call opens, so the callback finds the dialog as the active modal widget.
    QTimer::singleShot(0, [answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<Dialog*>(modal)) {
            answer(*dialog);
            return;
        }
        ADD_FAILURE() << "expected a modal " << Dialog::staticMetaObject.className();
        // Rejecting a dialog of the wrong class ends its loop, so the call under test returns
        // instead of waiting.
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
    });
}

TEST(QtModalRunner, MessageBoxShowsWhatWasAskedAndReturnsTheButtonClicked) {
    struct Case {
        unsigned flags;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton click;
        int answer;
    };
    // Each row maps a flag combination to the icon and buttons Qt should show. It also names the
    // button the test clicks and the ID result MessageBox must return for it. MB_YESNO with no
    // icon flag gives NoIcon.
    const Case cases[] = {
        {MB_OK | MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Cancel, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_ICONWARNING, QMessageBox::Warning,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Ignore, IDIGNORE},
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, IDYES},
        {MB_YESNO, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, IDNO},
        {MB_RETRYCANCEL | MB_ICONSTOP, QMessageBox::Critical, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Retry, IDRETRY},
    };
    for (const Case& c : cases) {
        QString text, caption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        // The box's text, title, icon and buttons are copied out inside the callback, because the
        // box is closed once MessageBox returns.
        AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
            text = box.text();
            caption = box.windowTitle();
            icon = box.icon();
            buttons = box.standardButtons();
            // Clicking a standard button closes the box, and MessageBox turns the button clicked
            // into its ID value.
            box.button(c.click)->click();
        });
        int answer = Application->MessageBox("画像がありません", "エラー", c.flags);
        EXPECT_EQ(answer, c.answer) << c.flags;
        EXPECT_EQ(text, "画像がありません");
        EXPECT_EQ(caption, "エラー");
        EXPECT_EQ(icon, c.icon) << c.flags;
        EXPECT_EQ(buttons, c.buttons) << c.flags;
    }
}

TEST(QtModalRunner, ExceptionReportIsAStopBoxCaptionedWithTheTitle) {
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        caption = box.windowTitle();
        icon = box.icon();
        buttons = box.standardButtons();
        box.accept();
    });
    // The language is set after the answer is queued but before ShowException, so the report for
    // the file that cannot be created is the Japanese text.
    testing::LanguageScope japanese(Language::Japanese);
    Application->ShowException(EFCreateError("/sheets/icon.png"));
    EXPECT_EQ(text, "ファイル /sheets/icon.png を作成できません");
    EXPECT_EQ(caption, QString::fromStdString(Application->Title()));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

class QtFileDialogTest : public ::testing::Test {
protected:
    // Writes a three-byte file into the fixture's temporary folder and returns its full path, so
    // the dialog has real files to pick.
    std::string WriteFile(const std::string& name) {
        std::string file = dir.File(name);
        testing::WriteBytes(file, {1, 2, 3});
        return file;
    }

    testing::TempDir dir;
};

TEST_F(QtFileDialogTest, OpenDialogShowsTheSettingsAndReturnsTheChosenFilesInOrder) {
    std::string a = WriteFile("a.png");
    std::string b = WriteFile("b.png");
    TOpenDialog dialog;
    dialog.Title = "追加";
    dialog.Filter = "PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*";
    dialog.InitialDir = dir.path().string();
    dialog.FileName = "*.png";
    // The filter's second pair uses *.*, and ofAllowMultiSelect together with ofFileMustExist
    // decides the file mode checked below.
    dialog.Options = ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist | ofNoReadOnlyReturn;

    QString title, nameBox, folder, selectedFilter;
    QStringList nameFilters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    bool desktopsOwnAllowed = false;
    AnswerNextModal<QFileDialog>([&](QFileDialog& shown) {
        desktopsOwnAllowed = !shown.testOption(QFileDialog::DontUseNativeDialog);
        title = shown.windowTitle();
        nameBox = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        folder = shown.directory().absolutePath();
        nameFilters = shown.nameFilters();
        selectedFilter = shown.selectedNameFilter();
        mode = shown.fileMode();
        // Qt takes several names in one string, each quoted and separated by a space. Here b comes
        // before a, and Files must keep that order.
        shown.selectFile(QStringLiteral("\"b.png\" \"a.png\""));
        static_cast<QDialog&>(shown).accept();  // QFileDialog's own accept is protected
    });

    ASSERT_TRUE(dialog.Execute());

    EXPECT_TRUE(desktopsOwnAllowed) << "the desktop's own dialog where the platform theme has one";
    EXPECT_EQ(title, "追加");
    EXPECT_EQ(nameBox, "*.png");
    EXPECT_EQ(folder, QtFileName(dir.path().string()));
    // Each filter becomes "description (patterns)", with *.* turned into *, while the description
    // keeps its own parenthesised text.
    EXPECT_EQ(nameFilters, QStringList({"PNGファイル(*.png) (*.png)", "すべてのファイル(*.*) (*)"}));
    EXPECT_EQ(selectedFilter, "PNGファイル(*.png)");  // shown without the repeated pattern
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog.Files, (std::vector<std::string>{b, a}));
    // FileName takes the first of the chosen files, here b.
    EXPECT_EQ(dialog.FileName, b);
}

TEST_F(QtFileDialogTest, SaveDialogAsksBeforeOverwritingOnlyWhenTold) {
    // Runs once without and once with ofOverwritePrompt. The dialog is rejected both times, so
    // Execute returns false.
    for (unsigned options : {0u, unsigned{ofOverwritePrompt}}) {
        TSaveDialog dialog;
        dialog.Options = options;
        bool asksBeforeOverwrite = false;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        AnswerNextModal<QFileDialog>([&](QFileDialog& shown) {
            // Qt asks before overwriting unless DontConfirmOverwrite is set, so the option's
            // absence means a prompt.
            asksBeforeOverwrite = !shown.testOption(QFileDialog::DontConfirmOverwrite);
            mode = shown.acceptMode();
            shown.reject();
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(mode, QFileDialog::AcceptSave);
        EXPECT_EQ(asksBeforeOverwrite, options == ofOverwritePrompt);
    }
}

TEST_F(QtFileDialogTest, NoReadOnlyReturnRefusesAFileThatMayNotBeWritten) {
    std::string locked = WriteFile("locked.png");
    ::chmod(locked.c_str(), 0444);
    // File modes do not stop root; the immutable attribute does.
    std::optional<testing::ImmutableFile> immutable;
    // As root, mode 0444 does not stop a write, so the file is made immutable instead. If the file
    // system refuses that, no file here is read-only and the test is skipped.
    if (::geteuid() == 0 && !immutable.emplace(locked).Made()) {
        GTEST_SKIP() << "running as root on a file system without the immutable attribute: no file is read-only here";
    }
    TOpenDialog dialog;
    dialog.InitialDir = dir.path().string();
    dialog.Options = ofFileMustExist | ofNoReadOnlyReturn;

    // The refusal comes after the dialog returns, since a desktop's own dialog cannot make it:
    // a warning naming the file, then the dialog again in that file's folder.
    QString warning;
    QString folderAskedAgain;
    // The answers are queued in the order the dialogs appear. The file dialog's answer queues the
    // warning's, and the warning's answer queues the second file dialog's, each one before the
    // action that opens the next modal.
    AnswerNextModal<QFileDialog>([&](QFileDialog& shown) {
        AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
            warning = box.text();
            AnswerNextModal<QFileDialog>([&](QFileDialog& again) {
                folderAskedAgain = again.directory().absolutePath();
                // Rejecting the second dialog ends Execute with no file chosen, which is why it
                // returns false.
                again.reject();
            });
            box.accept();
        });
        shown.selectFile(QtFileName(locked));
        static_cast<QDialog&>(shown).accept();
    });

    EXPECT_FALSE(dialog.Execute());
    // The warning is searched for the locked path in its QtFileName form.
    EXPECT_TRUE(warning.contains(QtFileName(locked))) << warning.toStdString();
    EXPECT_EQ(folderAskedAgain, QtFileName(dir.path().string()));
}

}  // namespace
}  // namespace norvaldi

/*
 * Tests the main window (Form1) and how it drives the icon tool window (Form2), both global forms
 * built by CreateForms from the command-line arguments. Each test gets windows made anew by the
 * fixture, file dialogs and message boxes answered by ScriptedModals, and real PNG and .sli files
 * in a temporary directory. It then checks list entries, selection, log lines, title and file
 * bytes. The batch tests rely on the conversion handling pending messages between chunks of a
 * file. DuringConversion queues a timer action that runs inside that handling, standing in for a
 * click in the middle of a batch. Some tests also run the program binary without a display, or
 * lower the process's file-size limit so that writes fail.
 */
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFontInfo>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/file_list.h"
#include "app/icon_tool_fixture.h"
#include "app/main_window.h"
#include "desktop/application.h"
#include "desktop/file_names.h"
#include "desktop/picture_control.h"
#include "desktop/uniform_list_view.h"
#include "icontool/icon_tool_window.h"
#include "support/application_environment.h"
#include "support/ipa_fonts.h"
#include "support/png_chunks.h"
#include "support/program_run.h"
#include "support/qt_printers.h"
#include "support/scripted_modals.h"
#include "support/temp_dir.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {
namespace {

using testing::Bytes;

// The convert button's caption when idle and while a batch runs; the letter after & is its
// keyboard accelerator.
const QString kConvertCaption = QStringLiteral("変換(&C)");
const QString kStopCaption = QStringLiteral("中止(&S)");
// The log starts with these three lines, an empty one first; new lines go on top, so these always
// stay at the bottom.
const std::vector<std::string> kStartLogLines = {"", "Qemo software - norvaldi ver." NORVALDI_VERSION,
                                                 NORVALDI_HOMEPAGE};

// A minimal PNG of the given size; tests compare a file against these same bytes to show the
// conversion left it untouched.
Bytes PngBytes(std::uint32_t width, std::uint32_t height) {
    return testing::Png({testing::Ihdr(width, height), testing::Idat(32), testing::Iend()});
}

// True when text occurs anywhere in bytes as one contiguous run, enough to spot a chunk keyword or
// tag without parsing the PNG.
bool Contains(const Bytes& bytes, std::string_view text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Limits the size of the files this process writes while it lives, the way a full disk makes
// a write fail part-way: writes past the limit fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // Saves the current limits, then ignores SIGXFSZ so an over-limit write returns an error
    // instead of ending the test process. It lowers only the soft limit and keeps the saved hard
    // limit, so the destructor can raise it back without privileges.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {
            bytes, saved_.rlim_max
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the signal handler, so no write in between can exceed the limit
    // while SIGXFSZ has its default action.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    // Each object restores what it saved once; copies would restore it twice.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit saved_ {};
    void (*previousHandler_)(int) = nullptr;
};

// Every test runs with the Japanese language, scripted modals and its own temporary directory;
// SetUp builds the forms with no arguments and TearDown destroys them.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { StartWith({}); }
    void TearDown() override { Application->DestroyForms(); }

    // Creates both windows as start-up does, given the command-line arguments.
    void StartWith(std::vector<std::string> arguments) {
        // Destroying first lets a test call StartWith again, even in a loop, and get windows built
        // from the new arguments; the arguments must be set before CreateForms, which reads them
        // as the forms are made.
        Application->DestroyForms();
        Application->SetArguments(std::move(arguments));
        CreateForms();
    }

    // Keyboard tests need the window active, or key clicks and focus changes land nowhere; the
    // ASSERT inside only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void ShowActive() {
        Form1->show();
        Form1->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }

    std::string WriteFile(const std::string& name, const Bytes& bytes) {
        std::string file = dir.File(name);
        testing::WriteBytes(file, bytes);
        return file;
    }
    std::string WritePng(const std::string& name, std::uint32_t width, std::uint32_t height) {
        return WriteFile(name, PngBytes(width, height));
    }
    // An .sli icon file around a nine-icon sheet whose every pixel has its own colour.
    std::string WriteSli(const std::string& name) { return testing::WritePatternSli(dir, name, 480, 258); }

    // The icon tool shows the A5503SA page with a nine-icon sheet loaded as its load button
    // loads one: the centre icon selected, the key receiver ready.
    static void ExpectNineIconSheetShownOnTheA5503SAPage() {
        EXPECT_TRUE(Form2->isVisible());
        EXPECT_EQ(Form2->PageControl->currentWidget(), Form2->Tab5503);
        EXPECT_EQ(Form2->WorkBitmap->Width(), 480);
        EXPECT_EQ(Form2->WorkBitmap->Height(), 258);
        EXPECT_EQ(Form2->CursorCol, 1);
        EXPECT_EQ(Form2->CursorRow, 1);
        // The centre menu position shows its icon's selected picture, three cells to the right.
        EXPECT_EQ(testing::PixelOf(Form2->Image5503->Picture(), 80, 86), testing::SheetColor(320, 86));
        EXPECT_EQ(testing::PixelOf(Form2->Image5503->Picture(), 0, 0), testing::SheetColor(0, 0));
    }

    // Runs action nested inside whatever handles pending messages next once ready() holds
    // (asked whenever messages are handled): a batch handles them after every chunk of a file,
    // so this is a person's click while a file is converted.
    void DuringConversion(
        std::function<void()> action, std::function<bool()> ready = [] { return true; }) {
        // A zero-delay single shot fires at the next message handling. If ready() is false it
        // queues itself again, so the action waits for a later handling. nestedActionsRun lets a
        // test confirm the action really ran inside the batch.
        QTimer::singleShot(0, Form1, [this, action, ready] {
            if (!ready()) return DuringConversion(action, ready);
            action();
            ++nestedActionsRun;
        });
    }

    // Drags the links onto the main window and drops them there, as a file manager does;
    // false when the window refuses them.
    static bool DragAndDrop(const QList<QUrl>& links) {
        // The drop is sent only once the enter event is accepted, as in a real drag; the mime data
        // outlives both events on the stack.
        QMimeData data;
        data.setUrls(links);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(Form1, &drop);
        return true;
    }
    // Builds a local-file URL from the path through QtFileName, the form a file manager sends when
    // dragging.
    static QUrl Link(const std::string& file) { return QUrl::fromLocalFile(QtFileName(file)); }

    // The icon tool's A3012CA page ready to build a sheet from one screen picture, which its
    // button then saves, as chosen in the save dialog, to the returned path.
    std::string ReadyToSaveAnA3012CASheet() {
        // Writes a 132 by 163 picture for the A3012CA page and scripts the save dialog to answer
        // "sheet"; the saved file is expected to be sheet.png.
        Form2->EditOneSmall->setText(QString::fromStdString(testing::WritePatternSheet(dir, "screen.png", 132, 163)));
        modals.ChooseFiles({dir.File("sheet")});
        return dir.File("sheet.png");
    }

    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The index of row in the list's model, column 0, as selection calls need it.
    static QModelIndex Entry(int row) { return Form1->ListBox->model()->index(row, 0); }
    static int EntryCount() { return Form1->ListBox->model()->rowCount(); }
    static std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        // Reads file names from the TFileList model behind the list rather than the displayed
        // text; the dynamic_cast to a reference throws if the model is another type.
        const auto& list = dynamic_cast<const TFileList&>(*Form1->ListBox->model());
        for (int row = 0; row < EntryCount(); ++row) entries.push_back(list.Entry(row).fileName);
        return entries;
    }
    // One flag per row, read from the list's selection model.
    static std::vector<bool> Selection() {
        std::vector<bool> selection;
        for (int row = 0; row < EntryCount(); ++row) {
            selection.push_back(Form1->ListBox->selectionModel()->isSelected(Entry(row)));
        }
        return selection;
    }
    static void Select(const std::vector<bool>& selection) {
        for (int row = 0; row < EntryCount(); ++row) {
            // at() throws when the vector is shorter than the list, so a wrong-sized selection
            // fails loudly instead of reading past the end.
            bool selected = selection.at(static_cast<std::size_t>(row));
            Form1->ListBox->selectionModel()->select(
                Entry(row), selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
        }
    }
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        // Splitting the plain text on newlines keeps the empty start line as an empty string.
        for (const QString& line : Form1->Log->toPlainText().split('\n')) lines.push_back(line.toStdString());
        return lines;
    }
    // The log lines written since start-up, newest first.
    static std::vector<std::string> NewLogLines() {
        std::vector<std::string> lines = LogLines();
        // Dropping the start lines from the end leaves the newest lines: five log lines minus the
        // three start lines leaves the two newest.
        lines.resize(lines.size() - kStartLogLines.size());
        return lines;
    }
    // Idle means Stopped is set, the button shows the convert caption again, and the title has
    // lost its batch count.
    static void ExpectIdle() {
        EXPECT_TRUE(Form1->Stopped);
        EXPECT_EQ(Form1->ButtonConvert->text(), kConvertCaption);
        EXPECT_EQ(Form1->windowTitle(), "norvaldi");
    }

    // Set before the forms exist, so every caption and message starts in Japanese.
    testing::LanguageScope japanese{Language::Japanese};
    testing::ScriptedModals modals;
    testing::TempDir dir;
    // Counts DuringConversion actions that ran; each batch test expects exactly 1.
    int nestedActionsRun = 0;
};

// --- start-up ---

TEST_F(MainWindowTest, StartsIdleWithTheStartLogLinesAndAutomaticKind) {
    EXPECT_EQ(LogLines(), kStartLogLines);
    EXPECT_EQ(Form1->ComboKind->currentIndex(), 0);
    EXPECT_FALSE(Form1->CheckCopyright->isChecked());
    EXPECT_EQ(Form1->windowTitle(), "norvaldi");
    ExpectIdle();
    EXPECT_FALSE(Form2->isVisible());
}

TEST_F(MainWindowTest, VersionOptionPrintsTheVersionOfTheStartLineWithoutADisplay) {
    const std::string startLinePrefix = "Qemo software - norvaldi ver.";
    std::string startLine = LogLines().at(1);
    ASSERT_EQ(startLine.rfind(startLinePrefix, 0), 0u) << startLine;
    // Without a display the program would end in Qt's fatal error if it made its application first.
    testing::ProgramRun run = testing::RunProgram(
        NORVALDI_APP, {"--version"}, {.removedVariables = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
    EXPECT_EQ(run.status, 0) << run.err;
    // The version printed is the text after the prefix in the log's start line, so the window and
    // --version report the same version; the license text follows.
    EXPECT_EQ(run.out, "norvaldi " + startLine.substr(startLinePrefix.size()) + "\n" NORVALDI_LICENSE "\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(MainWindowTest, HelpAndAWrongCommandLineAreAnsweredWithoutADisplay) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string outStart;  // what standard output starts with
        std::string errStart;  // and standard error
    };
    // -h is honoured even after a file name; an unknown option exits with status 2 naming it
    // without its dashes; -platform needs a value after it.
    const Case cases[] = {
        {{"--help"}, 0, "Usage: norvaldi [OPTION...] [FILE...]\n", ""},
        {{"a.png", "-h"}, 0, "Usage: norvaldi [OPTION...] [FILE...]\n", ""},
        {{"--bogus", "a.png"}, 2, "", "norvaldi: Unknown option 'bogus'."},
        {{"-platform"}, 2, "", "norvaldi: Missing value after '-platform'."},
    };
    for (const Case& c : cases) {
        // Without a display the program would end in Qt's fatal error if it made its application first.
        testing::ProgramRun run = testing::RunProgram(
            NORVALDI_APP, c.arguments, {.removedVariables = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}});
        EXPECT_EQ(run.status, c.status) << c.arguments[0] << ": " << run.err;
        EXPECT_EQ(run.out.substr(0, c.outStart.size()), c.outStart) << c.arguments[0];
        EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart) << c.arguments[0];
        // Help goes to standard output alone, an error to standard error alone.
        EXPECT_EQ(c.status == 0 ? run.err : run.out, "") << c.arguments[0];
    }
}

// The combo's items must stay in this order, since its index is used as the kind code.
TEST_F(MainWindowTest, KindListIndexIsTheKindCode) {
    const std::vector<std::string> items = {
        "自動判別",          "アイコン(A3012CA)", "アイコン(A5302CA)", "アイコン(A5401CA)", "アイコン(W21H)",
        "アイコン(A5403CA)", "アイコン(A5406CA)", "アイコン(A5407CA)", "アイコン(W22H)",    "アイコン(PENCK)",
        "フレーム",          "スタンプ",          "普通のPNG",
    };
    ASSERT_EQ(Form1->ComboKind->count(), static_cast<int>(items.size()));
    for (int index = 0; index < Form1->ComboKind->count(); ++index) {
        EXPECT_EQ(Form1->ComboKind->itemText(index).toStdString(), items[static_cast<std::size_t>(index)]);
    }
}

TEST_F(MainWindowTest, ArgumentsAreListedSelectedInOrderBeforeTheWindowShows) {
    // Duplicates and the relative "b.png" are kept as given, every entry selected, all before the
    // window is shown.
    StartWith({"/photos/icons/a.png", "b.png", "/photos/icons/a.png"});
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"/photos/icons/a.png", "b.png", "/photos/icons/a.png"}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true}));
}

TEST_F(MainWindowTest, OpenDialogStartsInTheFolderOfTheFirstArgument) {
    struct Case {
        std::vector<std::string> arguments;
        std::string initialDir;
    };
    // Only the first argument counts: a bare "a.png" gives an empty folder, "/a.png" gives "/",
    // and a relative "icons/a.png" gives "icons", whatever later arguments say.
    const Case cases[] = {
        {{}, ""},
        {{"/photos/icons/a.png", "/other/b.png"}, "/photos/icons"},
        {{"a.png", "/other/b.png"}, ""},
        {{"/a.png"}, "/"},
        {{"icons/a.png"}, "icons"},
    };
    for (const Case& c : cases) {
        StartWith(c.arguments);
        EXPECT_EQ(Form1->OpenDialog.InitialDir, c.initialDir) << "first argument of " << c.arguments.size();
    }
}

// --- layout and keyboard ---

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
    // The window opens at 380 by 200 with fixed control positions.
    Form1->show();
    EXPECT_EQ(Form1->size(), QSize(380, 200));
    struct Case {
        const char* name;
        QWidget* widget;
        QRect geometry;  // in its parent
    };
    // The main panel's 107 pixels are the list's 72 plus the button panel's 35; the log starts at
    // 110, after the splitter bar, and ends at 110 + 90 = 200.
    const Case cases[] = {
        {"PanelMain", Form1->PanelMain, {0, 0, 380, 107}},
        {"ListBox", Form1->ListBox, {0, 0, 380, 72}},
        {"PanelCenter", Form1->PanelCenter, {0, 72, 380, 35}},
        {"ButtonAdd", Form1->ButtonAdd, {5, 5, 50, 25}},
        {"ButtonDelete", Form1->ButtonDelete, {55, 5, 50, 25}},
        {"ButtonTool", Form1->ButtonTool, {110, 5, 50, 25}},
        {"ComboKind", Form1->ComboKind, {165, 10, 100, 20}},
        {"CheckCopyright", Form1->CheckCopyright, {270, 15, 25, 12}},
        {"ButtonConvert", Form1->ButtonConvert, {300, 5, 75, 25}},
        {"Log", Form1->Log, {0, 110, 380, 90}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
    EXPECT_EQ(Form1->Splitter1->geometry(), Form1->rect());  // its 3-pixel bar lies between 107 and 110
}

TEST_F(MainWindowTest, CaptionsCarryTheirAccelerators) {
    EXPECT_EQ(Form1->ButtonAdd->text(), "追加(&A)");
    EXPECT_EQ(Form1->ButtonDelete->text(), "削除(&D)");
    EXPECT_EQ(Form1->ButtonTool->text(), "道具(&T)");
    EXPECT_EQ(Form1->ButtonConvert->text(), kConvertCaption);
    EXPECT_EQ(Form1->CheckCopyright->text(), "C");
}

TEST_F(MainWindowTest, WindowAndLogUseTheGothicFontsTwelvePixelsHigh) {
    if (!testing::IpaFontsInstalled()) GTEST_SKIP() << testing::kIpaFontsMissing;
    QFontInfo window(Form1->ListBox->font());
    QFontInfo log(Form1->Log->font());
    EXPECT_EQ(window.family(), "IPAPGothic");
    EXPECT_EQ(window.pixelSize(), 12);
    EXPECT_EQ(log.family(), "IPAGothic");
    EXPECT_EQ(log.pixelSize(), 12);
}

TEST_F(MainWindowTest, LogIsReadOnlyUnwrappedWithAVerticalScrollBar) {
    EXPECT_TRUE(Form1->Log->isReadOnly());
    EXPECT_EQ(Form1->Log->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(Form1->Log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MainWindowTest, SplitterStopsBothSidesAtThirtyFivePixels) {
    Form1->show();
    QWidget* handle = Form1->Splitter1->handle(1);
    auto drag = [handle](int dy) {
        QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(handle, grip + QPoint(0, dy));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, dy));
    };
    // Dragging far down shrinks the log to its 35-pixel minimum; dragging far up stops the main
    // panel at 35.
    drag(500);
    EXPECT_EQ(Form1->Log->height(), 35);
    drag(-500);
    EXPECT_EQ(Form1->PanelMain->height(), 35);
    // The whole button row stays, the list gives up all of its room.
    EXPECT_EQ(Form1->PanelCenter->geometry(), QRect(0, 0, 380, 35));
    EXPECT_EQ(Form1->ListBox->height(), 0);
}

TEST_F(MainWindowTest, ATallerWindowGivesTheRoomToTheList) {
    Form1->show();
    // The log keeps its 90 pixels and the list takes the rest: 300 - 90 - 3 for the bar - 35 for
    // the buttons = 172.
    Form1->resize(380, 300);
    EXPECT_EQ(Form1->Log->height(), 90);
    EXPECT_EQ(Form1->ListBox->height(), 172);
}

TEST_F(MainWindowTest, TabWalksTheControlsInTheirOrder) {
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    // The list appears at both ends: Tab from the log wraps back to it.
    const std::vector<QWidget*> order = {Form1->ListBox,       Form1->ButtonAdd, Form1->ButtonDelete,
                                         Form1->ButtonTool,    Form1->ComboKind, Form1->CheckCopyright,
                                         Form1->ButtonConvert, Form1->Log,       Form1->ListBox};
    order.front()->setFocus();
    for (std::size_t i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "step " << i;
    }
}

TEST_F(MainWindowTest, EnterPressesConvertUnlessAnotherButtonHasTheFocus) {
    ASSERT_NO_FATAL_FAILURE(ShowActive());
    struct Case {
        const char* name;
        QWidget* focus;
        QPushButton* pressed;
    };
    // Enter on a control that is not a button presses the default convert button; a focused
    // button, here ButtonDelete, takes the key itself.
    const Case cases[] = {
        {"ListBox", Form1->ListBox, Form1->ButtonConvert},
        {"ComboKind", Form1->ComboKind, Form1->ButtonConvert},
        {"CheckCopyright", Form1->CheckCopyright, Form1->ButtonConvert},
        {"Log", Form1->Log, Form1->ButtonConvert},
        {"ButtonConvert", Form1->ButtonConvert, Form1->ButtonConvert},
        {"ButtonDelete", Form1->ButtonDelete, Form1->ButtonDelete},
    };
    // Key_Enter is the keypad key, so it is sent with KeypadModifier as a keypad delivers it.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const Case& c : cases) {
            QSignalSpy convert(Form1->ButtonConvert, &QPushButton::clicked);
            QSignalSpy pressed(c.pressed, &QPushButton::clicked);
            c.focus->setFocus();
            QTest::keyClick(c.focus, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_EQ(pressed.count(), 1) << c.name;
            // In the convert cases both spies watch the same button, so the no-convert check
            // applies only to other buttons.
            if (c.pressed != Form1->ButtonConvert) {
                EXPECT_EQ(convert.count(), 0) << c.name;
            }
        }
    }
}

// --- adding, dropping and deleting entries ---

TEST_F(MainWindowTest, AddAppendsTheChosenFilesSelectedInTheirOrder) {
    StartWith({"/photos/old.png"});
    // The old entry is deselected first, showing that only the added entries become selected.
    Select({false});
    modals.ChooseFiles({"/photos/b.png", "/photos/a.png"});
    Click(Form1->ButtonAdd);

    ASSERT_EQ(modals.fileDialogs.size(), 1u);
    const TFileDialogRequest& asked = modals.fileDialogs[0];
    EXPECT_EQ(asked.kind, TFileDialogKind::Open);
    EXPECT_EQ(asked.title, "追加");
    EXPECT_EQ(asked.filter, "PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*");
    EXPECT_EQ(asked.filterIndex, 1);
    EXPECT_EQ(asked.fileName, "*.png");
    // The dialog starts in /photos, the folder of the first argument.
    EXPECT_EQ(asked.initialDir, "/photos");
    EXPECT_EQ(asked.options, ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist |
                                 ofNoReadOnlyReturn | ofEnableSizing);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"/photos/old.png", "/photos/b.png", "/photos/a.png"}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, true, true}));
}

TEST_F(MainWindowTest, CancelledAddChangesNothing) {
    StartWith({"/photos/old.png"});
    modals.CancelFileDialog();
    Click(Form1->ButtonAdd);
    // Cancelling still counts as one dialog shown, but leaves entries and selection as they were.
    EXPECT_EQ(modals.fileDialogs.size(), 1u);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"/photos/old.png"}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true}));
}

TEST_F(MainWindowTest, DropAppendsLocalFilesAndTheFoldersPngFilesSelected) {
    StartWith({"/photos/old.png"});
    std::string folder = dir.File("folder");
    std::filesystem::create_directory(folder);
    std::string second = WritePng("folder/second.png", 10, 10);
    std::string first = WritePng("folder/first.png", 10, 10);
    std::string notPng = WriteFile("notes.txt", testing::BytesOf("text"));
    // The folder expands to its PNG files sorted by name, first.png ahead of second.png though
    // written after it. The https link is dropped because it is not a local file; notes.txt is
    // listed as it is.
    EXPECT_TRUE(DragAndDrop({Link(folder), QUrl(QStringLiteral("https://example.org/a.png")), Link(notPng)}));

    EXPECT_EQ(Entries(), (std::vector<std::string>{"/photos/old.png", first, second, notPng}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(MainWindowTest, AFolderWithoutPngFilesGivenOrDroppedIsLoggedInTheUsersLanguage) {
    const std::string empty = dir.File("empty");
    std::filesystem::create_directory(empty);
    StartWith({empty});
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"フォルダ " + empty + " にPNGファイルがありません"}));

    // After the language switch the next message appears in English, on top of the earlier
    // Japanese one.
    testing::LanguageScope english(Language::English);
    EXPECT_TRUE(DragAndDrop({Link(empty)}));
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"The folder " + empty + " holds no PNG files.",
                                                       "フォルダ " + empty + " にPNGファイルがありません"}));
    // A folder without PNG files adds no entry, on the command line or dropped.
    EXPECT_EQ(EntryCount(), 0);
}

TEST_F(MainWindowTest, ADroppedFileKeepsTheBytesOfANameThatIsNotUtf8) {
    // Names from old archives are often Shift-JIS or Latin-1; a file manager links them by
    // their bytes, percent-encoded.
    StartWith({});
    const std::string shiftJis = WritePng("\x83\x41\x83\x43\x83\x52\x83\x93.png", 10, 10);
    const std::string latin1 = WritePng("caf\xe9.png", 10, 10);
    const auto byBytes = [](const std::string& file) {
        // Percent-encodes the raw name bytes, keeping slashes, so the URL carries bytes that are
        // not UTF-8, as a file manager sends them.
        return QUrl::fromEncoded("file://" + QByteArray::fromStdString(file).toPercentEncoding("/"));
    };
    EXPECT_TRUE(DragAndDrop({byBytes(shiftJis), byBytes(latin1)}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{shiftJis, latin1}));
    Click(Form1->ButtonConvert);
    EXPECT_TRUE(Entries().empty()) << "both converted";
    // The conversion wrote a Description chunk into the file reached through the Latin-1 name, so
    // the exact bytes reached the file system.
    EXPECT_NE(testing::TextChunkText(testing::ReadBytes(latin1), "Description"), "");
}

TEST_F(MainWindowTest, IconFilesOnTheCommandLineOpenTheLastInTheIconTool) {
    std::string a = WritePng("a.png", 10, 10);
    std::string first = WriteSli("first.sli");
    std::string b = WritePng("b.png", 10, 10);
    std::string last = WriteSli("last.sli");
    // The removed file is still passed; a later icon file in the arguments replaces it, so it is
    // never loaded and no error appears.
    std::filesystem::remove(first);  // were it loaded too, its error would be reported
    StartWith({a, first, b, last});
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
    EXPECT_FALSE(Form2->isVisible()) << "the icon tool opens once the message loop runs";

    // Handles the queued request that opens the last icon file in the icon tool.
    Application->ProcessMessages();

    ExpectNineIconSheetShownOnTheA5503SAPage();
    EXPECT_TRUE(modals.fileDialogs.empty()) << "loaded without asking";
    // The open dialog starts in the temporary directory, the folder of the first argument a.
    EXPECT_EQ(Form1->OpenDialog.InitialDir, dir.path().string());
}

TEST_F(MainWindowTest, ADroppedIconFileOpensInTheIconToolAndItsPngFilesAreListed) {
    std::string png = WritePng("a.png", 10, 10);
    std::string sli = WriteSli("icons.sli");
    // The icon file goes to the icon tool and only the PNG file reaches the list.
    ASSERT_TRUE(DragAndDrop({Link(sli), Link(png)}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{png}));

    Application->ProcessMessages();

    ExpectNineIconSheetShownOnTheA5503SAPage();
}

TEST_F(MainWindowTest, ADroppedIconFileThatIsNoneIsReportedAsItsLoadButtonWould) {
    std::string notes = WriteFile("notes.sli", testing::BytesOf("text"));
    ASSERT_TRUE(DragAndDrop({Link(notes)}));
    // The answer is scripted before messages are handled, so the error box closes without a
    // person.
    modals.AnswerMessageBox(IDOK);

    Application->ProcessMessages();

    ASSERT_EQ(modals.messageBoxes.size(), 1u);
    EXPECT_EQ(modals.messageBoxes[0].text, "アイコンファイルではありません");
    EXPECT_EQ(modals.messageBoxes[0].caption, "エラー");
    EXPECT_TRUE(Entries().empty());
    // After the failed load the icon tool still shows the A5503SA page.
    EXPECT_EQ(Form2->PageControl->currentWidget(), Form2->Tab5503);
}

TEST_F(MainWindowTest, DragWithoutLocalFilesIsRefused) {
    // A drag with no local file is not accepted, so nothing is dropped.
    EXPECT_FALSE(DragAndDrop({QUrl(QStringLiteral("https://example.org/a.png"))}));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(MainWindowTest, DeleteRemovesTheSelectedEntriesOnly) {
    struct Case {
        std::vector<bool> selection;
        std::vector<std::string> remaining;
    };
    // Deletion goes by row, not by name: in the third case only the second "a.png" (row 2) goes,
    // and no row is selected afterwards.
    const Case cases[] = {
        {{false, true, true, false, false}, {"a.png", "c.png", "d.png"}},
        {{true, false, true, false, true}, {"b.png", "c.png"}},
        {{false, true, false, true, true}, {"a.png", "a.png"}},
        {{true, true, true, true, true}, {}},
        {{false, false, false, false, false}, {"a.png", "b.png", "a.png", "c.png", "d.png"}},
    };
    for (const Case& c : cases) {
        StartWith({"a.png", "b.png", "a.png", "c.png", "d.png"});
        Select(c.selection);
        Click(Form1->ButtonDelete);
        EXPECT_EQ(Entries(), c.remaining);
        EXPECT_EQ(Selection(), std::vector<bool>(c.remaining.size(), false));
    }
}

TEST_F(MainWindowTest, ListScrollsSidewaysAsFarAsItsWidestEntry) {
    const std::string longPath = "/photos/" + std::string(200, 'x') + ".png";
    StartWith({"a.png", longPath, "b.png"});
    Form1->show();
    QScrollBar* sideways = Form1->ListBox->horizontalScrollBar();
    // The maximum plus the visible width is the full content width, which must cover the long path
    // without exceeding it by 20 pixels.
    int reach = sideways->maximum() + Form1->ListBox->viewport()->width();
    int longWidth = Form1->ListBox->fontMetrics().horizontalAdvance(QtFileName(longPath));
    EXPECT_GE(reach, longWidth);
    EXPECT_LT(reach, longWidth + 20);  // the text and a small frame around it

    Select({false, true, false});
    Click(Form1->ButtonDelete);
    // With the long entry deleted the width shrinks back and the list no longer scrolls sideways.
    EXPECT_EQ(sideways->maximum(), 0);
}

// --- the convert loop ---

TEST_F(MainWindowTest, ConvertWalksLastToFirstAndLogsNewestOnTop) {
    // c is converted first and its line ends up at the bottom of the new lines, a's on top. b
    // stays listed but deselected with its bytes unchanged; a and c are removed after conversion.
    std::string a = WritePng("a.png", 163, 247);
    std::string b = WriteFile("b.png", testing::BytesOf("not a PNG file"));
    std::string c = WritePng("c.png", 50, 50);
    StartWith({a, b, c});
    // C goes first with the plain PNG kind; the kind is read afresh for every file, so the
    // change made while C is converted applies to B and A.
    Form1->ComboKind->setCurrentIndex(kKindPlainPng);
    DuringConversion([] { Form1->ComboKind->setCurrentIndex(kKindAuto); });

    Click(Form1->ButtonConvert);

    EXPECT_EQ(nestedActionsRun, 1);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[ICN3012]" + a, "[ERROR](14)" + b, "[PNG]" + c}));
    EXPECT_EQ(LogLines().back(), NORVALDI_HOMEPAGE);
    EXPECT_EQ(Entries(), (std::vector<std::string>{b}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false}));
    EXPECT_TRUE(Contains(testing::ReadBytes(a), "-ICNA3012CA-a02"));
    EXPECT_TRUE(Contains(testing::ReadBytes(c), "norvaldi"));
    EXPECT_FALSE(Contains(testing::ReadBytes(c), "Description"));
    EXPECT_EQ(testing::ReadBytes(b), testing::BytesOf("not a PNG file"));
    ExpectIdle();
}

TEST_F(MainWindowTest, AutomaticKindTellsFramesFromStampsBySize) {
    // A 240 by 320 picture is taken as a frame; one pixel taller makes it a stamp.
    std::string frame = WritePng("frame.png", 240, 320);
    std::string stamp = WritePng("stamp.png", 240, 321);
    StartWith({stamp, frame});
    Click(Form1->ButtonConvert);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[STAMP]" + stamp, "[FRAME]" + frame}));
}

TEST_F(MainWindowTest, CopyrightBoxAddsTheCopyrightChunk) {
    std::string plain = WritePng("plain.png", 10, 10);
    std::string marked = WritePng("marked.png", 10, 10);
    StartWith({plain});
    Click(Form1->ButtonConvert);
    Form1->WMDropFiles({marked});
    Form1->CheckCopyright->setChecked(true);
    Click(Form1->ButtonConvert);
    EXPECT_FALSE(Contains(testing::ReadBytes(plain), "Copyright"));
    EXPECT_TRUE(Contains(testing::ReadBytes(marked), "Copyright"));
}

TEST_F(MainWindowTest, SamePathListedTwiceIsConvertedTwiceAlike) {
    std::string file = WritePng("twice.png", 10, 10);
    StartWith({file, file});
    Click(Form1->ButtonConvert);
    // Each listed copy is converted on its own, and both entries go once converted.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[STAMP]" + file, "[STAMP]" + file}));
    EXPECT_TRUE(Entries().empty());
}

// A missing file gives error 13, while content that is not a PNG gives 14, as the batch tests
// show.
TEST_F(MainWindowTest, AFileThatCannotBeOpenedGivesErrorThirteenAndStaysDeselected) {
    std::string missing = dir.File("gone.png");
    Form1->WMDropFiles({missing});

    Click(Form1->ButtonConvert);

    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[ERROR](13)" + missing}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{missing}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false}));
}

TEST_F(MainWindowTest, ConvertWithNothingSelectedChangesNothing) {
    std::string file = WritePng("a.png", 10, 10);
    StartWith({file, file});
    Select({false, false});
    Click(Form1->ButtonConvert);
    // With nothing selected the button logs nothing, keeps both entries and leaves the file's
    // bytes as they were.
    EXPECT_EQ(LogLines(), kStartLogLines);
    EXPECT_EQ(Entries(), (std::vector<std::string>{file, file}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false, false}));
    EXPECT_EQ(testing::ReadBytes(file), PngBytes(10, 10));
    ExpectIdle();
}

TEST_F(MainWindowTest, SecondClickStopsTheBatchAndLeavesTheCurrentFileUntouched) {
    std::string a = WritePng("a.png", 10, 10);
    std::string b = WritePng("b.png", 10, 10);
    std::string c = WritePng("c.png", 10, 10);
    StartWith({a, b, c});
    QString captionWhileRunning;
    // The nested click comes while the batch runs, when the button reads as stop. It ends the
    // batch before any file is written: nothing is logged and all three stay listed and selected.
    DuringConversion([&] {
        captionWhileRunning = Form1->ButtonConvert->text();
        Click(Form1->ButtonConvert);
    });

    Click(Form1->ButtonConvert);

    EXPECT_EQ(nestedActionsRun, 1);
    EXPECT_EQ(captionWhileRunning, kStopCaption);
    EXPECT_EQ(LogLines(), kStartLogLines);
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true}));
    for (const std::string& file : {a, b, c}) EXPECT_EQ(testing::ReadBytes(file), PngBytes(10, 10)) << file;
    ExpectIdle();
}

TEST_F(MainWindowTest, EntriesDeletedDuringTheBatchAreNotConverted) {
    std::string a = WritePng("a.png", 10, 10);
    std::string b = WritePng("b.png", 10, 10);
    std::string c = WritePng("c.png", 10, 10);
    std::string d = WritePng("d.png", 10, 10);
    StartWith({a, b, c, d});
    // While D is converted, the user deletes A and C (selecting them alone), then selects B
    // again: C is gone before its turn, and D's own entry moved up a row under the batch.
    DuringConversion([] {
        Select({true, false, true, false});
        Click(Form1->ButtonDelete);
        // After deleting A and C the list is B, D; this selects B again while D still waits to
        // finish.
        Select({true, false});
    });

    Click(Form1->ButtonConvert);

    EXPECT_EQ(nestedActionsRun, 1);
    // Newest first: D is converted at the start, B after it, and both entries are gone.
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[STAMP]" + b, "[STAMP]" + d}));
    EXPECT_TRUE(Entries().empty());
    for (const std::string& file : {a, c}) EXPECT_EQ(testing::ReadBytes(file), PngBytes(10, 10)) << file;
    ExpectIdle();
}

TEST_F(MainWindowTest, DeleteDuringTheBatchSparesTheEntriesThatFailed) {
    std::string a = WritePng("a.png", 10, 10);
    std::string c = WritePng("c.png", 10, 10);
    std::string b = WriteFile("b.png", testing::BytesOf("not a PNG file"));
    StartWith({a, c, b});
    // B fails and C is converted before the user deletes what is selected, while A waits for
    // its turn: B is no longer selected by then and stays, C is gone anyway.
    DuringConversion([] { Click(Form1->ButtonDelete); }, [&] { return Contains(testing::ReadBytes(c), "norvaldi"); });

    Click(Form1->ButtonConvert);

    EXPECT_EQ(nestedActionsRun, 1);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[STAMP]" + c, "[ERROR](14)" + b}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{b}));
    EXPECT_EQ(Selection(), (std::vector<bool>{false}));
    EXPECT_EQ(testing::ReadBytes(a), PngBytes(10, 10));
    ExpectIdle();
}

TEST_F(MainWindowTest, BatchShowsEachFileAndCountsItInTheTitle) {
    std::string a = WritePng("a.png", 10, 10);
    std::string skipped = WritePng("skipped.png", 10, 10);
    std::string b = WritePng("b.png", 10, 10);
    StartWith({a, skipped, b});
    Select({true, false, true});
    // Refreshing at every message handling makes each title change come with the log and list up
    // to date.
    Form1->RefreshInterval = std::chrono::milliseconds(0);  // up to date whenever messages are handled
    // What the window shows at each change of its title.
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> logs, entries;
    QObject watch;
    QObject::connect(Form1, &QWidget::windowTitleChanged, &watch, [&](const QString& title) {
        titles.push_back(title.toStdString());
        logs.push_back(NewLogLines());
        entries.push_back(Entries());
    });

    Click(Form1->ButtonConvert);

    // The count runs only over the two selected entries, skipped.png not counted, and the plain
    // title returns at the end.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"norvaldi - 0 / 2", "norvaldi - 1 / 2", "norvaldi - 2 / 2", "norvaldi"}));
    const std::vector<std::string> bLogged = {"[STAMP]" + b}, bothLogged = {"[STAMP]" + a, "[STAMP]" + b};
    EXPECT_EQ(logs, (std::vector<std::vector<std::string>>{{}, bLogged, bothLogged, bothLogged}));
    // Each title change follows the previous file's log line and removal: by 1 / 2, b is logged
    // and gone.
    EXPECT_EQ(entries, (std::vector<std::vector<std::string>>{{a, skipped, b}, {a, skipped}, {skipped}, {skipped}}));
    ExpectIdle();
}

TEST_F(MainWindowTest, EntriesAddedDuringTheBatchWaitForTheNextOne) {
    std::string a = WritePng("a.png", 10, 10);
    std::string b = WritePng("b.png", 10, 10);
    std::string late = WritePng("late.png", 10, 10);
    StartWith({a, b});
    // The dropped file is added selected but waits, unconverted, for the next batch.
    DuringConversion([&] { Form1->WMDropFiles({late}); });

    Click(Form1->ButtonConvert);

    EXPECT_EQ(nestedActionsRun, 1);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[STAMP]" + a, "[STAMP]" + b}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{late}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true}));
    EXPECT_EQ(testing::ReadBytes(late), PngBytes(10, 10));
}

TEST_F(MainWindowTest, ExceptionEndsTheBatchReadyForTheNextClick) {
    std::string a = WritePng("a.png", 10, 10);
    std::string b = WritePng("b.png", 10, 10);
    StartWith({a, b});
    {
        // 16 bytes is less than PngBytes(10, 10), so writing any converted file back fails.
        FileSizeLimit limit(16);  // no rewritten file fits: writing it back fails
        Click(Form1->ButtonConvert);
    }
    // The write failure ends the batch as an exception shown to the user, with no file logged,
    // removed or changed.
    EXPECT_EQ(modals.TakeExceptionReports(), (std::vector<std::string>{"ストリームへの書き込みエラー"}));
    EXPECT_EQ(LogLines(), kStartLogLines);
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
    for (const std::string& file : {a, b}) EXPECT_EQ(testing::ReadBytes(file), PngBytes(10, 10)) << file;
    ExpectIdle();

    // The next click starts a batch rather than asking a batch that no longer runs to stop.
    Click(Form1->ButtonConvert);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[STAMP]" + a, "[STAMP]" + b}));
}

// --- the icon tool window and the end of the program ---

TEST_F(MainWindowTest, ToolShowsTheIconToolWindowAndClosingItOnlyHidesIt) {
    // Closing the icon tool hides the same TForm2 object without ending the program, and Tool
    // shows it again.
    Form1->show();
    Click(Form1->ButtonTool);
    EXPECT_TRUE(Form2->isVisible());
    EXPECT_EQ(Form2->windowTitle(), "Icon Tool");

    TForm2* shown = Form2;
    EXPECT_TRUE(Form2->close());
    EXPECT_FALSE(Form2->isVisible());
    EXPECT_EQ(Form2, shown);
    EXPECT_FALSE(Application->Terminated());
    Click(Form1->ButtonTool);
    EXPECT_TRUE(Form2->isVisible());
}

// The icon tool tags the sheets it saves through the main window, whose stop flag it clears
// before and sets afterwards: a batch running meanwhile ends there, its current file untouched.
TEST_F(MainWindowTest, ASheetSavedByTheIconToolDuringABatchIsTaggedAndEndsTheBatch) {
    std::string a = WritePng("a.png", 10, 10);
    std::string b = WritePng("b.png", 10, 10);
    std::string c = WritePng("c.png", 10, 10);
    StartWith({a, b, c});
    const std::string sheet = ReadyToSaveAnA3012CASheet();
    bool runningBeforeTheSave = false;
    bool stoppedAfterTheSave = false;
    DuringConversion([&] {
        // Records Stopped just before and after the save made inside the running batch.
        runningBeforeTheSave = !Form1->Stopped;
        Form2->ButtonOne3012->click();
        stoppedAfterTheSave = Form1->Stopped;
    });

    Click(Form1->ButtonConvert);

    EXPECT_EQ(nestedActionsRun, 1);
    EXPECT_TRUE(runningBeforeTheSave);
    EXPECT_TRUE(stoppedAfterTheSave);
    EXPECT_TRUE(modals.TakeExceptionReports().empty());
    // The saved sheet gets the A3012CA description tag even though a batch was running.
    EXPECT_EQ(testing::TextChunkText(testing::ReadBytes(sheet), "Description"), "-ICNA3012CA-a02");
    EXPECT_EQ(LogLines(), kStartLogLines) << "neither the sheet nor the batch's files are logged";
    EXPECT_EQ(Entries(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, true}));
    for (const std::string& file : {a, b, c}) EXPECT_EQ(testing::ReadBytes(file), PngBytes(10, 10)) << file;
    ExpectIdle();

    // The next click starts a batch again.
    Click(Form1->ButtonConvert);
    EXPECT_EQ(NewLogLines(), (std::vector<std::string>{"[STAMP]" + a, "[STAMP]" + b, "[STAMP]" + c}));
}

// While the icon tool tags a sheet the main window's button stops, as it does a batch: the
// sheet stays as the writer left it, untagged, and no batch starts.
TEST_F(MainWindowTest, AStopClickWhileTheIconToolTagsLeavesTheSheetUntaggedAndStartsNoBatch) {
    std::string a = WritePng("a.png", 10, 10);
    StartWith({a});
    const std::string sheet = ReadyToSaveAnA3012CASheet();
    QString captionWhileTagging;
    DuringConversion(
        [&] {
            captionWhileTagging = Form1->ButtonConvert->text();
            Click(Form1->ButtonConvert);
        },
        [] { return !Form1->Stopped; });  // only the icon tool's tagging clears it here

    // The save runs the tagging whose message handling triggers the nested action.
    Form2->ButtonOne3012->click();

    EXPECT_EQ(nestedActionsRun, 1);
    EXPECT_EQ(captionWhileTagging, kConvertCaption) << "no batch runs while the icon tool tags";
    EXPECT_TRUE(modals.TakeExceptionReports().empty());
    const Bytes saved = testing::ReadBytes(sheet);
    EXPECT_EQ(testing::TextChunkText(saved, "Description"), "");
    // The sheet keeps the Software text its writer put there and gains no Description tag.
    EXPECT_EQ(testing::TextChunkText(saved, "Software"), "ZYLPNG ver 3.4") << testing::ChunkTypes(saved);
    EXPECT_EQ(LogLines(), kStartLogLines);
    EXPECT_EQ(Entries(), (std::vector<std::string>{a}));
    EXPECT_EQ(Selection(), (std::vector<bool>{true}));
    EXPECT_EQ(testing::ReadBytes(a), PngBytes(10, 10));
    ExpectIdle();
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheLoopWhileTheIconToolIsShown) {
    // Runs inside Run's message loop; if closing Form1 did not end it, the test exits the loop
    // itself so it cannot hang.
    QTimer::singleShot(0, Form1, [] {
        Click(Form1->ButtonTool);
        EXPECT_TRUE(Form2->isVisible());
        Form1->close();
        if (!Application->Terminated()) {
            ADD_FAILURE() << "closing the main window did not end the message loop";
            QCoreApplication::exit(0);
        }
    });
    // Returns once the timer action has closed the main window.
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(Form1->isVisible());
}

TEST_F(MainWindowTest, ClosingTheMainWindowStopsARunningBatch) {
    std::string a = WritePng("a.png", 10, 10);
    std::string b = WritePng("b.png", 10, 10);
    StartWith({a, b});
    Form1->show();
    // Closing the window in the middle of the batch ends the program's loop and stops the batch,
    // with neither file converted nor logged.
    DuringConversion([] { Form1->close(); });

    Click(Form1->ButtonConvert);

    EXPECT_EQ(nestedActionsRun, 1);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(LogLines(), kStartLogLines);
    for (const std::string& file : {a, b}) EXPECT_EQ(testing::ReadBytes(file), PngBytes(10, 10)) << file;
}

}  // namespace
}  // namespace norvaldi

/*
 * Checks every visible text of both windows, in English and in Japanese, against a table of
 * expected strings. Each table entry has a name, a function that reads the text off the live
 * windows, and the text expected in each language. Some readers first drive the windows: they run
 * a batch, drop an empty folder, or load and convert on the A5503SA page. For those, the
 * ScriptedModals member is given its dialog answers before the click, and the requests it records
 * afterwards are read back. The single test rebuilds the windows under each language before it
 * builds and reads the table.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/icon_tool_fixture.h"
#include "app/main_window.h"
#include "desktop/application.h"
#include "desktop/file_names.h"
#include "desktop/picture_control.h"
#include "desktop/uniform_list_view.h"
#include "icontool/icon_tool_window.h"
#include "support/application_environment.h"
#include "support/png_chunks.h"
#include "support/qt_printers.h"
#include "support/scripted_modals.h"
#include "support/temp_dir.h"

namespace norvaldi {
namespace {

// One text of the windows in both languages, and how to read it off the windows.
struct WindowText {
    // The name labels a failure, and read is called only after the windows exist in the language
    // under test.
    std::string name;
    std::function<QString()> read;
    QString english;
    QString japanese;
};

// These overloads read a button, group or label caption the same way, so each table entry stays
// one short lambda.
QString Caption(const QAbstractButton* button) { return button->text(); }
QString Caption(const QGroupBox* group) { return group->title(); }
QString Caption(const QLabel* label) { return label->text(); }
QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// These are the texts of ComboKind items 1 to 9, in that order.
const char* const kModels[] = {"A3012CA", "A5302CA", "A5401CA", "W21H", "A5403CA",
                               "A5406CA", "A5407CA", "W22H",    "PENCK"};

class WindowTextsTest : public ::testing::Test {
protected:
    void TearDown() override { Application->DestroyForms(); }

    // The test creates windows twice, once per language, so any earlier windows are destroyed
    // before new ones are built.
    static void CreateWindows() {
        Application->DestroyForms();
        Application->SetArguments({});
        CreateForms();
    }

    // What read shows while a batch converts its one file.
    QString WhileConverting(const std::function<QString()>& read) {
        // The PNG is made of a header chunk for a 10 x 10 picture, a data chunk and an end chunk,
        // so the drop queues exactly one file for the batch.
        const std::string file = dir.File("batch.png");
        testing::WriteBytes(file, testing::Png({testing::Ihdr(10, 10), testing::Idat(8), testing::Iend()}));
        Form1->WMDropFiles({file});
        QString shown;
        // A zero-delay timer fires only when an event loop runs, which inside the Convert click
        // happens while the batch is under way, so read sees the window mid-batch, as the expected
        // "0 / 1" title shows.
        QTimer::singleShot(0, Form1, [&] { shown = read(); });
        Form1->ButtonConvert->click();
        return shown;
    }

    // What the A5503SA page's load asks, answered with file.
    TFileDialogRequest LoadOnTheA5503SAPage(const std::string& file) {
        // The file answer is queued before the click that opens the dialog, and the request that
        // dialog made is returned from the end of the recorded list.
        modals.ChooseFiles({file});
        Form2->ButtonLoad5503->click();
        return modals.fileDialogs.back();
    }

    TMessageBoxRequest MessageOfLoading(const std::vector<std::uint8_t>& bytes) {
        // The bytes are saved with an .sli name, and the message box is answered with IDOK in
        // advance, so the load can show its complaint and go on; the last recorded message box is
        // returned.
        const std::string file = dir.File("loaded.sli");
        testing::WriteBytes(file, bytes);
        modals.AnswerMessageBox(IDOK);
        LoadOnTheA5503SAPage(file);
        return modals.messageBoxes.back();
    }

    std::vector<WindowText> Texts() {
        // Readers are lambdas, so Form1 and Form2 are looked up when read is called, not when the
        // table is built; the ones capturing this also use dir and modals.
        std::vector<WindowText> texts = {
            {"main window title", [] { return Form1->windowTitle(); }, "norvaldi", "norvaldi"},
            {"ButtonAdd", [] { return Caption(Form1->ButtonAdd); }, "&Add", "追加(&A)"},
            {"ButtonDelete", [] { return Caption(Form1->ButtonDelete); }, "&Delete", "削除(&D)"},
            {"ButtonTool", [] { return Caption(Form1->ButtonTool); }, "&Tool", "道具(&T)"},
            {"ButtonConvert", [] { return Caption(Form1->ButtonConvert); }, "&Convert", "変換(&C)"},
            {"ButtonConvert during a batch",
             [this] { return WhileConverting([] { return Caption(Form1->ButtonConvert); }); }, "&Stop", "中止(&S)"},
            {"main window title during a batch",
             [this] { return WhileConverting([] { return Form1->windowTitle(); }); }, "norvaldi - 0 / 1",
             "norvaldi - 0 / 1"},
            {"CheckCopyright", [] { return Caption(Form1->CheckCopyright); }, "C", "C"},
            {"ComboKind 0", [] { return Form1->ComboKind->itemText(0); }, "Automatic", "自動判別"},
            {"ComboKind 10", [] { return Form1->ComboKind->itemText(10); }, "Frame", "フレーム"},
            {"ComboKind 11", [] { return Form1->ComboKind->itemText(11); }, "Stamp", "スタンプ"},
            {"ComboKind 12", [] { return Form1->ComboKind->itemText(12); }, "Plain PNG", "普通のPNG"},
            {"add dialog title", [] { return Text(Form1->OpenDialog.Title); }, "Add Files", "追加"},
            {"add dialog filter", [] { return Text(Form1->OpenDialog.Filter); },
             "PNG files (*.png)|*.png|All files (*.*)|*.*", "PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*"},

            {"file list's accessible name", [] { return Form1->ListBox->accessibleName(); }, "Files", "ファイル一覧"},
            {"log's accessible name", [] { return Form1->Log->accessibleName(); }, "Log", "ログ"},
            {"folder without PNG files",
             [this] {
                 // An existing folder with nothing in it is dropped, so the window's report about
                 // a folder with no PNG files is written to the log.
                 const std::string empty = dir.File("empty");
                 std::filesystem::create_directories(empty);
                 Form1->WMDropFiles({empty});
                 // Only the log's first line is kept, and the folder's name as QtFileName writes
                 // it becomes FOLDER, so the expected text does not depend on where the temporary
                 // folder lies.
                 return Form1->Log->toPlainText().section('\n', 0, 0).replace(QtFileName(empty), "FOLDER");
             },
             "The folder FOLDER holds no PNG files.", "フォルダ FOLDER にPNGファイルがありません"},

            {"icon tool title", [] { return Form2->windowTitle(); }, "Icon Tool", "Icon Tool"},
            {"pages' accessible name", [] { return Form2->PageControl->accessibleName(); }, "Handsets", "機種"},
            {"small picture's browse button", [] { return Form2->ButtonOneSmall->accessibleName(); },
             "Browse for the small picture", "小アイコンの画像を参照"},
            {"A5503SA preview's accessible name", [] { return Form2->Image5503->accessibleName(); }, "A5503SA preview",
             "A5503SAのプレビュー"},
            {"ButtonLoad3012", [] { return Caption(Form2->ButtonLoad3012); }, "&Load", "読み込み(&L)"},
            {"GroupOne3012", [] { return Caption(Form2->GroupOne3012); }, "Sheet from p&ictures", "一枚絵(&I)"},
            {"LabelOneSmall", [] { return Caption(Form2->LabelOneSmall); }, "&Small", "小(&S)"},
            {"LabelOneBig", [] { return Caption(Form2->LabelOneBig); }, "&Big", "大(&B)"},
            {"ButtonOneSmall", [] { return Caption(Form2->ButtonOneSmall); }, "...", "..."},
            {"ButtonOne3012", [] { return Caption(Form2->ButtonOne3012); }, "&Make", "作成(&M)"},
            {"RadioButton1", [] { return Caption(Form2->RadioButton1); }, "Standard", "Standard"},
            {"RadioButton2", [] { return Caption(Form2->RadioButton2); }, "Abstract", "Abstract"},
            {"ButtonLoad5403", [] { return Caption(Form2->ButtonLoad5403); }, "&Load", "読み込み(&L)"},
            {"GroupConv", [] { return Caption(Form2->GroupConv); }, "A3012CA sheet", "A3012CA用"},
            {"ButtonConv5403", [] { return Caption(Form2->ButtonConv5403); }, "To A5403CA", "A5403CA用へ変換"},
            {"GroupOne5403", [] { return Caption(Form2->GroupOne5403); }, "Sheet from p&ictures", "一枚絵(&I)"},
            {"LabelOneBase", [] { return Caption(Form2->LabelOneBase); }, "&Base picture", "土台画像(&B)"},
            {"LabelOneSel", [] { return Caption(Form2->LabelOneSel); }, "&Selected picture", "選択画像(&S)"},
            {"ButtonOne5403", [] { return Caption(Form2->ButtonOne5403); }, "&Make", "作成(&M)"},
            {"ButtonLoad5503", [] { return Caption(Form2->ButtonLoad5503); }, "&Load", "読み込み(&L)"},
            {"ButtonConv5503", [] { return Caption(Form2->ButtonConv5503); }, "From PNG", "PNGから変換"},
            {"open dialog title", [] { return Text(Form2->OpenDialog.Title); }, "Open", "参照"},
            {"save dialog title", [] { return Text(Form2->SaveDialog.Title); }, "Save", "保存"},
            {"icon tool filter", [] { return Text(Form2->OpenDialog.Filter); },
             "PNG files (*.png)|*.png|All files (*.*)|*.*", "PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*"},
            {"A5503SA load filter",
             [this] {
                 // The dialog is cancelled, so nothing loads and only the filter it offered is
                 // read back.
                 modals.CancelFileDialog();
                 Form2->ButtonLoad5503->click();
                 return Text(modals.fileDialogs.back().filter);
             },
             "A5503SA icons (*.sli)|*.sli|PNG files (*.png)|*.png|All files (*.*)|*.*",
             "A5503SAアイコン(*.sli)|*.sli|PNGファイル(*.png)|*.png|すべてのファイル(*.*)|*.*"},
            {"A5503SA save filter",
             [this] {
                 // The first dialog is answered with a 320 x 86 sheet, one of the accepted sizes,
                 // so the conversion goes on to its save dialog; that one is cancelled and its
                 // filter is the last one recorded.
                 modals.ChooseFiles({testing::WritePatternSheet(dir, "sheet.png", 320, 86)});
                 modals.CancelFileDialog();
                 Form2->ButtonConv5503->click();
                 return Text(modals.fileDialogs.back().filter);
             },
             "A5503SA icon files (*.sli)|*.sli|All files (*.*)|*.*",
             "A5503SA用アイコン(*.sli)|*.sli|すべてのファイル(*.*)|*.*"},
            {"error caption", [this] { return Text(MessageOfLoading(testing::BytesOf("notes")).caption); }, "Error",
             "エラー"},
            {"not an icon file", [this] { return Text(MessageOfLoading(testing::BytesOf("notes")).text); },
             "This is not an icon file.", "アイコンファイルではありません"},
            {"size out of range",
             [this] {
                 // A 100 x 100 picture matches none of 320 x 86, 480 x 172 or 480 x 258, so the
                 // load shows the size message, which is answered in advance with OK.
                 modals.AnswerMessageBox(IDOK);
                 LoadOnTheA5503SAPage(testing::WritePatternSheet(dir, "square.png", 100, 100));
                 return Text(modals.messageBoxes.back().text);
             },
             "The sheet must be 320 x 86, 480 x 172 or 480 x 258 pixels.", "サイズが規定外です"},
        };
        // Kind 1 reads item 1 and expects "A3012CA icon" in English and "アイコン(A3012CA)" in
        // Japanese; kinds 2 to 9 follow kModels in order.
        for (int kind = 1; kind <= 9; ++kind) {
            const QString model = QString::fromLatin1(kModels[kind - 1]);
            texts.push_back({"ComboKind " + std::to_string(kind), [kind] { return Form1->ComboKind->itemText(kind); },
                             model + " icon", "アイコン(" + model + ")"});
        }
        // The three page tabs carry model names that are the same in both languages.
        for (int page = 0; page < 3; ++page) {
            const QString model = QStringList{"A3012CA", "A5403CA", "A5503SA"}[page];
            texts.push_back(
                {"page " + std::to_string(page), [page] { return Form2->PageControl->tabText(page); }, model, model});
        }
        return texts;
    }

    testing::ScriptedModals modals;
    testing::TempDir dir;
};

TEST_F(WindowTextsTest, EveryTextIsEnglishOrTheSystemsJapanese) {
    for (Language language : {Language::English, Language::Japanese}) {
        // The language scope is set before CreateWindows, so the windows and the table built
        // afterwards both belong to this language.
        testing::LanguageScope spoken(language);
        CreateWindows();
        // The table reads ComboKind items 0 to 12, so the combo must hold exactly 13 items before
        // any text is compared.
        ASSERT_EQ(Form1->ComboKind->count(), 13);
        for (const WindowText& text : Texts()) {
            EXPECT_EQ(text.read(), language == Language::English ? text.english : text.japanese)
                << text.name << (language == Language::English ? " in English" : " in Japanese");
        }
    }
}

}  // namespace
}  // namespace norvaldi

#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QWidget>

#include "desktop/file_dialog.h"
#include "icontool/icon_tool_window.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace norvaldi {

class TFileList;
class TUniformListView;

// The main window: the batch tagger. It collects PNG file paths (open dialog, files dropped
// from a file manager, command-line arguments) and rewrites every selected file's text
// chunks for the chosen kind, one log line per file.
class TForm1 : public QWidget, public TSheetTagger {
    Q_DECLARE_TR_FUNCTIONS(TForm1)

public:
    TForm1();
    ~TForm1() override;

    // Controls, public so that the window tests reach them.
    TOpenDialog OpenDialog;
    QSplitter* Splitter1;
    QWidget* PanelMain;
    TUniformListView* ListBox;
    QWidget* PanelCenter;
    QPushButton* ButtonAdd;
    QComboBox* ComboKind;
    QPushButton* ButtonConvert;
    QPushButton* ButtonDelete;
    QPlainTextEdit* Log;
    QPushButton* ButtonTool;
    QCheckBox* CheckCopyright;
    // True while no batch runs and as soon as a stop is requested; the icon tool sets it to
    // false around its own conversions.
    bool Stopped = true;
    // How often a running batch brings the list, the log and the title up to date: about a
    // screen frame, so that a long batch shows its progress as fast as a person can follow it
    // rather than repainting for every file. Zero does it whenever messages are handled.
    std::chrono::milliseconds RefreshInterval{16};

    void FormCreate();
    // Files dropped from a file manager, taken as the command line's are (OpenFiles).
    void WMDropFiles(const std::vector<std::string>& files);
    void ButtonAddClick();
    void ButtonDeleteClick();
    void ButtonToolClick();
    void ButtonConvertClick();

    // Rewrites one file for the kind; the result code of the tag rewriter. Reads
    // CheckCopyright at every image header and Stopped before every chunk, and handles
    // pending messages after every chunk.
    std::uint8_t ConvertFile(const std::string& fileName, std::uint8_t kind);
    void SetStopped(bool stopped) override { Stopped = stopped; }
    ConvertHooks TagHooks() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class TBatchRun;

    // What a batch has done that the list and the log do not show yet.
    struct TUnshownOutcome {
        std::vector<std::string> logLines;     // oldest first
        std::vector<std::uint64_t> converted;  // entries to remove
        std::vector<std::uint64_t> failed;     // entries to deselect
    };

    void CreateControls();
    void CreateListArea();
    void CreateButtonRow();
    void CreateLog();
    void NameForScreenReaders();
    void ConnectHandlers();
    // PNG files (and whatever else is not an icon file) are listed, selected; a folder lists
    // its PNG files; the last icon file opens in the icon tool, on its A5503SA page.
    void OpenFiles(const std::vector<std::string>& paths);
    void OpenIconFileLater(const std::string& fileName);
    void ConvertEntry(int row, TBatchRun& batch);
    void ShowBatchOutcome();
    void LogFoldersWithoutPng(const std::vector<std::string>& folders);
    void InsertLogLines(const std::vector<std::string>& oldestFirst);
    // Lines, newest first and each with its line break, above all the log holds.
    void InsertLogText(const QString& lines);

    TFileList* fileList_;  // owned by ListBox
    TUnshownOutcome unshown_;
};

extern TForm1* Form1;

// Creates the program's windows, the main window first, and lets the icon tool tag its
// sheets through the main window.
void CreateForms();

}  // namespace norvaldi

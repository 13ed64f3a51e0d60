#include "app/main_window.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "app/file_list.h"
#include "app/incoming_files.h"
#include "desktop/application.h"
#include "desktop/controls.h"
#include "desktop/file_names.h"
#include "desktop/fonts.h"
#include "desktop/handler_guard.h"
#include "desktop/uniform_list_view.h"
#include "icontool/icon_tool_window.h"
#include "platform/path.h"
#include "tagger/tag_rewriter.h"

namespace norvaldi {

TForm1* Form1 = nullptr;

namespace {

constexpr int kClientWidth = 380;
constexpr int kClientHeight = 200;
constexpr int kFontHeight = 12;
constexpr int kItemHeight = 12;
constexpr int kPanelCenterHeight = 35;
constexpr int kLogHeight = 90;
constexpr int kSplitterHeight = 3;
constexpr int kSplitterMinSize = 35;  // neither the list area nor the log shrinks below it

const char* const kWindowTitle = "norvaldi";

QString ConvertCaption() { return TForm1::tr("&Convert"); }
QString StopCaption() { return TForm1::tr("&Stop"); }

// The item index is the kind code of the tag rewriter; PENCK is the W31H handset. The model
// comes first in English, so that it shows in the narrow list.
// clang-format off
constexpr std::array<const char*, kKindCount> kKindItems = {
    QT_TRANSLATE_NOOP("TForm1", "Automatic"),
    QT_TRANSLATE_NOOP("TForm1", "A3012CA icon"),
    QT_TRANSLATE_NOOP("TForm1", "A5302CA icon"),
    QT_TRANSLATE_NOOP("TForm1", "A5401CA icon"),
    QT_TRANSLATE_NOOP("TForm1", "W21H icon"),
    QT_TRANSLATE_NOOP("TForm1", "A5403CA icon"),
    QT_TRANSLATE_NOOP("TForm1", "A5406CA icon"),
    QT_TRANSLATE_NOOP("TForm1", "A5407CA icon"),
    QT_TRANSLATE_NOOP("TForm1", "W22H icon"),
    QT_TRANSLATE_NOOP("TForm1", "PENCK icon"),
    QT_TRANSLATE_NOOP("TForm1", "Frame"),
    QT_TRANSLATE_NOOP("TForm1", "Stamp"),
    QT_TRANSLATE_NOOP("TForm1", "Plain PNG"),
};
// clang-format on

bool IsEnterKey(const QKeyEvent& event) {
    bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

QVBoxLayout* MakeColumn(QWidget* parent) {
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QString ProgressTitle(int done, int total) {
    //: The main window's title while a batch runs: the program's name, the files converted so
    //: far and the files the batch converts.
    return TForm1::tr("%1 - %2 / %3").arg(QString::fromUtf8(kWindowTitle)).arg(done).arg(total);
}

}  // namespace

// A batch's running state: Stopped false, the Stop caption and the progress in the title while
// it lives, idle again however the batch ends, an exception included. What the batch has done
// reaches the list, the log and the title at every refresh, and all of it at the end.
class TForm1::TBatchRun {
public:
    TBatchRun(TForm1& form, int total) : form_(form), total_(total) {
        form_.Stopped = false;
        form_.ButtonConvert->setText(StopCaption());
        form_.setWindowTitle(ProgressTitle(done_, total_));
        refresh_.setInterval(form_.RefreshInterval);
        QObject::connect(&refresh_, &QTimer::timeout, &refresh_, [this] { Refresh(); });
        refresh_.start();
    }
    ~TBatchRun() {
        refresh_.stop();
        form_.ShowBatchOutcome();
        form_.Stopped = true;
        form_.ButtonConvert->setText(ConvertCaption());
        form_.setWindowTitle(QString::fromUtf8(kWindowTitle));
    }
    TBatchRun(const TBatchRun&) = delete;
    TBatchRun& operator=(const TBatchRun&) = delete;

    void FileDone() { ++done_; }

private:
    void Refresh() {
        form_.ShowBatchOutcome();
        form_.setWindowTitle(ProgressTitle(done_, total_));
    }

    TForm1& form_;
    int total_;
    int done_ = 0;
    QTimer refresh_;
};

TForm1::TForm1() {
    CreateControls();
    ConnectHandlers();
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    setWindowTitle(QString::fromUtf8(kWindowTitle));
    setFont(MakeFont(kFontPGothic, kFontHeight));
    Splitter1 = new QSplitter(Qt::Vertical, this);
    MakeColumn(this)->addWidget(Splitter1);
    CreateListArea();
    CreateButtonRow();
    CreateLog();

    Splitter1->setHandleWidth(kSplitterHeight);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setOpaqueResize(true);
    Splitter1->setStretchFactor(0, 1);  // a taller window gives the list the room; the log keeps its height
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({kClientHeight - kSplitterHeight - kLogHeight, kLogHeight});

    NameForScreenReaders();
    SetTabOrder({ListBox, ButtonAdd, ButtonDelete, ButtonTool, ComboKind, CheckCopyright, ButtonConvert, Log});

    OpenDialog.Title = tr("Add Files").toStdString();
    OpenDialog.Filter = PngFileFilter();
    OpenDialog.Options =
        ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist | ofNoReadOnlyReturn | ofEnableSizing;

    resize(kClientWidth, kClientHeight);
    CenterOnScreen(*this);
}

void TForm1::CreateListArea() {
    PanelMain = new QWidget(Splitter1);
    PanelMain->setMinimumHeight(kSplitterMinSize);
    ListBox = new TUniformListView(kItemHeight, PanelMain);
    ListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Any height down to none, so that the splitter's minimum leaves the whole button row: a
    // minimum height of 0 would count as unset and the list's size hint would decide.
    ListBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    ListBox->setAttribute(Qt::WA_InputMethodEnabled, false);
    fileList_ = new TFileList(*ListBox);
    PanelCenter = new QWidget(PanelMain);
    PanelCenter->setFixedHeight(kPanelCenterHeight);
    QVBoxLayout* column = MakeColumn(PanelMain);
    column->addWidget(ListBox);
    column->addWidget(PanelCenter);
}

void TForm1::CreateButtonRow() {
    ButtonAdd = MakeButton(PanelCenter, tr("&Add"), {5, 5, 50, 25});
    ButtonDelete = MakeButton(PanelCenter, tr("&Delete"), {55, 5, 50, 25});
    ButtonTool = MakeButton(PanelCenter, tr("&Tool"), {110, 5, 50, 25});
    ComboKind = new QComboBox(PanelCenter);
    ComboKind->setGeometry(165, 10, 100, 20);
    for (const char* item : kKindItems) ComboKind->addItem(tr(item));
    SetItemHeight(*ComboKind->view(), kItemHeight);
    CheckCopyright = new QCheckBox(QStringLiteral("C"), PanelCenter);
    CheckCopyright->setGeometry(270, 15, 25, 12);
    // Qt's usual box and gap would leave no room for the caption in 25 pixels.
    CheckCopyright->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 3px; } QCheckBox::indicator { width: 12px; height: 12px; }"));
    ButtonConvert = MakeButton(PanelCenter, ConvertCaption(), {300, 5, 75, 25});
    ButtonConvert->setDefault(true);
}

void TForm1::CreateLog() {
    Log = new QPlainTextEdit(Splitter1);
    Log->setMinimumHeight(kSplitterMinSize);
    Log->setFont(MakeFont(kFontGothic, kFontHeight));
    Log->setReadOnly(true);
    Log->setUndoRedoEnabled(false);  // a log that only grows needs no history
    Log->setLineWrapMode(QPlainTextEdit::NoWrap);
    Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Log->setAttribute(Qt::WA_InputMethodEnabled, false);
    Log->setPlainText(QStringLiteral("\nQemo software - norvaldi ver." NORVALDI_VERSION "\n" NORVALDI_HOMEPAGE));
}

// The buttons' captions name them; the controls without one are named here.
void TForm1::NameForScreenReaders() {
    ListBox->setAccessibleName(tr("Files"));
    ComboKind->setAccessibleName(tr("Kind"));
    // A screen reader on Linux names a drop-down list by its current item; this says what it chooses.
    ComboKind->setAccessibleDescription(tr("The kind the files are tagged for."));
    CheckCopyright->setAccessibleName(tr("Copyright"));
    CheckCopyright->setAccessibleDescription(tr("Also writes a Copyright text chunk into each file."));
    Log->setAccessibleName(tr("Log"));
}

void TForm1::ConnectHandlers() {
    ConnectHandler(ButtonAdd, &QPushButton::clicked, this, &TForm1::ButtonAddClick);
    ConnectHandler(ButtonDelete, &QPushButton::clicked, this, &TForm1::ButtonDeleteClick);
    ConnectHandler(ButtonTool, &QPushButton::clicked, this, &TForm1::ButtonToolClick);
    ConnectHandler(ButtonConvert, &QPushButton::clicked, this, &TForm1::ButtonConvertClick);
}

void TForm1::FormCreate() {
    setAcceptDrops(true);
    Stopped = true;
    if (ComboKind->count() > 0) ComboKind->setCurrentIndex(0);
    const std::vector<std::string>& arguments = Application->Arguments();
    OpenFiles(arguments);
    if (!arguments.empty()) OpenDialog.InitialDir = ExtractFileDir(arguments.front());
}

void TForm1::WMDropFiles(const std::vector<std::string>& files) { OpenFiles(files); }

void TForm1::OpenFiles(const std::vector<std::string>& paths) {
    const TIncomingFiles incoming = SortIncomingFiles(paths);
    fileList_->Append(incoming.ListEntries);
    LogFoldersWithoutPng(incoming.FoldersWithoutPng);
    if (incoming.IconFile) OpenIconFileLater(*incoming.IconFile);
}

// A folder that adds nothing to the list would otherwise leave the user wondering.
void TForm1::LogFoldersWithoutPng(const std::vector<std::string>& folders) {
    if (folders.empty()) return;
    ShowBatchOutcome();  // a running batch's lines first, so that the log stays in order
    QString lines;
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        lines += tr("The folder %1 holds no PNG files.").arg(QtFileName(*folder));
        lines += '\n';
    }
    InsertLogText(lines);
}

// Later, once the event in hand is over: at start-up the windows are shown by then, and a
// file manager is not kept waiting for its drop while a message box asks about the file.
void TForm1::OpenIconFileLater(const std::string& fileName) {
    QMetaObject::invokeMethod(
        this,
        [fileName] {
            RunHandler([&] {
                if (Form2 != nullptr) Form2->OpenIconFile(fileName);
            });
        },
        Qt::QueuedConnection);
}

void TForm1::ButtonAddClick() {
    OpenDialog.FileName = kPngFileNamePattern;
    if (!OpenDialog.Execute()) return;
    fileList_->Append(OpenDialog.Files);
}

// During a batch the list is first brought up to date, so that entries already converted are
// gone and failed ones deselected before the selection is read.
void TForm1::ButtonDeleteClick() {
    ShowBatchOutcome();
    fileList_->RemoveSelected();
}

void TForm1::ButtonToolClick() { Form2->ShowInFront(); }

void TForm1::ButtonConvertClick() {
    if (!Stopped) {  // a batch is running: this click asks it to stop
        Stopped = true;
        return;
    }
    if (ComboKind->currentIndex() < 0) ComboKind->setCurrentIndex(0);
    TBatchRun batch(*this, fileList_->SelectedCount());
    // Last entry first. Handlers run nested while files are converted and may remove or add
    // entries, so the next entry is looked up afresh from the one before; entries added
    // meanwhile lie below the walk and wait for the next batch.
    std::uint64_t previous = TFileList::kPastTheLastId;
    while (!Stopped) {
        int row = fileList_->LastRowBefore(previous);
        if (row < 0) break;
        previous = fileList_->Entry(row).id;
        if (fileList_->IsSelected(row)) ConvertEntry(row, batch);
    }
}

void TForm1::ConvertEntry(int row, TBatchRun& batch) {
    // The entry may be gone once the file is converted: messages are handled meanwhile.
    const TFileEntry entry = fileList_->Entry(row);
    auto kind = static_cast<std::uint8_t>(std::max(ComboKind->currentIndex(), 0));
    std::uint8_t result = ConvertFile(entry.fileName, kind);
    if (result != kResultStopped) {  // a stopped file is untouched and stays selected, unlogged
        unshown_.logLines.push_back(ConvertLogLine(result, entry.fileName));
        (ConvertSucceeded(result) ? unshown_.converted : unshown_.failed).push_back(entry.id);
        batch.FileDone();
    }
    Application->ProcessMessages();
}

void TForm1::ShowBatchOutcome() {
    TUnshownOutcome outcome = std::exchange(unshown_, {});
    if (!outcome.logLines.empty()) InsertLogLines(outcome.logLines);
    fileList_->Deselect(outcome.failed);
    fileList_->Remove(outcome.converted);
}

ConvertHooks TForm1::TagHooks() {
    return ConvertHooks{
        [this] { return CheckCopyright->isChecked(); },
        [this] { return Stopped; },
        [] { Application->ProcessMessages(); },
    };
}

std::uint8_t TForm1::ConvertFile(const std::string& fileName, std::uint8_t kind) {
    return norvaldi::ConvertFile(fileName, kind, TagHooks());
}

// All lines in one insertion: the newest on top, the three start lines staying at the bottom.
void TForm1::InsertLogLines(const std::vector<std::string>& oldestFirst) {
    QString text;
    for (auto line = oldestFirst.rbegin(); line != oldestFirst.rend(); ++line) {
        text += QtFileName(*line);  // a line holds a path's bytes
        text += '\n';
    }
    InsertLogText(text);
}

void TForm1::InsertLogText(const QString& lines) {
    QTextCursor(Log->document()).insertText(lines);  // a new cursor stands at the start
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    RunHandler([&] {
        // Qt has default buttons in dialogs only: Enter that no control took presses Convert.
        if (IsEnterKey(*event)) {
            ButtonConvert->click();
        } else {
            QWidget::keyPressEvent(event);
        }
    });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    RunHandler([&] {
        if (event->mimeData() != nullptr && !DroppedFiles(*event->mimeData()).empty()) event->acceptProposedAction();
    });
}

void TForm1::dropEvent(QDropEvent* event) {
    RunHandler([&] {
        event->acceptProposedAction();
        if (event->mimeData() != nullptr) WMDropFiles(DroppedFiles(*event->mimeData()));
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    RunHandler([&] {
        Stopped = true;  // a running batch ends at its next check, its current file untouched
        QWidget::closeEvent(event);
    });
}

void CreateForms() {
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Form2->Tagger = Form1;
}

}  // namespace norvaldi

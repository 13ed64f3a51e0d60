#include "desktop/qt_modal_runner.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <utility>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include "desktop/application.h"
#include "desktop/file_dialog.h"
#include "desktop/file_names.h"

namespace norvaldi {

namespace {

constexpr std::array<std::pair<unsigned, QMessageBox::StandardButtons>, 6> kButtonSets = {{
    {MB_OK, QMessageBox::Ok},
    {MB_OKCANCEL, QMessageBox::Ok | QMessageBox::Cancel},
    {MB_ABORTRETRYIGNORE, QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore},
    {MB_YESNOCANCEL, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
    {MB_YESNO, QMessageBox::Yes | QMessageBox::No},
    {MB_RETRYCANCEL, QMessageBox::Retry | QMessageBox::Cancel},
}};

constexpr std::array<std::pair<unsigned, QMessageBox::Icon>, 4> kIcons = {{
    {MB_ICONSTOP, QMessageBox::Critical},
    {MB_ICONQUESTION, QMessageBox::Question},
    {MB_ICONWARNING, QMessageBox::Warning},
    {MB_ICONINFORMATION, QMessageBox::Information},
}};

constexpr std::array<std::pair<QMessageBox::StandardButton, int>, 7> kAnswers = {{
    {QMessageBox::Ok, IDOK},
    {QMessageBox::Cancel, IDCANCEL},
    {QMessageBox::Abort, IDABORT},
    {QMessageBox::Retry, IDRETRY},
    {QMessageBox::Ignore, IDIGNORE},
    {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO},
}};

template <class Table, class Key>
auto Lookup(const Table& table, Key key, typename Table::value_type::second_type otherwise) {
    for (const auto& [tableKey, value] : table) {
        if (tableKey == key) return value;
    }
    return otherwise;
}

// Qt's form of a filter pair is "description (patterns)". The program's "*.*" means every
// file, which on this system is "*" (many names here have no dot).
QStringList QtNameFilters(const std::vector<TFileFilter>& filters) {
    QStringList nameFilters;
    for (const TFileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns) {
            patterns << (pattern == "*.*" ? QStringLiteral("*") : QString::fromStdString(pattern));
        }
        nameFilters << QString::fromStdString(filter.description) + " (" + patterns.join(' ') + ")";
    }
    return nameFilters;
}

bool MayWrite(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

// Qt's file dialog, which with ofNoReadOnlyReturn refuses an existing file that may not be
// written or whose folder may not be written (a rewrite replaces the file through its folder).
class TFileDialogWindow : public QFileDialog {
public:
    TFileDialogWindow(QWidget* parent, bool refuseReadOnly) : QFileDialog(parent), refuseReadOnly_(refuseReadOnly) {}

    void accept() override {
        if (refuseReadOnly_ && RefusedReadOnlyFile()) return;
        QFileDialog::accept();
    }

private:
    bool RefusedReadOnlyFile() {
        for (const QString& file : selectedFiles()) {
            QFileInfo info(file);
            if (info.isFile() && !(MayWrite(file) && MayWrite(info.absolutePath()))) {
                QMessageBox::warning(this, windowTitle(),
                                     file + QStringLiteral("\nこのファイルには書き込めません。別のファイルを選んでください。"));
                return true;
            }
        }
        return false;
    }

    bool refuseReadOnly_;
};

void Configure(QFileDialog& dialog, const TFileDialogRequest& request) {
    bool open = request.kind == TFileDialogKind::Open;
    dialog.setOption(QFileDialog::DontUseNativeDialog);  // the same dialog everywhere, checks included
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    if (open && (request.options & ofAllowMultiSelect)) {
        dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if (open && (request.options & ofFileMustExist)) {
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.options & ofOverwritePrompt));

    QStringList nameFilters = QtNameFilters(ParseFilter(request.filter));
    if (!nameFilters.isEmpty()) {
        dialog.setNameFilters(nameFilters);
        int index = request.filterIndex >= 1 && request.filterIndex <= nameFilters.size() ? request.filterIndex : 1;
        dialog.selectNameFilter(nameFilters[index - 1]);
    }
    if (!request.initialDir.empty()) dialog.setDirectory(QtFileName(request.initialDir));
    if (!request.defaultExt.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExt));
    // A wildcard name such as "*.png" stays in the name box; typed again, it filters the list.
    if (!request.fileName.empty()) dialog.selectFile(QtFileName(request.fileName));
}

}  // namespace

std::optional<std::vector<std::string>> TQtModalRunner::RunFileDialog(const TFileDialogRequest& request) {
    TFileDialogWindow dialog(QApplication::activeWindow(), (request.options & ofNoReadOnlyReturn) != 0);
    Configure(dialog, request);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> files;
    for (const QString& file : dialog.selectedFiles()) files.push_back(NativeFileName(file));
    return files;
}

int TQtModalRunner::RunMessageBox(const TMessageBoxRequest& request) {
    QMessageBox box(Lookup(kIcons, request.flags & MB_ICONMASK, QMessageBox::NoIcon),
                    QString::fromStdString(request.caption), QString::fromStdString(request.text),
                    Lookup(kButtonSets, request.flags & MB_BUTTONMASK, QMessageBox::StandardButtons(QMessageBox::Ok)),
                    QApplication::activeWindow());
    box.exec();
    return Lookup(kAnswers, box.standardButton(box.clickedButton()), IDCANCEL);
}

void TQtModalRunner::ReportException(const std::string& message) {
    if (QApplication::instance() == nullptr) {  // the failure came before there was a screen to show it on
        std::fprintf(stderr, "%s\n", message.c_str());
        return;
    }
    RunMessageBox({message, application_.Title(), MB_OK | MB_ICONSTOP});
}

}  // namespace norvaldi

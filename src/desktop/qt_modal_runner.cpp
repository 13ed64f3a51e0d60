#include "desktop/qt_modal_runner.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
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

// What ofNoReadOnlyReturn refuses: an existing file that may not be written, or whose folder
// may not be written (a rewrite replaces the file through its folder).
std::optional<QString> FirstReadOnlyFile(const QStringList& files) {
    for (const QString& file : files) {
        QFileInfo info(file);
        if (info.isFile() && !(MayWrite(file) && MayWrite(info.absolutePath()))) return file;
    }
    return std::nullopt;
}

void RefuseReadOnlyFile(const QFileDialog& dialog, const QString& file) {
    QMessageBox::warning(
        dialog.parentWidget(), dialog.windowTitle(),
        QCoreApplication::translate("TQtModalRunner", "%1\nThis file cannot be written. Choose another file.")
            .arg(file));
}

void Configure(QFileDialog& dialog, const TFileDialogRequest& request) {
    bool open = request.kind == TFileDialogKind::Open;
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
    // The desktop's own dialog where the platform theme has one, Qt's elsewhere.
    QFileDialog dialog(QApplication::activeWindow());
    Configure(dialog, request);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        // A desktop's dialog cannot be told to refuse read-only files, so the refusal comes
        // after it returns, and the dialog asks again in that file's folder.
        const std::optional<QString> refused =
            (request.options & ofNoReadOnlyReturn) != 0 ? FirstReadOnlyFile(chosen) : std::nullopt;
        if (!refused) {
            std::vector<std::string> files;
            for (const QString& file : chosen) files.push_back(NativeFileName(file));
            return files;
        }
        RefuseReadOnlyFile(dialog, *refused);
        dialog.setDirectory(QFileInfo(*refused).absolutePath());
    }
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

/*
 * Turns "description|pattern" filter strings into pairs, and runs a file dialog through whichever
 * modal runner the application has installed. Execute packs the public settings into a request, so
 * a test runner sees exactly what a real dialog would get. A cancel or an empty answer leaves
 * Files and FileName as they were.
 */
#include "desktop/file_dialog.h"

#include <QCoreApplication>

#include "desktop/application.h"

namespace norvaldi {

namespace {

// This always yields at least one part: "a||b" gives "a", "", "b", and an empty text gives one
// empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

std::string PngFileFilter() {
    return QCoreApplication::translate("TFileDialog", "PNG files (*.png)|*.png|All files (*.*)|*.*").toStdString();
}

std::vector<TFileFilter> ParseFilter(std::string_view filter) {
    std::vector<TFileFilter> filters;
    if (filter.empty()) return filters;
    std::vector<std::string_view> parts = Split(filter, '|');
    // Steps two parts at a time, so an odd last part, a description without patterns, is dropped:
    // "A|*.a|B" gives one pair.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFileFilter entry{std::string(parts[i]), {}};
        for (std::string_view pattern : Split(parts[i + 1], ';')) {
            if (!pattern.empty()) entry.patterns.emplace_back(pattern);
        }
        filters.push_back(std::move(entry));
    }
    return filters;
}

bool TFileDialog::Execute() {
    TFileDialogRequest request{kind_, Title, Filter, FilterIndex, InitialDir, FileName, DefaultExt, Options};
    std::optional<std::vector<std::string>> chosen = Application->ModalRunner().RunFileDialog(request);
    // An empty list counts as a cancel, so Files.front() below always has a file.
    if (!chosen || chosen->empty()) return false;
    Files = std::move(*chosen);
    FileName = Files.front();
    return true;
}

}  // namespace norvaldi

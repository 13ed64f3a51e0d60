#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "desktop/modal_runner.h"

namespace norvaldi {

// What the windows' dialogs for PNG files offer, in the user's language: PNG files first, any
// file second.
std::string PngFileFilter();
// The name those dialogs start with: it lists the PNG files of the folder.
inline constexpr char kPngFileNamePattern[] = "*.png";

// One pair of a dialog filter: its description and its patterns.
struct TFileFilter {
    std::string description;
    std::vector<std::string> patterns;
};

// Splits "description|pattern|description|pattern" into pairs; several patterns of one pair
// are separated by ';'. A description without a pattern part is dropped.
std::vector<TFileFilter> ParseFilter(std::string_view filter);

// The settings that the program gives a file dialog before it runs it, and what the user chose.
class TFileDialog {
public:
    virtual ~TFileDialog() = default;

    std::string Title;
    std::string Filter;
    int FilterIndex = 1;  // the pair selected first, counted from 1
    std::string InitialDir;
    std::string FileName;  // the name shown at start; after a confirmed run, the first file chosen
    std::string DefaultExt;
    unsigned Options = ofHideReadOnly | ofEnableSizing;
    std::vector<std::string> Files;  // after a confirmed run, every file chosen, in order

    // Runs the dialog modally; false when the user cancelled (Files and FileName then stay).
    bool Execute();

protected:
    explicit TFileDialog(TFileDialogKind kind) : kind_(kind) {}

private:
    TFileDialogKind kind_;
};

class TOpenDialog : public TFileDialog {
public:
    TOpenDialog() : TFileDialog(TFileDialogKind::Open) {}
};

class TSaveDialog : public TFileDialog {
public:
    TSaveDialog() : TFileDialog(TFileDialogKind::Save) {}
};

}  // namespace norvaldi

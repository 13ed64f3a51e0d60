#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QFrame>
#include <QWidget>

#include "desktop/file_dialog.h"
#include "platform/stream.h"
#include "sheet/sheet_composer.h"
#include "sheet/sheet_families.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace norvaldi {

class TImage;
class TSheetComposerWindow;

// One slot of the composer: what the sheet holds in the slot's cell, its number, and a frame
// when it is the current slot. Takes dropped picture files and the composer's keys.
class TComposerSlot : public QFrame {
public:
    TComposerSlot(TSheetComposerWindow& composer, std::size_t slot, QSize thumbnail, QWidget* parent);

    std::size_t Slot() const { return slot_; }
    void Show(const QImage& cell, bool current);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TSheetComposerWindow& composer_;
    std::size_t slot_;
    QSize thumbnail_;
    QImage cell_;
    bool current_ = false;
};

// A window that composes one family's sheet from single pictures, as compose does on the
// command line: the family's slots laid out as the sheet lays out their cells, the choices
// that size and colour the pictures, and the page's preview of the sheet, redrawn at every
// change. It saves the sheet as compose saves it, or hands it to the page.
class TSheetComposerWindow : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TSheetComposerWindow)

public:
    TSheetComposerWindow(TSheetFamily family, QWidget* parent);
    ~TSheetComposerWindow() override;

    // Controls, public so that the window tests reach them.
    std::vector<TComposerSlot*> Slots;  // in fill order
    QComboBox* ComboIcons = nullptr;    // the A5503SA sheet's number of icons; null elsewhere
    QComboBox* ComboSizing;
    QCheckBox* CheckTransparent;
    QLineEdit* EditTransparent;
    QLineEdit* EditBackground;
    QCheckBox* CheckPalette;
    QSpinBox* SpinColours;
    QCheckBox* CheckDither;
    TImage* Preview;
    QPushButton* ButtonOpen;
    QPushButton* ButtonEmpty;
    QPushButton* ButtonUndo;
    QPushButton* ButtonSave;
    QPushButton* ButtonUse;

    TOpenDialog OpenDialog;
    TSaveDialog SaveDialog;

    // Hands the composed sheet, encoded as a PNG file in memory, to the page.
    std::function<void(TMemoryStream& png)> OnUse;

    const TSheetComposer& Composer() const { return composer_; }
    const TComposedSheet& Composed() const { return composed_; }

    // Reads the files and places them from slot on, in order; a file that cannot be read is
    // reported with the reader's error and leaves its slot as it was.
    void PlaceFiles(std::size_t slot, const std::vector<std::string>& files);
    // The keys of the current slot: arrows move, Enter chooses files for it, Delete empties it.
    void SlotKeyDown(int qtKey);
    void SetCurrentSlot(std::size_t slot);
    void ChooseFiles();
    void EmptySlot();
    void Undo();
    void Save();
    void Use();

private:
    void CreateControls();
    QWidget* CreateSlots();
    QWidget* CreateChoices();
    QWidget* CreateButtons();
    void CreateShortcuts();
    void ConnectHandlers();
    void NameControls();
    void RebuildSlots();
    void IconsChange();
    void ChoicesChange();
    // Composes the sheet again and shows it.
    void Recompose();
    // Draws the preview with the cursor on the current slot's cell, and the slots.
    void ShowSheet();
    void ShowSlots();
    void NameSlot(TComposerSlot& slot);

    TSheetComposer composer_;
    TComposedSheet composed_;
    QHBoxLayout* layout_ = nullptr;
    QWidget* slotArea_ = nullptr;
    std::vector<QGroupBox*> slotGroups_;
};

}  // namespace norvaldi

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include <QCoreApplication>
#include <QWidget>

#include "desktop/file_dialog.h"
#include "platform/bitmap.h"
#include "sheet/sheet_families.h"
#include "tagger/tag_rewriter.h"  // the kinds the sheets are tagged with

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace norvaldi {

class TImage;
class TKeyReceiver;
class TMemoryStream;
class TSheetComposerWindow;
class TZYLPNG;

// What the icon tool needs of the main window to tag a saved sheet: what its tag rewriter asks
// (the copyright choice, the stop flag, the event loop) and its stop flag (the main window
// implements it; the icon tool does not know the main window).
class TSheetTagger {
public:
    virtual ~TSheetTagger() = default;
    virtual void SetStopped(bool stopped) = 0;
    virtual ConvertHooks TagHooks() = 0;
};

// The icon tool window. Created hidden at start-up and shown by the main window's Tool
// button; closing it only hides it, so whatever it holds survives until it is shown again.
// One page per handset: each previews an icon sheet on the handset's screen with a menu
// cursor that the arrow keys move; the pages share the loaded sheet and the cursor.
class TForm2 : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(TForm2)

public:
    TForm2();
    ~TForm2() override;

    // Controls, public so that the window tests reach them.
    QTabWidget* PageControl;
    QWidget* Tab3012;
    TImage* Image3012;
    TImage* ImageCursor;
    TImage* Image1;
    TImage* Image2;
    QPushButton* ButtonLoad3012;
    TKeyReceiver* Edit3012;
    QGroupBox* GroupOne3012;
    QLabel* LabelOneSmall;
    QLabel* LabelOneBig;
    QLineEdit* EditOneSmall;
    QLineEdit* EditOneBig;
    QPushButton* ButtonOneSmall;
    QPushButton* ButtonOneBig;
    QPushButton* ButtonOne3012;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;

    QWidget* Tab5403;
    TImage* Image5403;
    QPushButton* ButtonLoad5403;
    QGroupBox* GroupConv;
    QPushButton* ButtonConv5403;
    QGroupBox* GroupOne5403;
    QLabel* LabelOneBase;
    QLineEdit* EditOneBase;
    QPushButton* ButtonOneBase;
    QLabel* LabelOneSel;
    QLineEdit* EditOneSel;
    QPushButton* ButtonOneSel;
    QPushButton* ButtonOne5403;
    TKeyReceiver* Edit5403;

    QWidget* Tab5503;
    TImage* Image5503;
    QPushButton* ButtonLoad5503;
    QPushButton* ButtonConv5503;
    TKeyReceiver* Edit5503;

    TOpenDialog OpenDialog;
    TSaveDialog SaveDialog;

    // Shared by the pages.
    std::unique_ptr<TBitmap> WorkBitmap;  // the sheet last loaded on any page
    std::unique_ptr<TZYLPNG> WorkPng;     // loads into WorkBitmap; tells its transparent colour
    std::int32_t CursorCol = 1;
    std::int32_t CursorRow = 1;
    TSheetTagger* Tagger = nullptr;  // tags saved sheets; not owned
    // A composer per family, made when first opened; owned as child windows.
    std::array<TSheetComposerWindow*, 3> Composers{};

    void FormCreate();
    void FormShow();
    // Shows the window without blocking the others, or brings it forward when it is shown.
    void ShowInFront();
    // Shows the window on the A5503SA page with fileName loaded there, as that page's load
    // button loads the file the user chose.
    void OpenIconFile(const std::string& fileName);
    void PageControlChange();

    void ButtonOneSmallClick();
    void ButtonOneBigClick();
    void ButtonOneBaseClick();
    void ButtonOneSelClick();

    // Moves the cursor over the 3 x 4 grid for an arrow key; other keys leave it.
    void MoveCursor(int key);
    // Asks for a file name (".png" completed), saves the sheet there at level 9 without
    // interlacing and tags it with kind. A cancelled dialog writes nothing.
    void SaveSheet(TBitmap& sheet, std::uint8_t kind);
    // Draws a page's preview at the cursor as it stands: the page's key handler, given no key.
    void RedrawAtCursor(void (TForm2::*keyDown)(int& key));

    // The A3012CA page (page_3012.cpp).
    void ButtonLoad3012Click();
    void Edit3012KeyDown(int& key);
    void Image3012Click();
    void ButtonOne3012Click();

    // The A5403CA page (page_5403.cpp).
    void ButtonLoad5403Click();
    void Edit5403KeyDown(int& key);
    void Image5403Click();
    void ButtonOne5403Click();
    // Turns an A3012CA sheet into an A5403CA one by photographing the A3012CA preview.
    void ButtonConv5403Click();

    // The A5503SA page (page_5503.cpp). The cursor walks a 3 x 3 menu there; on a one-icon
    // sheet it is only the switch between the icon's two pictures.
    void ButtonLoad5503Click();
    void ButtonConv5503Click();
    void Edit5503KeyDown(int& key);
    void Image5503Click();

    // Composing a sheet from pictures (page_composer.cpp): opens the family's composer, and
    // takes the sheet it hands over as the family's page takes a loaded sheet.
    void OpenComposer(TSheetFamily family);
    void UseComposedSheet(TSheetFamily family, TMemoryStream& png);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateTab3012();
    void CreateGroupOne3012();
    void CreateTab5403();
    void CreateTab5503();
    void NameForScreenReaders();
    void ConnectHandlers();
    void ConnectPage5403();
    void ConnectPage5503();
    void LoadSheet5503(const std::string& fileName);
    // What the pages do once their sheet is in WorkBitmap: draw it, place and show the cursor.
    void ShowSheet3012();
    void ShowSheet5403();
    void ShowSheet5503();
    // Ctrl+N on the page and "New sheet from pictures..." in its previews' context menus.
    void AddComposerAction(QWidget& page, std::initializer_list<QWidget*> previews, TSheetFamily family);
    // Loads a sheet with load into a fresh WorkPng and WorkBitmap and keeps them when load
    // returns true; when it throws or returns false the last good sheet stays.
    bool LoadWorkSheet(const std::function<bool(TZYLPNG&)>& load);
    void LoadWorkSheet(const std::string& pngName);
    // Runs OpenDialog for PNG files; false when cancelled.
    bool ExecuteOpenDialog();
    void BrowseInto(QLineEdit& edit);
};

extern TForm2* Form2;

}  // namespace norvaldi

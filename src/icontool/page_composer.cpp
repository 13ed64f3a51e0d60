// Every page opens a composer for its family's sheets and takes the sheet it composes as if
// the page had loaded it.
#include <QAction>
#include <QTabWidget>

#include "desktop/handler_guard.h"
#include "icontool/composer_window.h"
#include "icontool/icon_tool_window.h"
#include "platform/stream.h"
#include "png/image.h"

namespace norvaldi {

// Creates one action owned by the page and adds it to the page and to each preview's context menu.
// Its New shortcut is limited to focus inside the page, so every page can carry its own action
// without clashes. Each trigger opens the composer of the family given here.
void TForm2::AddComposerAction(QWidget& page, std::initializer_list<QWidget*> previews, TSheetFamily family) {
    auto* action = new QAction(tr("New sheet from pictures…"), &page);
    action->setShortcut(QKeySequence::New);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    page.addAction(action);
    for (QWidget* preview : previews) {
        preview->setContextMenuPolicy(Qt::ActionsContextMenu);
        preview->addAction(action);
    }
    ConnectHandler(action, &QAction::triggered, this, [this, family] { OpenComposer(family); });
}

void TForm2::OpenComposer(TSheetFamily family) {
    // Each family has at most one composer, kept in Composers by the family's enum value and
    // created on the first request. Later requests only show, raise and activate the same window,
    // which keeps its state between uses.
    TSheetComposerWindow*& composer = Composers[static_cast<std::size_t>(family)];
    if (composer == nullptr) {
        composer = new TSheetComposerWindow(family, this);
        composer->OnUse = [this, family](TMemoryStream& png) { UseComposedSheet(family, png); };
    }
    composer->show();
    composer->raise();
    composer->activateWindow();
}

void TForm2::UseComposedSheet(TSheetFamily family, TMemoryStream& png) {
    // The page is picked by the family's enum value, so this array's order must follow
    // TSheetFamily's numbering.
    QWidget* pages[] = {Tab3012, Tab5403, Tab5503};
    PageControl->setCurrentWidget(pages[static_cast<std::size_t>(family)]);
    ShowInFront();
    // The loader reads the composed PNG from the stream and always returns true, so the load
    // counts as a success.
    LoadWorkSheet([&png](TZYLPNG& loader) {
        loader.LoadFromStream(png);
        return true;
    });
    // The page's own Show routine then redraws its preview, as after a file load on that page.
    switch (family) {
        case TSheetFamily::A3012CA: ShowSheet3012(); break;
        case TSheetFamily::A5403CA: ShowSheet5403(); break;
        case TSheetFamily::A5503SA: ShowSheet5503(); break;
    }
}

}  // namespace norvaldi

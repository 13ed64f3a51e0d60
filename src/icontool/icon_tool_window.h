#pragma once

#include <QWidget>

namespace norvaldi {

// The icon tool window. Created hidden at start-up and shown by the main window's Tool
// button; closing it only hides it, so whatever it holds survives until it is shown again.
class TForm2 : public QWidget {
public:
    TForm2();
};

extern TForm2* Form2;

}  // namespace norvaldi

// The A5403 page.
#include "icontool/icon_tool_window.h"

namespace norvaldi {

void TForm2::ConnectPage5403() {}

}  // namespace norvaldi

// The A5503 page.
#include "icontool/icon_tool_window.h"

namespace norvaldi {

void TForm2::ConnectPage5503() {}

}  // namespace norvaldi

#pragma once

namespace norvaldi {

// Tells screen readers about the controls that Qt cannot describe by itself: a picture control
// is an image, and a uniform list view a list whose items are read out one by one. Safe to call
// more than once.
void InstallAccessibleControls();

}  // namespace norvaldi

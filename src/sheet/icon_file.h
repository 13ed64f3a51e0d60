#pragma once

#include <string>

namespace norvaldi {

class TMemoryStream;
class TZYLPNG;

// Decodes an icon file into png's image: an .sli file or a plain PNG, as its first bytes tell;
// false for a file that is neither (a pipe or a device is left unread), and then png is
// untouched. The file is read once, whole. Raises the container's error when an .sli file's
// lengths lead outside it, and the reader's for a damaged PNG.
bool LoadIconFile(TZYLPNG& png, const std::string& fileName);
// The same for the bytes of an icon file already in memory.
bool LoadIconFile(TZYLPNG& png, TMemoryStream& file);

}  // namespace norvaldi

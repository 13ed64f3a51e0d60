#pragma once

#include <string>
#include <vector>

#include <QString>

class QMimeData;

namespace norvaldi {

// File names are the system's bytes inside the program; Qt shows and returns them as text.
QString QtFileName(const std::string& fileName);
std::string NativeFileName(const QString& fileName);

// The local paths of files and folders dragged from a file manager, in their order; links
// that do not name a local file are left out.
std::vector<std::string> DroppedFiles(const QMimeData& data);

}  // namespace norvaldi

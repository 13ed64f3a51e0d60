#include "desktop/file_names.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace norvaldi {

QString QtFileName(const std::string& fileName) {
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

std::string NativeFileName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

std::vector<std::string> DroppedFiles(const QMimeData& data) {
    std::vector<std::string> files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) files.push_back(NativeFileName(url.toLocalFile()));
    }
    return files;
}

}  // namespace norvaldi

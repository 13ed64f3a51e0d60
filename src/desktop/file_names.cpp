#include "desktop/file_names.h"

#include <QByteArray>
#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace norvaldi {

QString QtFileName(const std::string& fileName) { return QFile::decodeName(QByteArray::fromStdString(fileName)); }

std::string NativeFileName(const QString& fileName) { return QFile::encodeName(fileName).toStdString(); }

namespace {

// A link carries a name's bytes percent-encoded; taken from there rather than through text, a
// name that is not UTF-8 (Shift-JIS or Latin-1 from an old archive) keeps its bytes.
std::string LocalFileOf(const QUrl& url) {
    if (!url.host().isEmpty()) return NativeFileName(url.toLocalFile());
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

}  // namespace

std::vector<std::string> DroppedFiles(const QMimeData& data) {
    std::vector<std::string> files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) files.push_back(LocalFileOf(url));
    }
    return files;
}

}  // namespace norvaldi

#pragma once

#include <ostream>

#include <QString>
#include <QStringList>

// Lets GoogleTest print Qt's strings as text in failure messages instead of as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (qsizetype i = 0; i < list.size(); ++i) *out << (i == 0 ? "\"" : ", \"") << list[i].toStdString() << '"';
    *out << '}';
}

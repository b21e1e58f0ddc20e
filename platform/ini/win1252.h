#pragma once
// Exact Windows-1252 ("ANSI code page") conversion for the settings files and the text log.
// Qt 6.4 only knows Latin-1, which differs in 0x80-0x9F (euro sign, curly quotes, dashes).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace qv::ini {

QString decodeWindows1252(QByteArrayView bytes);

// Characters outside the code page become '?', as the Windows conversion does by default.
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) travel as
// the control characters of the same value, so that any byte string survives a round trip.
QByteArray encodeWindows1252(QStringView text);

}  // namespace qv::ini

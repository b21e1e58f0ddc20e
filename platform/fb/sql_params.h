#pragma once
// Turns ":NAME" parameters into the positional "?" the server understands.

#include <QString>
#include <QStringList>

namespace qv::fb {

struct ParsedSql {
    QString sql;             // the text sent to the server
    QStringList positions;   // upper-cased name per "?" in order ("" for a "?" written as such)
};

// Parameters are ":" followed by a letter, digit, "_" or "$" sequence, matched without
// regard to case; one name may appear several times. Texts in quotes ('...', "...") and
// comments (-- and /* */) are left alone. Procedure, trigger and function definitions carry
// no parameters (their bodies use ":variable"); in EXECUTE BLOCK only the header before the
// first top-level AS is searched.
ParsedSql parseNamedParams(const QString& sql);

}  // namespace qv::fb

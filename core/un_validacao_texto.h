#pragma once
// Texts checked against the column they go to before any write: a character the column's
// character set lacks, or more characters than it holds, is refused with a warning that
// names the field. The command box, the registration screens and the customer dialog all
// check through here.

#include "platform/fb/column_rules.h"

#include <QString>

#include <map>
#include <vector>

class TDBFuncoesFIB;

namespace qv {

inline const QString kMsgCaractereNaoAceito =
    QStringLiteral("O campo \"%1\" contém o caractere \"%2\", que o banco de dados não aceita.");
inline const QString kMsgTextoLongo = QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres.");

// Empty when every character of `texto` can be stored in the column; otherwise the warning
// for the field captioned `rotulo`. A control character is refused as one the column lacks
// (a pasted one would be stored unseen), except line breaks and tabs of a `multilinha` text.
QString verificarCaracteres(const QString& rotulo, const QString& texto, const qv::fb::ColumnRule& regra,
                            bool multilinha = false);
// Empty when `texto` is not longer than the column holds; otherwise the warning.
QString verificarComprimento(const QString& rotulo, const QString& texto, const qv::fb::ColumnRule& regra);
// Both checks, characters first.
QString verificarTexto(const QString& rotulo, const QString& texto, const qv::fb::ColumnRule& regra,
                       bool multilinha = false);

// The columns of the tables a screen writes, read from the catalogue once per table.
class TColunasBanco {
public:
    // `db` must outlive this object.
    explicit TColunasBanco(TDBFuncoesFIB& db);

    // The rule of a stored column; null when the table has no such column. A catalogue that
    // cannot be read throws qv::fb::Error and is read again at the next call.
    const qv::fb::ColumnRule* regra(const QString& tabela, const QString& coluna);
    // verificarTexto against TABLE.COLUMN; empty also for a column the catalogue lacks.
    QString verificar(const QString& rotulo, const QString& texto, const QString& tabela, const QString& coluna);

private:
    TDBFuncoesFIB& FDb;
    std::map<QString, std::vector<qv::fb::ColumnRule>> FTabelas;
};

}  // namespace qv

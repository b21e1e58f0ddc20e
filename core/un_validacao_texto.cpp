#include "core/un_validacao_texto.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"
#include "platform/fb/transaction.h"

namespace qv {

QString verificarTexto(const QString& rotulo, const QString& texto, const qv::fb::ColumnRule& regra)
{
    if (!regra.text) return {};
    if (const auto c = qv::fb::firstCharOutside(texto, regra.charSet)) {
        const char32_t caractere[] = {*c};
        return kMsgCaractereNaoAceito.arg(rotulo, QString::fromUcs4(caractere, 1));
    }
    if (regra.charLength > 0 && qv::fb::characterCount(texto) > regra.charLength)
        return kMsgTextoLongo.arg(rotulo).arg(regra.charLength);
    return {};
}

TColunasBanco::TColunasBanco(TDBFuncoesFIB& db) : FDb(db) {}

const qv::fb::ColumnRule* TColunasBanco::regra(const QString& tabela, const QString& coluna)
{
    const QString chave = tabela.trimmed().toUpper();
    auto it = FTabelas.find(chave);
    if (it == FTabelas.end()) {
        const auto& db = FDb.getDatabase();
        if (!db) throw qv::fb::Error::notAttached();
        qv::fb::TransactionOptions leitura;
        leitura.readOnly = true;
        qv::fb::Transaction t(*db, leitura);
        std::vector<qv::fb::ColumnRule> regras = qv::fb::readColumnRules(t, chave);
        t.commit();
        it = FTabelas.emplace(chave, std::move(regras)).first;
    }
    for (const qv::fb::ColumnRule& r : it->second)
        if (r.name.compare(coluna.trimmed(), Qt::CaseInsensitive) == 0) return &r;
    return nullptr;
}

QString TColunasBanco::verificar(const QString& rotulo, const QString& texto, const QString& tabela,
                                 const QString& coluna)
{
    const qv::fb::ColumnRule* r = regra(tabela, coluna);
    return r ? verificarTexto(rotulo, texto, *r) : QString();
}

}  // namespace qv

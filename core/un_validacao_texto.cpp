#include "core/un_validacao_texto.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"
#include "platform/fb/transaction.h"

namespace qv {

namespace {

bool controle(char32_t c, bool multilinha)
{
    if (multilinha && (c == U'\n' || c == U'\r' || c == U'\t')) return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// How the warning shows a character: a control character by its picture (it has no glyph).
QString visivel(char32_t c)
{
    if (c < 0x20) c += 0x2400;
    else if (c == 0x7F) c = 0x2421;
    else if (c >= 0x80 && c <= 0x9F) return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    const char32_t caractere[] = {c};
    return QString::fromUcs4(caractere, 1);
}

}  // namespace

QString verificarCaracteres(const QString& rotulo, const QString& texto, const qv::fb::ColumnRule& regra,
                            bool multilinha)
{
    if (!regra.text) return {};
    for (const char32_t c : texto.toUcs4())
        if (controle(c, multilinha)) return kMsgCaractereNaoAceito.arg(rotulo, visivel(c));
    if (const auto c = qv::fb::firstCharOutside(texto, regra.charSet)) return kMsgCaractereNaoAceito.arg(rotulo, visivel(*c));
    return {};
}

QString verificarComprimento(const QString& rotulo, const QString& texto, const qv::fb::ColumnRule& regra)
{
    if (!regra.text || regra.charLength <= 0 || qv::fb::characterCount(texto) <= regra.charLength) return {};
    return kMsgTextoLongo.arg(rotulo).arg(regra.charLength);
}

QString verificarTexto(const QString& rotulo, const QString& texto, const qv::fb::ColumnRule& regra, bool multilinha)
{
    const QString aviso = verificarCaracteres(rotulo, texto, regra, multilinha);
    return aviso.isEmpty() ? verificarComprimento(rotulo, texto, regra) : aviso;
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

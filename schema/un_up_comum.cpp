#include "schema/un_up_comum.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/error.h"

using namespace Qt::StringLiterals;

TUpComandos::TUpComandos(TSchemaContext& ctx) : TUpSQL(ctx.db, ctx.addLog), FCtx(ctx) {}

void TUpComandos::criarGerador(const QString& nome) const
{
    executar(u"CREATE GENERATOR "_s + nome);
    executar(u"SET GENERATOR "_s + nome + u" TO 0"_s);
}

void TUpComandos::criarGeradorSeFaltar(const QString& nome, bool zerar) const
{
    if (db().existeGenerator(nome)) return;
    if (zerar) {
        criarGerador(nome);
    } else {
        executar(u"CREATE GENERATOR "_s + nome);
    }
}

std::int64_t TUpComandos::avancarGerador(const QString& nome, int passo) const
{
    if (!ZTK_SqlName::isValid(nome)) return -1;
    const auto linha = db().getNovoDataSetSelectAberto(
        u"select gen_id("_s + nome + u", "_s + QString::number(passo) + u") as ID from RDB$DATABASE"_s, true);
    if (!linha || linha->isEmpty()) return -1;
    const std::int64_t id = linha->fieldByName(u"ID"_s).asInt64();
    try {
        linha->transaction().commit();
    } catch (const qv::fb::Error&) {
        // A generator moves outside transactions: the value stands either way.
    }
    return id;
}

bool TUpComandos::inserirParametro(const QString& nome, const TZTK_Conn::Params& colunas) const
{
    QString chave;
    try {
        chave = db().getGenerator(u"PARAMETROSIS"_s);
    } catch (const qv::fb::Error& e) {
        log(e.text());
    }
    if (chave.isEmpty()) {
        log(u"Parâmetro "_s + nome + u" não incluído: chave não gerada"_s);
        return false;
    }
    TZTK_Conn::Params valores{{u"HANDLE25"_s, chave}, {u"NM_PARAMETROSIS"_s, nome}, {u"FL_STATUS"_s, 0}};
    valores.insert(valores.end(), colunas.begin(), colunas.end());
    return inserir(u"PARAMETROSIS"_s, valores);
}

void TUpComandos::adicionarObrigatorio(const QString& tabela, const TUpCampo& campo, const QString& valorSQL) const
{
    TUpCampo exigido = campo;
    exigido.obrigatorio = true;
    adicionarCampos(tabela, {exigido});
    if (!valorSQL.isEmpty()) {
        executar(u"update "_s + tabela + u" set "_s + campo.nome + u" = "_s + valorSQL + u" where "_s + campo.nome
                 + u" is null"_s);
    }
    exigirCampo(tabela, campo.nome);
}

#include "schema/un_up_1_2_5_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/error/error_text.h"
#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

namespace {

// A text-keyed FIN_MOVTO gets the link columns and has every entry that a movement
// produced marked, all in one transaction. The financial builder's ID-keyed table has the
// columns already and no movement points to it by text.
bool marcarVinculados(const TUpComandos& sql)
{
    TZTK_Conn& conn = sql.ctx().conn;
    if (!conn.fieldExist(u"FIN_MOVTO"_s, u"handle25"_s)) return true;
    conn.addField(u"FIN_MOVTO"_s, u"FL_VINCULADO"_s, ftSmallint, 0, false);
    conn.addField(u"FIN_MOVTO"_s, u"DE_MSG_VINCULADO"_s, ftString, 250, false);
    const auto chaves = sql.db().getNovoDataSetSelectAberto(
        u"select FK_FINMOVTO from VORAN_MOVTO where FK_FINMOVTO is not null"_s, true);
    if (!chaves || chaves->isEmpty()) return true;
    try {
        const auto transacao = sql.db().getNovaTransaction();
        qv::fb::Statement marca(*transacao, u"update FIN_MOVTO set FL_VINCULADO = 1, DE_MSG_VINCULADO = '' "
                                            "where HANDLE25 = :HANDLE25"_s);
        transacao->start();
        for (chaves->first(); !chaves->eof(); chaves->next()) {
            marca.setParam(u"HANDLE25"_s, chaves->fieldByName(u"FK_FINMOVTO"_s));
            marca.execute();
        }
        transacao->commit();
        return true;
    } catch (const std::exception& e) {
        sql.log(qv::errorText(e));
        return false;
    }
}

}  // namespace

bool TUp_1_2_5_0::execute()
{
    return guarded(u"1.2.5.0"_s, [&] {
        const TUpComandos sql(ctx());
        if (!marcarVinculados(sql)) return false;
        sql.adicionarCampos(u"VORAN_MOVTO"_s, {{u"DH_LIBERADO"_s, ftDateTime}});
        sql.inserirParametro(u"FL_REGISTRA_SAIDA_BAIXA"_s, {{u"FL_PARAMFLAG"_s, 1}});
        return true;
    });
}

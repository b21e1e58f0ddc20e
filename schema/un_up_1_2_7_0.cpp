#include "schema/un_up_1_2_7_0.h"

#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

namespace {

// Rows that exist already count as created now.
void adicionarAuditoria(const TUpComandos& sql, const QString& tabela)
{
    sql.adicionarCampos(tabela, {{u"DH_CRIADO"_s, ftDateTime}});
    sql.executar(u"update "_s + tabela + u" set DH_CRIADO = current_timestamp where DH_CRIADO is null"_s);
    sql.adicionarCampos(tabela, {{u"DH_ALTERADO"_s, ftDateTime}});
}

}  // namespace

bool TUp_1_2_7_0::execute()
{
    return guarded(u"1.2.7.0"_s, [&] {
        const TUpComandos sql(ctx());
        for (const QString& tabela : {u"ACS_CREDENCIADO"_s, u"ACS_CRED_SMARTCARD"_s, u"ACS_CRED_VEICULO"_s}) {
            adicionarAuditoria(sql, tabela);
        }
        sql.adicionarCampos(u"ACS_EQUIPMODELO"_s, {{u"TX_PARAMS"_s, ftString, 3000}});
        sql.adicionarCampos(u"ACS_EQUIPAMENTO"_s, {{u"TX_PARAMS"_s, ftString, 3000}, {u"DH_ULTIMA_SINC"_s, ftDateTime}});
        adicionarAuditoria(sql, u"ACS_EQUIPAMENTO"_s);
        return true;
    });
}

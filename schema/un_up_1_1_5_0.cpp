#include "schema/un_up_1_1_5_0.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/error/error_text.h"
#include "schema/un_up_comum.h"

using namespace Qt::StringLiterals;

namespace {

// Each contract without a credentialed person gets a new one allowed one access at a time.
// The credential and its link commit together, so that no credential is left unlinked.
void darCredenciais(const TUpComandos& sql)
{
    try {
        const auto contratos =
            sql.db().getNovoDataSetSelect(u"select HANDLE25 from VORAN_CONTRATO where ACS_CREDENCIADO_ID is null"_s);
        contratos->open();
        const auto transacao = sql.db().getNovaTransaction();
        qv::fb::Statement credencial(*transacao, u"insert into ACS_CREDENCIADO (ID, NU_ACESSOSSIMULTANEOS) "
                                                 "values (gen_id(GEN_ACS_CREDENCIADO_ID, 1), 1) returning ID"_s);
        qv::fb::Statement contrato(*transacao,
                                   u"update VORAN_CONTRATO set ACS_CREDENCIADO_ID = :ID where HANDLE25 = :HANDLE25"_s);
        for (contratos->first(); !contratos->eof(); contratos->next()) {
            transacao->start();
            credencial.execute();
            contrato.setParam(u"ID"_s, credencial.fieldByName(u"ID"_s));
            contrato.setParam(u"HANDLE25"_s, contratos->fieldByName(u"HANDLE25"_s));
            contrato.execute();
            transacao->commit();
        }
    } catch (const std::exception& e) {
        const QString asteriscos(16, u'*');
        sql.log(QStringList{u"Ocorreu um erro ao tentar conectar com o Banco de Dados!"_s, asteriscos, qv::errorText(e),
                            asteriscos}
                    .join(u'\n'));
    }
}

}  // namespace

bool TUp_1_1_5_0::execute()
{
    return guarded(u"1.1.5.0"_s, [&] {
        const TUpComandos sql(ctx());
        db().addTable(u"ACS_CREDENCIADO"_s, false, true);
        sql.adicionarCampos(u"ACS_CREDENCIADO"_s, {{u"NU_ACESSOSSIMULTANEOS"_s, ftInteger, 0, true}});
        sql.criarGerador(u"GEN_ACS_CREDENCIADO_ID"_s);
        sql.adicionarCampos(u"VORAN_CONTRATO"_s, {{u"ACS_CREDENCIADO_ID"_s, ftLargeint}});
        darCredenciais(sql);
        sql.inserir(u"SITUACAO"_s, {{u"HANDLE25"_s, upChaveFixa(5)},
                                    {u"DE_SITUACAO"_s, u"BLOQUEADO"_s},
                                    {u"FK_TIPO_SITUACAO"_s, upChaveFixa(1)},
                                    {u"FL_STATUS"_s, 0}});
        return true;
    });
}

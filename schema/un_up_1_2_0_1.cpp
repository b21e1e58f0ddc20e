#include "schema/un_up_1_2_0_1.h"

#include "core/un_dbfuncoesFIB.h"
#include "schema/un_up_comum.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// In this order; a table that has an ID already keeps it (VORAN_MOVTO its INTEGER one).
const char* const kTabelasSemID[] = {
    "BAIRRO", "SEXO", "ESTADOCIVIL", "TIPOCNH", "TIPOPESSOA", "EMPRESA", "FILIAL", "ENTIDADE", "ENTIDADEFISICA",
    "ENTIDADECONJUGE", "ENTIDADEJURIDICA", "ENTIDADEENDERECO", "TIPOENTIDADE", "ENTIDADETIPO", "EMAILENTIDADE",
    "PARAMETROSIS", "TIPOCONTATOENTIDADE", "CONTATOENTIDADE", "TIPOTELEFONE", "TELEFONEENTIDADE",
    "HISTORICOENTIDADE", "TIPOEMAIL", "TIPOENDERECO", "TIPOHISTORICO", "LOCALTRABALHOENTIDADE",
    "PRIORIDADEHISTENTIDADE", "BANCO", "DADOSBANCARIOSENTIDADE", "PERFILUSUARIO", "USUARIO", "VERSAODB", "CONTRATO",
    "TIPO_SITUACAO", "SITUACAO", "VORAN_MOVTO", "VORAN_TABELAPRECO", "VORAN_TABPRECOHORARIO", "VORAN_FORMARECCONV",
    "VORAN_CONVENIO", "VORAN_CONVENIOTABPRECO", "VORAN_CONVENIORECEBER", "CONTADOR", "VORAN_CONTRATO",
    "VORAN_CONTRATO_VEICULO", "VORAN_TIPOSERVICO", "VORAN_SERVICO", "VORAN_SERVICOITEM", "VORAN_BLOQUEIO",
    "FIN_CAIXAOPERADOR", "FIN_PLCONTA", "PAIS", "FIN_MOVTO", "FIN_MOVTO_RATEIO", "ACS_EQUIPMODELO",
    "ACS_EQUIPAMENTO", "ACS_LOG", "ACS_SMARTCARD", "ACS_SMARTCARD_STATUS", "ACS_SMARTCARD_LOG",
    "VORAN_CONTRATO_SMARTCARD", "FIN_CAIXA", "REGIAO", "FIN_CAIXA_OBS", "NFS_CURITIBA", "ACS_CREDENCIADO",
    "ACS_CRED_SMARTCARD", "ACS_CRED_VEICULO", "SEG_SISTEMA", "SEG_MENU", "SEG_TELA", "SEG_TELA_FUNCAO",
    "SEG_PERFIL", "UF", "SEG_PERFIL_MENU", "SEG_PERFIL_TELA", "SEG_PERFIL_TELA_FUNCAO", "SEG_USUARIO",
    "SEG_USUARIO_MENU", "SEG_USUARIO_TELA", "SEG_USUARIO_TELA_FUNCAO", "ACS_LOG_EQUIPAMENTO", "CIDADE",
};

}  // namespace

// Recorded once, at the end like every step: a stop half way leaves it to run again.
bool TUp_1_2_0_1::execute()
{
    return guarded(u"1.2.0.1"_s, [&] {
        const TUpComandos sql(ctx());
        db().addTable(u"ACS_LOG_EQUIPAMENTO"_s, false, true);
        db().addFieldfk(u"FK_ACS_LOG_EQUIP_ACS_LOG"_s, u"ACS_LOG_EQUIPAMENTO"_s, u"ACS_LOG_ID"_s, u"ACS_LOG"_s, u"ID"_s,
                        ftLargeint, 0, true);
        db().addFieldfk(u"FK_ACS_LOG_EQUIP_ACS_EQUIP"_s, u"ACS_LOG_EQUIPAMENTO"_s, u"ACS_EQUIPAMENTO_ID"_s,
                        u"ACS_EQUIPAMENTO"_s, u"ID"_s, ftLargeint, 0, true);

        sql.criarGeradorSeFaltar(u"GEN_ACS_EQUIPAMENTO_LOG_ID"_s);
        if (!db().existeGenerator(u"GEN_ACS_SMARTCARD_LOG_ID"_s)) {
            // The card log's generator takes its final name and goes on from where it was.
            const std::int64_t atual = db().getGenID(u"GEN_ACS_LOG_SMARTCARD_ID"_s);
            sql.executar(u"CREATE GENERATOR GEN_ACS_SMARTCARD_LOG_ID"_s);
            sql.executar(u"SET GENERATOR GEN_ACS_SMARTCARD_LOG_ID TO "_s + QString::number(std::max<std::int64_t>(atual, 0)));
            sql.executar(u"DROP GENERATOR GEN_ACS_LOG_SMARTCARD_ID"_s);
        }

        sql.adicionarCampos(u"PARAMETROSIS"_s, {{u"FL_PARAMFLAG"_s, ftBoolean}});
        sql.inserirParametro(u"FL_ENCERRARCAIXAAUTOMATICAMENTE"_s, {{u"FL_PARAMFLAG"_s, 1}});

        sql.adicionarCampos(u"VORAN_TABELAPRECO"_s, {{u"FL_FECHA_AUTOMATICO"_s, ftBoolean},
                                                     {u"FK_TABPRECO_AUTO"_s, ftString, 25},
                                                     {u"HR_FECHA_AUTO"_s, ftTime},
                                                     {u"FL_DADOS_CLIENTE"_s, ftBoolean}});
        sql.executar(u"update VORAN_TABELAPRECO set FL_FECHA_AUTOMATICO = 0, FL_DADOS_CLIENTE = 0 "
                     "where FL_FECHA_AUTOMATICO is null"_s);
        sql.adicionarCampos(u"VORAN_MOVTO"_s, {{u"FK_MOVTO_PAI"_s, ftString, 25}, {u"TX_OBSERVACAO"_s, ftString, 500}});

        for (const char* tabela : kTabelasSemID) {
            db().addField(QString::fromLatin1(tabela), u"ID"_s, ftLargeint, 0, false);
        }
        return true;
    });
}

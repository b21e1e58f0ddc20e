#pragma once
// A billing database with a monthly-fee product and contracts of a customer, each with its
// active credentialed person of a chosen form of control.

#include "tests/services/billing_fixture.h"

#include <QDate>
#include <QStringList>

namespace qv::test {

class ContratoTest : public BillingTest {
protected:
    ContratoTest()
    {
        produto = valor(QStringLiteral("select gen_id(GEN_FAT_PRODUTO_ID, 1) from RDB$DATABASE")).asInt64();
        executar(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                                "values (:ID, 'MENSALIDADE', 1, 2)"),
                 {{QStringLiteral("ID"), produto}});
    }

    // A contract with its active credentialed person of that form of control.
    std::int64_t novoContrato(int forma, const QDate& inicio, int diaVenc, std::int64_t centavos)
    {
        const std::int64_t entidade = valor(QStringLiteral("select gen_id(GEN_PES_PESSOA_ID, 1) from RDB$DATABASE")).asInt64();
        executar(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                "values (:H, :ID, 'MENSALISTA', 0, 'I000000000000000000000001')"),
                 {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("ENTIDADE"))}, {QStringLiteral("ID"), entidade}});
        const std::int64_t contrato = valor(QStringLiteral("select gen_id(GEN_FAT_CONTRATO_ID, 1) from RDB$DATABASE")).asInt64();
        executar(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, "
                                "VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) "
                                "values (:ID, :P, :INICIO, current_timestamp, :DIA, :VL, :PROD, 1)"),
                 {{QStringLiteral("ID"), contrato},
                  {QStringLiteral("P"), entidade},
                  {QStringLiteral("INICIO"), inicio},
                  {QStringLiteral("DIA"), diaVenc},
                  {QStringLiteral("VL"), Currency::fromCents(centavos)},
                  {QStringLiteral("PROD"), produto}});
        executar(QStringLiteral("insert into ACS_CREDENCIADO (ID, PES_PESSOA_ID, FAT_CONTRATO_ID, ACS_FCA_ID, "
                                "VL_SALDOACESSOS, DT_INICIO, NU_ACESSOSSIMULTANEOS, DH_CRIADO, GEN_SITUACAO_ID) "
                                "values (gen_id(GEN_ACS_CREDENCIADO_ID, 1), :P, :C, :F, 0, :INICIO, 1, current_timestamp, 1)"),
                 {{QStringLiteral("P"), entidade},
                  {QStringLiteral("C"), contrato},
                  {QStringLiteral("F"), forma},
                  {QStringLiteral("INICIO"), inicio}});
        return contrato;
    }

    std::int64_t credenciado(std::int64_t contrato)
    {
        return valor(QStringLiteral("select ID from ACS_CREDENCIADO where FAT_CONTRATO_ID = :C"),
                     {{QStringLiteral("C"), contrato}})
            .asInt64();
    }

    std::int64_t produto = 0;
};

}  // namespace qv::test

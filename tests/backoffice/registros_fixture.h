#pragma once
// The registration fixture of the record-engine tests: a saved person of given kinds and a
// contract of a person.

#include "backoffice/people/descricoes_cadastro.h"
#include "backoffice/people/registros_cadastro.h"
#include "tests/backoffice/cadastro_fixture.h"

namespace qv::test {

inline const QString kFisica_ = QStringLiteral("I000000000000000000000001");
inline const QString kJuridica_ = QStringLiteral("I000000000000000000000002");
inline const QString kCliente = QStringLiteral("I000000000000000000000001");
inline const QString kFornecedor = QStringLiteral("I000000000000000000000002");
inline const QString kFuncionario = QStringLiteral("I000000000000000000000003");

class RegistrosTest : public qv::test::CadastroTest {
protected:
    // A saved person of those kinds; answers its HANDLE25.
    QString novaPessoa(const QString& nome, TRegistroEntidade::Tipos tipos, const QString& cpf = {})
    {
        TRegistroEntidade r(ambiente);
        EXPECT_TRUE(r.Novo());
        r.definirValor(QStringLiteral("NM_ENTIDADE"), nome);
        r.definirValor(QStringLiteral("FK_TIPOPESSOA"), kFisica_);
        if (!cpf.isEmpty()) r.definirValor(QStringLiteral("NU_CPF"), cpf, DepEntidade::kFisica);
        r.setTipos(tipos);
        EXPECT_TRUE(r.Gravar());
        return r.chave();
    }

    qint64 contar(const QString& sql) { return banco().count(sql); }

    // A contract of the person (by its ID) in that situation; answers the contract's ID.
    qint64 novoContrato(qint64 pessoa, int situacao)
    {
        const qint64 produto = gerar("GEN_FAT_PRODUTO_ID");
        banco().exec(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID)"
                                    " values (%1, 'MENSALIDADE', 1, 1)")
                         .arg(produto));
        const qint64 contrato = gerar("GEN_FAT_CONTRATO_ID");
        banco().exec(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC,"
                                    " VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID)"
                                    " values (%1, %2, current_date, current_timestamp, 5, 150, %3, %4)")
                         .arg(contrato)
                         .arg(pessoa)
                         .arg(produto)
                         .arg(situacao));
        return contrato;
    }
};

}  // namespace qv::test

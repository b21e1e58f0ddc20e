#include "backoffice/parking/cadastro_contrato.h"
#include "services/cash_prompts.h"
#include "services/un_FuncoesAcesso.h"
#include "tests/backoffice/cadastro_fixture.h"

namespace {

// The card dialog's engine over a contract with its credentialed person and a free card.
class ContratoCartaoRegistroTest : public qv::test::CadastroTest {
protected:
    ContratoCartaoRegistroTest()
    {
        ambiente.acesso = &acesso;
        const std::int64_t pessoa = gerar("GEN_PES_PESSOA_ID");
        banco().exec(QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                    "values ('%1', %2, 'JOANA', 0, 'I000000000000000000000001')")
                         .arg(banco().db().getGenerator(QStringLiteral("ENTIDADE")))
                         .arg(pessoa));
        const std::int64_t produto = novoProduto("MENSALIDADE");
        contrato = gerar("GEN_FAT_CONTRATO_ID");
        banco().exec(QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, "
                                    "VL_CONTRATO, FAT_PRODUTO_ID, GEN_SITUACAO_ID) values (%1, %2, '2026-01-10', current_timestamp, 5, 0, %3, 1)")
                         .arg(contrato)
                         .arg(pessoa)
                         .arg(produto));
        credenciado = gerar("GEN_ACS_CREDENCIADO_ID");
        banco().exec(QStringLiteral("insert into ACS_CREDENCIADO (ID, FAT_CONTRATO_ID, PES_PESSOA_ID, ACS_FCA_ID, "
                                    "NU_ACESSOSSIMULTANEOS, GEN_SITUACAO_ID) values (%1, %2, %3, 1, 1, 1)")
                         .arg(credenciado)
                         .arg(contrato)
                         .arg(pessoa));
        banco().exec(QStringLiteral("insert into ACS_SMARTCARD (ID, NU_SMARTCARD, GEN_SITUACAO_ID) values (%1, '4242', 1)")
                         .arg(gerar("GEN_ACS_SMARTCARD_ID")));
    }

    // Links card 4242 to the contract's person through the engine, as the dialog does.
    bool vincular(std::int64_t paraContrato)
    {
        TRegistroContratoCartao r(ambiente);
        r.setContrato(paraContrato);
        r.setCredenciado(credenciado);
        if (!r.Novo()) return false;
        r.lembrarNumero(QStringLiteral(" 4242 "));
        return r.Gravar();
    }

    qint64 links() { return banco().count(QStringLiteral("select count(*) from ACS_CRED_SMARTCARD where GEN_SITUACAO_ID = 1")); }
    qint64 cartoesDoContrato()
    {
        return banco().count(QStringLiteral("select count(*) from VORAN_CONTRATO_SMARTCARD where FL_STATUS = 0"));
    }

    TFuncoesAcesso acesso{banco().db(), instalacao.funcoes()};
    std::int64_t contrato = 0;
    std::int64_t credenciado = 0;
};

TEST_F(ContratoCartaoRegistroTest, TheLinkStandsOrFallsWithTheContractCard)
{
    // The contract card row cannot be posted (no such contract): the link goes with it.
    EXPECT_FALSE(vincular(contrato + 1000));
    EXPECT_EQ(links(), 0);
    EXPECT_EQ(cartoesDoContrato(), 0);

    ASSERT_TRUE(vincular(contrato));
    EXPECT_EQ(links(), 1);
    EXPECT_EQ(banco().count(QStringLiteral("select count(*) from VORAN_CONTRATO_SMARTCARD c join ACS_CRED_SMARTCARD l "
                                           "on l.ID = c.ACS_CRED_SMARTCARD_ID where c.FAT_CONTRATO_ID = %1 "
                                           "and l.ACS_CREDENCIADO_ID = %2 and c.FK_SITUACAO = 'I000000000000000000000001'")
                              .arg(contrato)
                              .arg(credenciado)),
              1);

    // Linked already: refused with its message, nothing more written.
    presenter->clear();
    EXPECT_FALSE(vincular(contrato));
    EXPECT_EQ(textos(), QStringList{qv::contrato::kMsgCartaoJaVinculado});
    EXPECT_EQ(links(), 1);

    // Deleting the contract card inactivates its link in the same transaction.
    const QString handle = banco().scalar(QStringLiteral("select HANDLE25 from VORAN_CONTRATO_SMARTCARD"))->asString();
    TRegistroContratoCartao r(ambiente);
    ASSERT_TRUE(r.GetSQL(handle));
    presenter->queueAnswer(qv::ui::mrYes);
    ASSERT_TRUE(r.Excluir());
    EXPECT_EQ(links(), 0);
    EXPECT_EQ(cartoesDoContrato(), 0);
    // Free again, the card may be linked anew.
    EXPECT_TRUE(vincular(contrato));
}

}  // namespace

#include "platform/fb/error.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_TypesVORAN.h"
#include "services/voran_price.h"
#include "tests/services/acesso_fixture.h"


namespace {

using qv::Currency;
using qv::test::CartaoSemeado;
using qv::test::Pessoa;

const QString kClientePaga = QStringLiteral("i000000000000000000000001");
const QString kConveniadoPaga = QStringLiteral("i000000000000000000000002");
const QString kMista = QStringLiteral("i000000000000000000000003");
const QDateTime kEntrada(QDate(2030, 6, 10), QTime(9, 0));

class VoranTest : public qv::test::AcessoTest {
protected:
    static void SetUpTestSuite()
    {
        AcessoTest::SetUpTestSuite();
        // The installation names its casual car table; the schema seeds the other two.
        executar(QStringLiteral("insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25, FL_STATUS) "
                                "values (:H, 'PK_TABELAPRECOROTATIVO', :T, 0)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("PARAMETROSIS"))},
                  {QStringLiteral("T"), qv::voran::kTabelaPrecoPadrao}});
        // Entries take their free minutes from the one tolerance band of the first price table.
        executar(QStringLiteral("update VORAN_TABPRECOHORARIO set FL_TOLERANCIA = 0 where FK_CATEGORIA = :T"),
                 {{QStringLiteral("T"), qv::voran::kTabelaPrecoPadrao}});
        novaFaixa(qv::voran::kTabelaPrecoPadrao, QTime(0, 0), QTime(0, 15), Currency(), kClientePaga, true);
        QString tabela;
        s_produto = novoProduto(tabela);
    }

    VoranTest() { voran.emplace(db(), *funcoes, *parametros, *acesso); }

    static QString novaFaixa(const QString& tabela, QTime inicio, QTime fim, Currency valor, const QString& forma,
                             bool tolerancia = false, int status = 0)
    {
        const QString handle = db().getGenerator(QStringLiteral("VORAN_TABPRECOHORARIO"));
        executar(QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, HR_INICIO, HR_FIM, "
                                "VL_TABPRECOHORARIO, FK_CATEGORIA, FK_FORMARECCONV, FIN_PLCONTA_ID, FL_TOLERANCIA, "
                                "FL_STATUS) values (:H, 'FAIXA TESTE', :INICIO, :FIM, :VALOR, :TABELA, :FORMA, 1, :TOL, "
                                ":STATUS)"),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("INICIO"), inicio},
                  {QStringLiteral("FIM"), fim},
                  {QStringLiteral("VALOR"), valor},
                  {QStringLiteral("TABELA"), tabela},
                  {QStringLiteral("FORMA"), forma},
                  {QStringLiteral("TOL"), tolerancia ? 1 : 0},
                  {QStringLiteral("STATUS"), status}});
        return handle;
    }

    struct Movto {
        QString categoria;
        qv::fb::Value link;
        qv::fb::Value contrato;
        qv::fb::Row linha;  // DE_PLACA, NU_SMARTCARD, DH_ENTRADA, FK_SITUACAO, FL_STATUS, FK_EMPRESA,
                            // SEG_USUARIO_ID_ENTRADA, DH_LIBERADO, FL_TOLERANCIA, BL_IMAGE_01
    };
    static Movto movto(const QString& handle)
    {
        const auto rows = linhas(QStringLiteral("select FK_CATEGORIA, ACS_CRED_SMARTCARD_ID, FAT_CONTRATO_ID, DE_PLACA, "
                                                "NU_SMARTCARD, DH_ENTRADA, FK_SITUACAO, FL_STATUS, FK_EMPRESA, "
                                                "SEG_USUARIO_ID_ENTRADA, DH_LIBERADO, FL_TOLERANCIA, BL_IMAGE_01 "
                                                "from VORAN_MOVTO where HANDLE25 = :H"),
                                 {{QStringLiteral("H"), handle}});
        if (rows.empty()) return {};
        const qv::fb::Row& r = rows.front();
        return {r[0].asString(), r[1], r[2], qv::fb::Row(r.begin() + 3, r.end())};
    }
    static std::int64_t movtosDoCartao(const QString& numero)
    {
        return valor(QStringLiteral("select count(*) from VORAN_MOVTO where NU_SMARTCARD = :N"),
                     {{QStringLiteral("N"), numero}})
            .asInt64();
    }

    std::optional<TQVP_FuncoesVORAN> voran;
    // The billing product of the price tables the tests make.
    inline static std::int64_t s_produto = 0;
};

// --- Exit price ----------------------------------------------------------------------------

TEST_F(VoranTest, BandsOfTheTableOrOfTheAgreementPriceTheStay)
{
    const QString avulsa = novaTabelaPreco(s_produto, 0);
    novaFaixa(avulsa, QTime(0, 0), QTime(0, 15), Currency(), kClientePaga, true);
    const QString faixa5 = novaFaixa(avulsa, QTime(0, 15), QTime(1, 0), Currency::fromCents(500), kMista);
    const QString faixa30 = novaFaixa(avulsa, QTime(1, 0), QTime(23, 59), Currency::fromCents(3000), kMista);
    novaFaixa(avulsa, QTime(0, 0), QTime(23, 59), Currency::fromCents(99900), kMista, false, 1);  // inactive
    const QString conveniada = novaTabelaPreco(s_produto, 7);
    const QString faixaConv = novaFaixa(conveniada, QTime(0, 0), QTime(1, 0), Currency::fromCents(400), kConveniadoPaga);
    novaFaixa(conveniada, QTime(1, 0), QTime(23, 59), Currency::fromCents(2000), kClientePaga);

    struct Caso {
        const char* nome;
        QString tabela;
        int convenio;
        QString tabelaConvenio;
        int minutos;
        Currency avulso;
        Currency cp;
        QString faixa;
        int liberadoEmMinutos;
    };
    const Caso casos[] = {
        {"own table, second band", avulsa, 0, QString(), 50, Currency::fromCents(500), Currency(), faixa5, 60},
        {"own table, stay over a whole pass", avulsa, 0, QString(), 1800, Currency::fromCents(6000), Currency(),
         faixa30, 2878},
        {"agreement table of that number", avulsa, 7, conveniada, 30, Currency(), Currency::fromCents(400), faixaConv,
         60},
        {"agreement table priced as a table of its own", conveniada, 0, QString(), 30, Currency::fromCents(400),
         Currency(), faixaConv, 60},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        qv::TQVP_ACESSOVORAN acesso;
        acesso.setCodTabPreco(c.tabela);
        acesso.setNumConvenio(c.convenio);
        acesso.setCodCategConvenio(c.tabelaConvenio);
        acesso.setDHEntrada(kEntrada);
        acesso.setDHSaida(kEntrada.addSecs(c.minutos * 60));
        voran->calcularValorSaida(acesso);
        EXPECT_EQ(acesso.ValorAvulso(), c.avulso);
        EXPECT_EQ(acesso.ValorConvTabPrecoCP(), c.cp);
        EXPECT_EQ(acesso.ValorPedenteBaixa(), c.avulso);
        EXPECT_EQ(acesso.CodTabPrecoFaixaHorario(), c.faixa);
        EXPECT_EQ(acesso.DHLiberado(), kEntrada.addSecs(c.liberadoEmMinutos * 60));
    }
}

TEST_F(VoranTest, NoActiveBandForTheTableOrAgreementLeavesTheRecordAlone)
{
    const QString semFaixas = novaTabelaPreco(s_produto, 0);
    novaFaixa(semFaixas, QTime(0, 0), QTime(23, 59), Currency::fromCents(100), kMista, false, 1);
    const QString conveniada = novaTabelaPreco(s_produto, 7);
    novaFaixa(conveniada, QTime(0, 0), QTime(23, 59), Currency::fromCents(100), kConveniadoPaga);

    struct Caso {
        const char* nome;
        QString tabela;
        int convenio;
    };
    const Caso casos[] = {
        {"only inactive bands", semFaixas, 0},
        {"another agreement number", conveniada, 8},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        qv::TQVP_ACESSOVORAN acesso;
        acesso.setCodTabPreco(c.tabela);
        acesso.setNumConvenio(c.convenio);
        acesso.setCodCategConvenio(c.tabela);
        acesso.setDHEntrada(kEntrada);
        acesso.setDHSaida(kEntrada.addSecs(3600));
        acesso.setValorAvulso(Currency::fromCents(123));
        const qv::TQVP_ACESSOVORAN antes = acesso;
        try {
            voran->calcularValorSaida(acesso);
            ADD_FAILURE() << "priced without bands";
        } catch (const qv::VoranPriceError& e) {
            EXPECT_EQ(e.reason(), qv::VoranPriceError::Reason::NoBands);
        }
        EXPECT_EQ(acesso, antes);
    }
}

// --- Entry at the equipment ----------------------------------------------------------------

TEST_F(VoranTest, EntryOfACardWithoutContractTakesTheCasualTableOfTheVehicle)
{
    struct Caso {
        const char* nome;
        TQVPTipoVeiculo tipo;
        QString tabela;
        std::optional<QByteArray> imagem;
    };
    const Caso casos[] = {
        {"motorcycle", tpvMoto, parametros->getParamTabelaPrecoRotativoMoto(), QByteArray("\xFF\xD8\x00\x01jpeg", 8)},
        {"car", tpvCarro, parametros->getParamTabelaPrecoRotativo(), std::nullopt},
        {"pick-up", tpvCaminhonete, parametros->getParamTabelaPrecoRotativoCaminhonete(), std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_FALSE(c.tabela.isEmpty());
        const QString numero = novoNumero();
        novoCartao(numero);
        const QDateTime agora = agoraNoServidor();
        const QString handle = voran->addEntradaVoranMovto(nullptr, numero, kEntrada, c.imagem, c.tipo);

        const Movto m = movto(handle);
        EXPECT_EQ(m.categoria, c.tabela);
        EXPECT_TRUE(m.link.isNull());
        EXPECT_TRUE(m.contrato.isNull());
        ASSERT_EQ(m.linha.size(), 10u);
        EXPECT_EQ(m.linha[0].asString(), QStringLiteral("SEMPLACA"));
        EXPECT_EQ(m.linha[1].asString(), numero);
        EXPECT_EQ(m.linha[2].asDateTime(), kEntrada);
        EXPECT_EQ(m.linha[3].asString(), QStringLiteral("i000000000000000000000001"));
        EXPECT_EQ(m.linha[4].asInt64(), 0);
        EXPECT_EQ(m.linha[5].asString(), QStringLiteral("i000000000000000000000001"));
        EXPECT_EQ(m.linha[6].asInt64(), 1);
        // The free minutes of the tolerance band run from the server's clock, not the entry.
        EXPECT_LE(std::abs(m.linha[7].asDateTime().secsTo(agora.addSecs(15 * 60))), 60);
        EXPECT_TRUE(m.linha[8].asBoolean());
        EXPECT_EQ(m.linha[9].isNull(), !c.imagem.has_value());
        EXPECT_EQ(m.linha[9].asBytes(), c.imagem.value_or(QByteArray()));
    }
}

TEST_F(VoranTest, EntryOfAContractCardKeepsItsLinkAndPriceTable)
{
    struct Caso {
        const char* nome;
        Pessoa pessoa;
        TQVPTipoVeiculo tipo;
        bool tabelaDoProduto;  // else the casual car table
        std::int64_t saldoDepois;
    };
    const Caso casos[] = {
        {"free form on a motorcycle", {.forma = 1, .saldo = 3}, tpvMoto, false, 3},
        {"credit form spends one credit", {.forma = 2, .saldo = 3}, tpvCarro, false, 2},
        {"credit form without credit goes below 0", {.forma = 2, .saldo = 0}, tpvCarro, false, -1},
        {"period form on a pick-up", {.forma = 3, .validadeDias = 10, .saldo = 3}, tpvCaminhonete, false, 3},
        {"POS billing takes the product's table", {.forma = 4, .saldo = 3}, tpvMoto, true, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const CartaoSemeado cartao = novoCartaoCredenciado({c.pessoa});
        const QString handle = voran->addEntradaVoranMovto(nullptr, cartao.numero, kEntrada, std::nullopt, c.tipo);

        const Movto m = movto(handle);
        EXPECT_EQ(m.categoria, c.tabelaDoProduto ? cartao.tabelaProduto : parametros->getParamTabelaPrecoRotativo());
        EXPECT_EQ(m.link.asInt64(), cartao.links[0]);
        EXPECT_EQ(m.contrato.asInt64(), cartao.contratos[0]);
        EXPECT_EQ(acesso->getSaldoAcessoCred(QString::number(cartao.credenciados[0])), c.saldoDepois);
    }
}

TEST_F(VoranTest, EntryOfABlockedContractCardIsACasualEntry)
{
    const CartaoSemeado cartao = novoCartaoCredenciado({{.forma = 2, .saldo = 3}});
    ASSERT_TRUE(acesso->bloquearSmartcard(QString::number(cartao.links[0])));

    const Movto m = movto(voran->addEntradaVoranMovto(nullptr, cartao.numero, kEntrada, std::nullopt, tpvMoto));
    EXPECT_EQ(m.categoria, parametros->getParamTabelaPrecoRotativoMoto());
    EXPECT_TRUE(m.link.isNull());
    EXPECT_EQ(acesso->getSaldoAcessoCred(QString::number(cartao.credenciados[0])), 3);
}

TEST_F(VoranTest, CreditAndMovementAreKeptOrDroppedTogether)
{
    struct Caso {
        const char* nome;
        bool transacaoDoChamador;
        bool entradaValida;
        bool chamadorConfirma;
        std::int64_t movtos;
        std::int64_t saldo;
    };
    const Caso casos[] = {
        {"own transaction, entry written", false, true, true, 1, 2},
        {"own transaction, entry refused", false, false, true, 0, 3},
        {"caller commits", true, true, true, 1, 2},
        {"caller rolls back", true, true, false, 0, 3},
        {"entry refused, caller commits its other work anyway", true, false, true, 0, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const CartaoSemeado cartao = novoCartaoCredenciado({{.forma = 2, .saldo = 3}});
        const QString cred = QString::number(cartao.credenciados[0]);
        // A movement without an entry time is refused by the table, after the credit was taken.
        const QDateTime entrada = c.entradaValida ? kEntrada : QDateTime();
        const auto trans = c.transacaoDoChamador ? db().getNovaTransaction() : nullptr;
        const std::int64_t logAntes = textoDoLog().size();
        try {
            voran->addEntradaVoranMovto(trans.get(), cartao.numero, entrada, std::nullopt, tpvCarro);
            EXPECT_TRUE(c.entradaValida);
        } catch (const EFuncoesVoran& e) {
            EXPECT_FALSE(c.entradaValida);
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("addEntradaVoranMovto\r")));
            EXPECT_GT(textoDoLog().size(), logAntes);
        }
        if (trans) {
            if (c.chamadorConfirma)
                trans->commit();
            else
                trans->rollback();
        }
        EXPECT_EQ(movtosDoCartao(cartao.numero), c.movtos);
        EXPECT_EQ(acesso->getSaldoAcessoCred(cred), c.saldo);
    }
}

// --- Release of an exit --------------------------------------------------------------------

TEST_F(VoranTest, ReleaseOnlyTheNewestOpenMovementOfTheCard)
{
    struct Caso {
        const char* nome;
        int abertos;
        bool liberado;
    };
    const Caso casos[] = {
        {"no open movement", 0, false},
        {"one open movement", 1, true},
        {"two open movements", 2, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString numero = novoNumero();
        const QDateTime liberadoAntes = kEntrada.addSecs(900);
        const QString fechado = novoMovto(numero, kEntrada.addDays(5), liberadoAntes, kEntrada.addDays(5).addSecs(60));
        std::vector<QString> abertos;
        for (int i = 0; i < c.abertos; ++i) abertos.push_back(novoMovto(numero, kEntrada.addDays(i), liberadoAntes, std::nullopt));
        executar(QStringLiteral("update VORAN_MOVTO set FL_TOLERANCIA = 1 where NU_SMARTCARD = :N"),
                 {{QStringLiteral("N"), numero}});

        const QDateTime agora = agoraNoServidor();
        EXPECT_EQ(voran->liberarSaida(nullptr, numero, 10), c.liberado);

        const auto estado = [&](const QString& handle) {
            return linhas(QStringLiteral("select DH_LIBERADO, FL_TOLERANCIA from VORAN_MOVTO where HANDLE25 = :H"),
                          {{QStringLiteral("H"), handle}})
                .front();
        };
        for (std::size_t i = 0; i < abertos.size(); ++i) {
            const qv::fb::Row e = estado(abertos[i]);
            if (i + 1 == abertos.size()) {
                EXPECT_LE(std::abs(e[0].asDateTime().secsTo(agora.addSecs(600))), 60);
                EXPECT_FALSE(e[1].asBoolean());
            } else {
                EXPECT_EQ(e[0].asDateTime(), liberadoAntes) << "an older open movement stays as it was";
                EXPECT_TRUE(e[1].asBoolean());
            }
        }
        EXPECT_EQ(estado(fechado)[0].asDateTime(), liberadoAntes) << "a movement that left is never released";
    }
}

// --- Agreement receivable ------------------------------------------------------------------

TEST_F(VoranTest, ReceivableOfAMovement)
{
    const QString movtoHandle = novoMovto(novoNumero(), kEntrada, std::nullopt, kEntrada.addSecs(7200));
    const QDateTime lancamento = kEntrada.addSecs(7200);
    const auto receber = [&] {
        return linhas(QStringLiteral("select ID, HANDLE25, VL_RECEBER, DH_LANC, FK_SITUACAO, FL_STATUS "
                                     "from VORAN_CONVENIORECEBER where FK_MOVTO = :M"),
                      {{QStringLiteral("M"), movtoHandle}});
    };

    {
        const auto trans = db().getNovaTransaction();
        voran->registrarConvenioReceber(trans.get(), movtoHandle, lancamento, Currency::fromCents(1250));
        trans->rollback();
    }
    EXPECT_TRUE(receber().empty()) << "left to the caller's transaction";

    voran->registrarConvenioReceber(nullptr, movtoHandle, lancamento, Currency::fromCents(1250));
    const auto rows = receber();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(rows[0][0].asInt64(), 0);
    EXPECT_EQ(rows[0][1].asString().size(), 25);
    EXPECT_NE(rows[0][1].asString(), movtoHandle);
    EXPECT_EQ(rows[0][2].asCurrency(), Currency::fromCents(1250));
    EXPECT_EQ(rows[0][3].asDateTime(), lancamento);
    EXPECT_EQ(rows[0][4].asString(), QStringLiteral("i000000000000000000000001"));
    EXPECT_EQ(rows[0][5].asInt64(), 0);
}

}  // namespace

#include "core/un_QVFSegSistema.h"
#include "core/un_falha_banco.h"
#include "platform/escpos/impressora.h"
#include "platform/ui/msgbox.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_ConfigImpressora.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "terminal/caixa_prompts_janela.h"
#include "terminal/fm_DadosCliente.h"
#include "terminal/fm_main.h"
#include "terminal/fm_main_saida.h"
#include "terminal/telas_caixa.h"
#include "tests/services/acesso_fixture.h"
#include "tests/support/corte_commit.h"
#include "tests/support/impressora_buffer.h"
#include "tests/support/proxy_tcp.h"
#include "tests/support/receptor_tcp.h"
#include "tests/support/telas.h"
#include "tests/support/textos_mostrados.h"
#include "tests/support/widget_app.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

using qv::test::gravarTela;
using qv::test::noProximoDialogo;

using qv::Currency;

// A reader whose card the test lays down; its writes are counted.
class LeitoraTeste final : public TACSSMARTCARD {
public:
    QString getNumSmartCard() override { return cartao; }
    bool limparSmartCard() override
    {
        ++limpezas;
        return true;
    }
    bool finalzarSmartCard() override { return true; }
    void colocar(const QString& numero)
    {
        cartao = numero;
        emit ComCartao();
    }
    QString cartao;
    int limpezas = 0;
};

class SaidaJanelaTest : public qv::test::AcessoTest {
public:
    SaidaJanelaTest()
    {
        qv::test::widgetApp();
        seg.setSistemaID(1);
        setIni("PRINT", "MODELNAME", "EPSON");
        setIni("PRINT", "PORT", "/dev/null");
        usarServidorAcesso(gate.porta());
        caixa = abrirCaixa();
        tabela = novaTabela(QStringLiteral("ROTATIVO SAIDA"), 0, Currency::fromCents(1200));
    }


    // The administrator's open register (the one left open by an earlier test, or a new one).
    static std::int64_t abrirCaixa()
    {
        const auto aberto = valor(QStringLiteral("select first 1 ID from FIN_CAIXAOPERADOR where SEG_USUARIO_ID = 1 "
                                                 "and DH_FECHAMENTO is null order by ID"));
        if (!aberto.isNull()) return aberto.asInt64();
        const std::int64_t geral = gerar("GEN_FIN_CAIXA_ID");
        executar(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                "values (:ID, 1, current_timestamp, 1)"),
                 {{QStringLiteral("ID"), geral}});
        const std::int64_t id = gerar("GEN_FIN_CAIXAOPERADOR_ID");
        executar(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                "GEN_SITUACAO_ID) values (:ID, :G, current_timestamp, 0, 1, 1)"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("G"), geral}});
        return id;
    }

    // A price table of one band for the whole day, or an agreement table of the partner.
    static QString novaTabela(const QString& nome, int convenio, Currency preco, const QString& quemPaga = {})
    {
        const QString handle = db().getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        executar(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, "
                                "NU_CONVENIO, FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) "
                                "values (:H, :N, 0, :FL, :NU, 1, 1, 1)"),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("N"), nome},
                  {QStringLiteral("FL"), convenio > 0 ? 1 : 0},
                  {QStringLiteral("NU"), convenio}});
        executar(QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, "
                                "HR_INICIO, HR_FIM, FK_CATEGORIA, FL_STATUS, FK_FORMARECCONV, FIN_PLCONTA_ID, FL_TOLERANCIA) "
                                "values (:H, 'DIA', :VL, '00:00', '23:59', :CAT, 0, :QUEM, 2, 0)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_TABPRECOHORARIO"))},
                  {QStringLiteral("VL"), preco},
                  {QStringLiteral("CAT"), handle},
                  {QStringLiteral("QUEM"), quemPaga.isEmpty() ? qv::fb::Value() : qv::fb::Value(quemPaga)}});
        return handle;
    }

    static QString novaPlaca()
    {
        static int s_seq = 0;
        return QStringLiteral("SAI%1").arg(++s_seq, 4, 10, QLatin1Char('0'));
    }

    // An open movement of the plate that entered 40 minutes ago.
    QString entrada(const QString& placa)
    {
        const QString handle = db().getGenerator(QStringLiteral("VORAN_MOVTO"));
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                                "FL_INTEGRACAO, FK_CATEGORIA, FK_EMPRESA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), :P, "
                                "dateadd(-40 minute to current_timestamp), 'i000000000000000000000001', 0, 1, :CAT, "
                                "'i000000000000000000000001')"),
                 {{QStringLiteral("H"), handle}, {QStringLiteral("P"), placa}, {QStringLiteral("CAT"), tabela}});
        return handle;
    }

    Tfrm_main& abrir()
    {
        TDependenciasMain dep{seg, QStringLiteral("Quadrivo"), db(), *funcoes, *parametros, *acesso, financeiro,
                              impressoraDaJanela ? *impressoraDaJanela : impressora.impressora(),
                              [this] {
                                  const bool entrou =
                                      seg.login(QStringLiteral("ADMIN"), qv::test::SchemaDatabase::kSenhaAdmin);
                                  if (aposLogin) aposLogin();
                                  return entrou;
                              },
                              [] { return true; }, {}, {}, {}, {}};
        dep.pausaImpressao = [](std::chrono::milliseconds) {};
        dep.lancadores = lancadores;
        dep.criarLeitora = [this] {
            auto l = std::make_unique<LeitoraTeste>();
            leitora = l.get();
            return l;
        };
        janela = std::make_unique<Tfrm_main>(std::move(dep));
        auto pagina = std::make_unique<TSaidaPagina>(
            *janela, TDependenciasSaida{seg, QStringLiteral("Quadrivo"), db(), *funcoes, *parametros, financeiro,
                                        faturamento, funcoesCaixa, *acesso, voran,
                                        [](std::chrono::milliseconds) {},
                                        [this](TDadosClienteSaida& d) {
                                            d = dadosDialogo;
                                            return confirmaDialogo;
                                        }});
        saida = pagina.get();
        janela->setSaida(std::move(pagina));
        janela->resize(1280, 800);
        janela->show();
        QTest::qWait(50);
        return *janela;
    }

    template <class T>
    T* filho(const char* nome)
    {
        return qv::test::filho<T>(*janela, nome);
    }
    QString texto(const char* nome) { return filho<QLabel>(nome)->text(); }
    void digitar(const char* nome, const QString& t)
    {
        auto* edit = filho<QLineEdit>(nome);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, t);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void escolherForma(std::int64_t id)
    {
        auto* combo = filho<QComboBox>("cxLkpCmbFormaPGTO");
        combo->setCurrentIndex(combo->findData(QVariant::fromValue<qlonglong>(id)));
    }
    qv::fb::Value campo(const QString& handle, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from VORAN_MOVTO where HANDLE25 = :H").arg(QLatin1String(coluna)),
                     {{QStringLiteral("H"), handle}});
    }
    QStringList textosMostrados() { return qv::test::textosMostrados(*presenter); }
    QStringList formasOferecidas()
    {
        QStringList d;
        auto* combo = filho<QComboBox>("cxLkpCmbFormaPGTO");
        for (int i = 0; i < combo->count(); ++i) d << combo->itemText(i);
        return d;
    }

    qv::test::ReceptorTcp gate;
    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{db()};
    TCaixaPromptsJanela prompts;
    TFuncoesFinanceiro financeiro{db(), *parametros, prompts, [this] { return seg.UsuarioID(); }};
    TFuncoesFaturamento faturamento{db()};
    TFuncoesCaixa funcoesCaixa{db(), *parametros, prompts};
    TQVP_FuncoesVORAN voran{db(), *funcoes, *parametros, *acesso};
    qv::test::ImpressoraBuffer impressora;
    // A real printer in place of the buffer, when set before abrir().
    qv::escpos::Impressora* impressoraDaJanela = nullptr;
    std::int64_t caixa = 0;
    QString tabela;
    TDadosClienteSaida dadosDialogo;
    bool confirmaDialogo = false;
    TLancadoresMain lancadores;
    LeitoraTeste* leitora = nullptr;
    // Run by the login at each show, once the operator is in.
    std::function<void()> aposLogin;
    std::unique_ptr<Tfrm_main> janela;
    TSaidaPagina* saida = nullptr;
};

TEST_F(SaidaJanelaTest, PlateToExitCashTwentyForTwelveSettlesPrintsAndOpensTheGate)
{
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    const QString placa = novaPlaca();
    const QString handle = entrada(placa);
    Tfrm_main& j = abrir();

    digitar("cxEdtComando", placa);
    ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida) << textosMostrados().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texto("cxlblMensagem"), QStringLiteral("SAÍDA DE VEÍCULO( ") + placa + QStringLiteral(" )"));
    EXPECT_EQ(texto("cxEdtValSubTotal"), QStringLiteral("R$ 12,00"));
    EXPECT_TRUE(texto("lblTempo").startsWith(QStringLiteral("40 min"))) << texto("lblTempo").toStdString();
    EXPECT_EQ(filho<QLineEdit>("cxCurValorFormaPGTO")->text(), QStringLiteral("12,00"));
    EXPECT_FALSE(filho<QWidget>("pnlComandos")->isVisible());

    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("20,00"));
    EXPECT_EQ(texto("cxEdtTroco"), QStringLiteral("R$ 8,00"));
    EXPECT_EQ(texto("cxEdtValorReceber"), QStringLiteral("R$ 12,00"));
    EXPECT_EQ(filho<QTableWidget>("grdFormaPGTO")->rowCount(), 1);
    EXPECT_TRUE(filho<QPushButton>("btnBaixar")->hasFocus());
    gravarTela(j, QStringLiteral("fm_main_saida_pagamento"));

    // Amount, Enter, Enter: the second Enter lands on the focused BAIXAR and settles.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000004"));
    EXPECT_EQ(campo(handle, "VL_PAGO").asCurrency(), Currency::fromCents(1200));
    EXPECT_FALSE(campo(handle, "DH_SAIDA").isNull());
    EXPECT_EQ(campo(handle, "FIN_CAIXAOPERADOR_ID").asInt64(), caixa);
    const auto fin = campo(handle, "FIN_MOVTO_ID");
    ASSERT_FALSE(fin.isNull());
    const auto baixas = linhas(QStringLiteral("select FIN_FORMA_PGTO_ID, VL_BAIXA from FIN_MOVTO_BAIXA where FIN_MOVTO_ID = :F"),
                               {{QStringLiteral("F"), fin}});
    ASSERT_EQ(baixas.size(), 1u);
    EXPECT_EQ(baixas[0][0].asInt64(), 1);
    EXPECT_EQ(baixas[0][1].asCurrency(), Currency::fromCents(1200));
    EXPECT_EQ(valor(QStringLiteral("select VL_MOVTO from FIN_MOVTO where ID = :F"), {{QStringLiteral("F"), fin}}).asCurrency(),
              Currency::fromCents(1200));

    const auto trabalhos = impressora.trabalhos();
    ASSERT_EQ(trabalhos.size(), 1u);
    EXPECT_TRUE(trabalhos[0].contains("8,00")) << trabalhos[0].toStdString();
    EXPECT_TRUE(trabalhos[0].contains("Placa: " + placa.toLatin1()));
    EXPECT_EQ(gate.recebido(0), QByteArray("ACS-LIBERAR"));
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    EXPECT_EQ(texto("cxlblMensagem"), Tfrm_main::kMsgCaixaLivre);
    EXPECT_TRUE(filho<QLineEdit>("cxEdtComando")->isEnabled());
}

// The link breaks around the commit of a paid exit, through a proxy the test cuts. When the
// commit reached the server the terminal says the exit is saved, prints the receipt and opens
// the gate; when it did not, it says to repeat and BAIXAR settles the exit once.
TEST_F(SaidaJanelaTest, LostCommitAnswerOfAPaidExitIsSettledOnceWithItsReceiptAndGate)
{
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(banco(), proxy.porta());
    using Momento = qv::test::CorteNoCommit::Momento;
    Tfrm_main& j = abrir();
    std::size_t aberturas = 0;
    for (const qv::test::CasoCorte& c : qv::test::kCasosCorte) {
        SCOPED_TRACE(c.nome);
        const QString placa = novaPlaca();
        const QString handle = entrada(placa);
        const qint64 lancamentos = valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64();
        const std::size_t impressos = impressora.trabalhos().size();
        digitar("cxEdtComando", placa);
        ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida) << textosMostrados().join(QLatin1Char('|')).toStdString();
        escolherForma(1);
        digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));
        presenter->clear();
        {
            const qv::test::CorteNoCommit corte(banco().alvo(), proxy, QStringLiteral("VORAN_MOVTO"), c.momento);
            programa.reconectar();
            QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
            EXPECT_TRUE(corte.cortou());
        }
        EXPECT_EQ(textosMostrados(), QStringList{QString::fromUtf8(c.texto)});
        if (c.momento == Momento::AntesDoCommit) {
            EXPECT_TRUE(campo(handle, "FIN_MOVTO_ID").isNull());
            EXPECT_EQ(impressora.trabalhos().size(), impressos);
            ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida);
            QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
        }
        EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000004"));
        EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64(), lancamentos + 1);
        const auto trabalhos = impressora.trabalhos();
        ASSERT_EQ(trabalhos.size(), impressos + 1);
        EXPECT_TRUE(trabalhos.back().contains("Placa: " + placa.toLatin1()));
        EXPECT_EQ(gate.recebido(aberturas++), QByteArray("ACS-LIBERAR"));
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    }
}

// The server is still inside the commit of a paid exit when the check's bounded wait ends: the
// terminal says the outcome is unknown and how to find out, never to repeat it; the exit is
// settled once when the commit ends.
TEST_F(SaidaJanelaTest, AnExitWhoseCommitCannotBeCheckedInTimeIsToldAsUnknown)
{
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    qv::test::ProxyTcp proxy;
    qv::test::ProgramaPelaPorta programa(banco(), proxy.porta());
    abrir();
    const QString placa = novaPlaca();
    const QString handle = entrada(placa);
    const qint64 lancamentos = valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64();
    digitar("cxEdtComando", placa);
    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));
    presenter->clear();
    {
        const qv::test::CorteNoCommit corte(banco().alvo(), proxy, QStringLiteral("VORAN_MOVTO"),
                                            qv::test::CorteNoCommit::Momento::Retido);
        programa.reconectar();
        QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
        EXPECT_TRUE(corte.cortou());
    }
    EXPECT_EQ(textosMostrados(), QStringList{QString::fromUtf8(qv::test::kTextoCorteIncerto)});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return campo(handle, "FK_SITUACAO").asString() == QStringLiteral("i000000000000000000000004"); }, 15000));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64(), lancamentos + 1);
}

// The payment methods come from the database at each show of the window: one added while
// the terminal runs is offered after a change of user, before any exit.
TEST_F(SaidaJanelaTest, PaymentMethodsLoadAtEveryShowOfTheWindow)
{
    const auto descricoes = [this] { return formasOferecidas(); };
    Tfrm_main& j = abrir();
    EXPECT_EQ(descricoes(), (QStringList{QStringLiteral("Dinheiro"), QStringLiteral("Cheque"), QStringLiteral("Cartão. Débito"),
                                         QStringLiteral("Cartão Crédito")}));
    EXPECT_EQ(filho<QComboBox>("cxLkpCmbFormaPGTO")->currentData().toLongLong(), 1);

    executar(QStringLiteral("insert into FIN_FORMA_PGTO (ID, DE_FORMA_PGTO, DE_FORMA_PGTO_CUPOM, FL_TROCO, NU_ORDEM, "
                            "GEN_SITUACAO_ID) values (gen_id(GEN_FIN_FORMA_PGTO_ID, 1), 'Vale Estacionamento', 'Vale', "
                            "0, 99, 1)"));
    QTest::mouseClick(filho<QPushButton>("btnTrocarUsuario"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return descricoes().contains(QStringLiteral("Vale Estacionamento")); }, 5000))
        << descricoes().join(u'|').toStdString();
    EXPECT_EQ(descricoes().last(), QStringLiteral("Vale Estacionamento"));
    EXPECT_EQ(filho<QComboBox>("cxLkpCmbFormaPGTO")->currentData().toLongLong(), 1);
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    executar(QStringLiteral("update FIN_FORMA_PGTO set GEN_SITUACAO_ID = 2 where DE_FORMA_PGTO = 'Vale Estacionamento'"));
}

// The server drops the terminal's attachment while the window shows: the operator is told the
// connection came back, and the first exit offers the payment methods and settles.
TEST_F(SaidaJanelaTest, PaymentMethodsLostAtTheShowAreLoadedByTheFirstExit)
{
    const qv::TFalhaBancoEmVigor falhas{std::make_shared<TFalhaBanco>(banco().conn(), [](const QString&) {})};
    const QString placa = novaPlaca();
    const QString handle = entrada(placa);
    aposLogin = [] { banco().derrubarConexao(); };
    Tfrm_main& j = abrir();
    aposLogin = nullptr;
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral(
                                     "A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação.")});
    presenter->clear();

    digitar("cxEdtComando", placa);
    ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida) << textosMostrados().join(u'|').toStdString();
    EXPECT_EQ(formasOferecidas(), (QStringList{QStringLiteral("Dinheiro"), QStringLiteral("Cheque"),
                                               QStringLiteral("Cartão. Débito"), QStringLiteral("Cartão Crédito")}));
    EXPECT_EQ(filho<QComboBox>("cxLkpCmbFormaPGTO")->currentData().toLongLong(), 1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));
    EXPECT_EQ(filho<QTableWidget>("grdFormaPGTO")->rowCount(), 1);
    QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
    EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000004"))
        << textosMostrados().join(u'|').toStdString();
    EXPECT_EQ(campo(handle, "VL_PAGO").asCurrency(), Currency::fromCents(1200));
}

// A contract holder whose person has no form of access control (a column an older database
// left nullable) is not let out for free: the exit says what to correct and writes nothing.
TEST_F(SaidaJanelaTest, ContractHolderWithoutFormOfControlIsNotLetOutForFree)
{
    executar(QStringLiteral("alter table ACS_CREDENCIADO alter ACS_FCA_ID drop not null"));
    const QString placa = novaPlaca();
    const qv::test::CartaoSemeado c = novoCartaoCredenciado({qv::test::Pessoa{qv::acs::kFormaIsento}});
    novoVeiculo(c.contratos[0], placa, 1);
    novoContratoEstacionamento(c.contratos[0], c.credenciados[0]);
    executar(QStringLiteral("update ACS_CREDENCIADO set ACS_FCA_ID = null where ID = :ID"),
             {{QStringLiteral("ID"), c.credenciados[0]}});
    const QString handle = entrada(placa);
    Tfrm_main& j = abrir();

    digitar("cxEdtComando", placa);
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("O credenciado deste mensalista não tem forma de controle "
                                                            "de acesso; corrija o cadastro do credenciado.")});
    EXPECT_NE(j.estado().FOperacao, TEstadoMain::Saida);
    EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000001"));
    EXPECT_TRUE(campo(handle, "FIN_MOVTO_ID").isNull());
}

TEST_F(SaidaJanelaTest, AgreementLookupAndRepricingEmptyThePaymentsOnlyWhenFound)
{
    const QString parceiro =
        novaTabela(QStringLiteral("CONVENIO LOJA"), 31, Currency::fromCents(1200), QStringLiteral("i000000000000000000000002"));
    const QString placa = novaPlaca();
    const QString handle = entrada(placa);
    abrir();
    digitar("cxEdtComando", placa);
    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("5,00"));
    EXPECT_EQ(saida->pagamentos().kept(), Currency::fromCents(500));

    digitar("cxEdtNumConvenio", QStringLiteral("999"));
    EXPECT_EQ(textosMostrados(), QStringList{TSaidaPagina::kMsgConvenioInvalido});
    EXPECT_EQ(filho<QLineEdit>("cxEdtNumConvenio")->text(), QStringLiteral("0"));
    EXPECT_EQ(saida->pagamentos().kept(), Currency::fromCents(500));  // nothing repriced

    // A failed look-up kept no number: a blank box prices without an agreement.
    presenter->clear();
    digitar("cxEdtNumConvenio", QString());
    EXPECT_TRUE(textosMostrados().isEmpty());
    EXPECT_EQ(texto("cxEdtValSubTotal"), QStringLiteral("R$ 12,00"));
    EXPECT_TRUE(saida->pagamentos().rows().empty());
    EXPECT_EQ(saida->pagamentos().pending(), Currency::fromCents(1200));

    digitar("cxCurValorFormaPGTO", QStringLiteral("5,00"));
    digitar("cxEdtNumConvenio", QStringLiteral("31"));
    EXPECT_EQ(texto("lblConvenio"), QStringLiteral("CONVENIO LOJA"));
    EXPECT_TRUE(saida->pagamentos().rows().empty());
    EXPECT_TRUE(saida->pagamentos().pending().isZero());
    EXPECT_EQ(texto("cxEdtValorReceber"), QStringLiteral("R$ 0,00"));

    QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
    EXPECT_EQ(campo(handle, "VL_CP").asCurrency(), Currency::fromCents(1200));
    EXPECT_EQ(campo(handle, "VL_PAGO").asCurrency(), Currency());
    EXPECT_TRUE(campo(handle, "FIN_MOVTO_ID").isNull());
    EXPECT_EQ(valor(QStringLiteral("select VL_RECEBER from VORAN_CONVENIORECEBER where FK_MOVTO = :M"),
                    {{QStringLiteral("M"), handle}}).asCurrency(), Currency::fromCents(1200));
    Q_UNUSED(parceiro);
}

TEST_F(SaidaJanelaTest, RegisterIsReadAtEveryExitAndCustomerDataReachesTheMovement)
{
    const QString placa = novaPlaca();
    const QString handle = entrada(placa);
    Tfrm_main& j = abrir();
    // Closed and another opened after the window came up.
    executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = :ID"),
             {{QStringLiteral("ID"), caixa}});
    const std::int64_t novo = abrirCaixa();
    ASSERT_NE(novo, caixa);

    digitar("cxEdtComando", placa);
    EXPECT_EQ(j.estado().FCodCaixa, QString::number(novo));

    // A cancelled dialog changes nothing; a confirmed one gives its data.
    dadosDialogo.cliente.nome = QStringLiteral("Não usar");
    confirmaDialogo = false;
    QTest::mouseClick(filho<QPushButton>("btnCliente"), Qt::LeftButton);
    dadosDialogo.cliente.nome = QStringLiteral("Maria Cliente");
    dadosDialogo.cliente.cpfCnpj = QStringLiteral("11144477735");
    dadosDialogo.placa = QStringLiteral("NOV1A23");
    confirmaDialogo = true;
    QTest::mouseClick(filho<QPushButton>("btnCliente"), Qt::LeftButton);

    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));
    QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
    EXPECT_EQ(campo(handle, "FIN_CAIXAOPERADOR_ID").asInt64(), novo);
    EXPECT_EQ(campo(handle, "NM_CLIENTE").asString(), QStringLiteral("Maria Cliente"));
    EXPECT_EQ(campo(handle, "NU_CPF_CNPJ").asString(), QStringLiteral("11144477735"));
    EXPECT_EQ(campo(handle, "DE_PLACA").asString(), QStringLiteral("NOV1A23"));
}

TEST_F(SaidaJanelaTest, RefusedPaymentsAndSettlementStayOnThePage)
{
    const QString placa = novaPlaca();
    const QString handle = entrada(placa);
    Tfrm_main& j = abrir();
    digitar("cxEdtComando", placa);
    struct Caso {
        std::int64_t forma;
        const char* valor;
        QString mensagem;
    };
    const Caso casos[] = {
        {2, "20,00", QStringLiteral("Essa forma de pagamento não permite troco.")},
        {1, "1,005", QStringLiteral("Informe o valor com no máximo duas casas decimais.")},
        {1, "abc", QStringLiteral("Informe um valor válido.")},
        {1, "1,000.00", QStringLiteral("Informe um valor válido.")},
        {1, "99999999999999", QStringLiteral("O campo \"Valor\" aceita no máximo 9.999.999.999,99.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        presenter->clear();
        escolherForma(c.forma);
        digitar("cxCurValorFormaPGTO", QString::fromLatin1(c.valor));
        EXPECT_EQ(textosMostrados(), QStringList{c.mensagem});
        EXPECT_TRUE(saida->pagamentos().rows().empty());
    }
    presenter->clear();
    QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("Informe a forma de pagamento!")});
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Saida);
    EXPECT_TRUE(filho<QPushButton>("btnBaixar")->isEnabled());
    EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000001"));
}

// The amount box reads money as every other screen does ("1.000" is a thousand), and a
// negative amount still takes the method's row off.
TEST_F(SaidaJanelaTest, AmountBoxReadsThousandsAndANegativeRemovesTheRow)
{
    const QString placa = novaPlaca();
    entrada(placa);
    Tfrm_main& j = abrir();
    digitar("cxEdtComando", placa);
    ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida) << textosMostrados().join(QLatin1Char('|')).toStdString();
    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("1.000"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texto("cxEdtTroco"), QStringLiteral("R$ 988,00"));
    EXPECT_EQ(filho<QTableWidget>("grdFormaPGTO")->rowCount(), 1);
    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("-1,00"));
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(filho<QTableWidget>("grdFormaPGTO")->rowCount(), 0);
    EXPECT_EQ(filho<QLineEdit>("cxCurValorFormaPGTO")->text(), QStringLiteral("12,00"));
}

TEST_F(SaidaJanelaTest, LostCardTicketPaysAtLeastOneMinuteWithoutAgreement)
{
    setIni("CODBAR", "USACODBAR", "TRUE");
    setIni("CODBAR", "TIPOCODBAR", "EAN13");
    executar(QStringLiteral("update or insert into PARAMETROSIS (HANDLE25, NM_PARAMETROSIS, CD_PARAMHANDLE25, FL_STATUS) "
                            "values (:H, 'PK_TABELAPRECOCARTAOPERDIDO', :T, 0) matching (NM_PARAMETROSIS)"),
             {{QStringLiteral("H"), db().getGenerator(QStringLiteral("PARAMETROSIS"))}, {QStringLiteral("T"), tabela}});
    lancadores.listaComandos = [] { return Tfrm_main::kPerdaSmartCard; };
    Tfrm_main& j = abrir();

    j.exibirListaComandos();
    ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida) << textosMostrados().join(QLatin1Char('|')).toStdString();
    const QString handle = j.estado().FNURecibo;
    EXPECT_TRUE(campo(handle, "NU_SMARTCARD").asString().startsWith(QStringLiteral("88")));
    EXPECT_EQ(texto("cxEdtValSubTotal"), QStringLiteral("R$ 12,00"));  // a stay of 0 seconds is one minute
    EXPECT_FALSE(filho<QLineEdit>("cxEdtNumConvenio")->isEnabled());
    EXPECT_TRUE(filho<QPushButton>("btnBaixar")->hasFocus());

    // Enter on BAIXAR before the payment is refused; the payment's Enter brings the focus back.
    presenter->clear();
    QTest::keyClick(filho<QPushButton>("btnBaixar"), Qt::Key_Return);
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("Informe a forma de pagamento!")});
    EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000001"));
    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));
    ASSERT_TRUE(filho<QPushButton>("btnBaixar")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000004"));
    EXPECT_EQ(campo(handle, "VL_PAGO").asCurrency(), Currency::fromCents(1200));
    EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
}

TEST_F(SaidaJanelaTest, CardExitWantsTheCardOnTheReaderAndClearsIt)
{
    setIni("SMARTCARD", "USASMARTCARD", "TRUE");
    setIni("SMARTCARD", "SMARTCARDMODELO", "PUA310V0");
    const QString cartao = QStringLiteral("55%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString handle = entrada(novaPlaca());
    executar(QStringLiteral("update VORAN_MOVTO set NU_SMARTCARD = :C where HANDLE25 = :H"),
             {{QStringLiteral("C"), cartao}, {QStringLiteral("H"), handle}});
    Tfrm_main& j = abrir();
    ASSERT_NE(leitora, nullptr);

    for (const bool cancela : {true, false}) {
        SCOPED_TRACE(cancela);
        leitora->colocar(cartao);
        ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida);
        escolherForma(1);
        digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));
        presenter->clear();
        if (cancela) {
            leitora->cartao.clear();  // gone without the reader telling
            presenter->queueAnswer(qv::ui::mrCancel);
        }
        QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
        EXPECT_EQ(textosMostrados(), cancela ? QStringList{TSaidaPagina::kMsgSemCartao} : QStringList{});
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
        EXPECT_EQ(leitora->limpezas, cancela ? 0 : 1);
        EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(),
                  cancela ? QStringLiteral("i000000000000000000000001") : QStringLiteral("i000000000000000000000004"));
    }
}

TEST_F(SaidaJanelaTest, CardLaidDuringAPlateExitLeavesThatExit)
{
    setIni("SMARTCARD", "USASMARTCARD", "TRUE");
    setIni("SMARTCARD", "SMARTCARDMODELO", "PUA310V0");
    const QString placa = novaPlaca();
    const QString handle = entrada(placa);
    const QString cartao = QStringLiteral("66%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    const QString outro = entrada(novaPlaca());
    executar(QStringLiteral("update VORAN_MOVTO set NU_SMARTCARD = :C where HANDLE25 = :H"),
             {{QStringLiteral("C"), cartao}, {QStringLiteral("H"), outro}});
    Tfrm_main& j = abrir();
    digitar("cxEdtComando", placa);
    ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida);
    escolherForma(1);
    digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));

    leitora->colocar(cartao);
    EXPECT_EQ(j.estado().FNURecibo, handle);
    EXPECT_EQ(saida->pagamentos().kept(), Currency::fromCents(1200));
    leitora->cartao.clear();
    QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
    EXPECT_EQ(campo(handle, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000004"));
    EXPECT_EQ(campo(outro, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000001"));
}

// A presenter that notes, for each box, how long after the operation's start it showed and
// what the gate had been sent by then.
class PresenterDoMomento final : public qv::ui::MessagePresenter {
public:
    struct Caixa {
        QString texto;
        std::chrono::steady_clock::duration apos;
        QByteArray gate;
    };
    explicit PresenterDoMomento(qv::test::ReceptorTcp& gate) : m_gate(gate) {}
    void iniciar(std::size_t conexaoGate)
    {
        m_conexao = conexaoGate;
        m_inicio = std::chrono::steady_clock::now();
        caixas.clear();
    }
    int show(const qv::ui::MessageRequest& request) override
    {
        const auto apos = std::chrono::steady_clock::now() - m_inicio;
        // A gate command sent only after the box would never arrive while it is up.
        caixas.push_back({request.text, apos, m_gate.recebido(m_conexao, std::chrono::seconds(3))});
        return qv::ui::mrOk;
    }
    std::vector<Caixa> caixas;

private:
    qv::test::ReceptorTcp& m_gate;
    std::size_t m_conexao = 0;
    std::chrono::steady_clock::time_point m_inicio;
};

// A network printer that refuses, never reads, drops the link in the middle of the document
// or has no paper: the entry and the paid exit are saved, the gate is sent before the box,
// and the box, within seconds, says what was saved, why nothing printed and how to print again.
TEST_F(SaidaJanelaTest, DocumentThatDidNotPrintIsToldAfterTheGateOpens)
{
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    qv::escpos::Impressora rede;
    impressoraDaJanela = &rede;
    Tfrm_main& j = abrir();
    auto momento = std::make_shared<PresenterDoMomento>(gate);
    const qv::ui::ScopedPresenter escopo(momento);

    enum class Operacao { Entrada, SaidaPaga };
    enum class Falha { Recusa, Silencio, Queda, SemPapel };
    const QString ticket = QStringLiteral("Entrada registrada, mas o ticket não foi impresso.\r%1\r"
                                          "Para imprimir novamente, use a reimpressão de ticket na página do pátio.");
    const QString recibo = QStringLiteral("Saída registrada, mas o recibo não foi impresso.\r%1\r"
                                          "Para imprimir novamente, use \"Reimprimir Recibo\" na tela de Movimento.");
    const struct {
        const char* nome;
        Operacao operacao;
        Falha falha;
        const char* causa;  // %1: the printer's port
    } casos[] = {
        {"entry, printer switched off", Operacao::Entrada, Falha::Recusa, "Impressora não encontrada (%1): conexão recusada."},
        {"entry, printer that never reads", Operacao::Entrada, Falha::Silencio, "Erro ao imprimir (%1): a impressora não respondeu."},
        {"entry, link dropped mid-ticket", Operacao::Entrada, Falha::Queda, "Erro ao imprimir (%1): a impressora encerrou a conexão."},
        {"entry, paper out", Operacao::Entrada, Falha::SemPapel, "Erro ao imprimir (%1): sem papel."},
        {"paid exit, printer switched off", Operacao::SaidaPaga, Falha::Recusa, "Impressora não encontrada (%1): conexão recusada."},
        {"paid exit, printer that never reads", Operacao::SaidaPaga, Falha::Silencio, "Erro ao imprimir (%1): a impressora não respondeu."},
        {"paid exit, link dropped mid-receipt", Operacao::SaidaPaga, Falha::Queda, "Erro ao imprimir (%1): a impressora encerrou a conexão."},
        {"paid exit, paper out", Operacao::SaidaPaga, Falha::SemPapel, "Erro ao imprimir (%1): sem papel."},
    };
    std::size_t aberturas = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto impressoraRede = std::make_unique<qv::test::ReceptorTcp>(c.falha != Falha::Silencio);
        const QString porta = QStringLiteral("tcp:127.0.0.1:%1").arg(impressoraRede->porta());
        rede.setPorta(porta);
        rede.ativar();
        if (c.falha == Falha::Recusa) impressoraRede.reset();
        if (c.falha == Falha::Queda) impressoraRede->cairApos(40);
        if (c.falha == Falha::SemPapel) impressoraRede->semPapel(true);

        const QString placa = novaPlaca();
        QString handle;
        if (c.operacao == Operacao::SaidaPaga) {
            handle = entrada(placa);
            digitar("cxEdtComando", placa);
            ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Saida);
            escolherForma(1);
            digitar("cxCurValorFormaPGTO", QStringLiteral("12,00"));
            momento->iniciar(aberturas);
            QTest::mouseClick(filho<QPushButton>("btnBaixar"), Qt::LeftButton);
        } else {
            digitar("cxEdtComando", placa);
            ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
            momento->iniciar(aberturas);
            QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
            handle = valor(QStringLiteral("select HANDLE25 from VORAN_MOVTO where DE_PLACA = :P"),
                           {{QStringLiteral("P"), placa}}).asString();
        }

        const QString causa = QString::fromUtf8(c.causa).arg(porta);
        ASSERT_EQ(momento->caixas.size(), 1u);
        EXPECT_EQ(momento->caixas[0].texto, (c.operacao == Operacao::Entrada ? ticket : recibo).arg(causa));
        EXPECT_LT(momento->caixas[0].apos, std::chrono::seconds(5)) << "told within seconds";
        EXPECT_EQ(momento->caixas[0].gate, QByteArray("ACS-LIBERAR")) << "the gate went before the box";
        ++aberturas;
        // The log holds the system's own text where there is one: a reset link may also be
        // seen as its end of file, before the reset arrives.
        const auto sistema = [&](const char* oQue, int erro) {
            return QStringLiteral("%1 (%2): %3").arg(QString::fromUtf8(oQue), porta, QString::fromLocal8Bit(std::strerror(erro)));
        };
        QStringList noLog{causa};
        if (c.falha == Falha::Recusa) noLog = {sistema("Impressora não encontrada", ECONNREFUSED)};
        if (c.falha == Falha::Queda) noLog << sistema("Erro ao imprimir", ECONNRESET) << sistema("Erro ao imprimir", EPIPE);
        const QString log = textoDoLog();
        EXPECT_TRUE(std::any_of(noLog.begin(), noLog.end(), [&](const QString& t) { return log.contains(t); }))
            << log.right(400).toStdString();
        ASSERT_FALSE(handle.isEmpty()) << "the entry was saved";
        EXPECT_EQ(campo(handle, "FK_SITUACAO").asString() == QStringLiteral("i000000000000000000000004"),
                  c.operacao == Operacao::SaidaPaga);
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    }
}

// A printer off when the window opened is tried again before "Sem impressora ativa.", and
// the first ticket after it is back prints.
TEST_F(SaidaJanelaTest, PrinterOffAtTheShowPrintsOnceItIsBack)
{
    quint16 livre = 0;
    {
        const qv::test::ReceptorTcp temporario;
        livre = temporario.porta();
    }
    setIni("PRINT", "PORT", QStringLiteral("tcp:127.0.0.1:%1").arg(livre));
    qv::escpos::Impressora rede;
    impressoraDaJanela = &rede;
    Tfrm_main& j = abrir();
    EXPECT_EQ(textosMostrados(), QStringList{msgErroAtivacaoImpressora()});
    EXPECT_FALSE(rede.ativo());

    const auto entrar = [&](const QString& placa) {
        presenter->clear();
        digitar("cxEdtComando", placa);
        ASSERT_EQ(j.estado().FOperacao, TEstadoMain::Entrada);
        QTest::keyClick(filho<QComboBox>("cxLkpCmbTabelaPreco"), Qt::Key_Return);
        EXPECT_EQ(j.estado().FOperacao, TEstadoMain::Livre);
    };
    entrar(novaPlaca());
    EXPECT_EQ(textosMostrados(), QStringList{QStringLiteral("Sem impressora ativa.")}) << "still off";

    qv::test::ReceptorTcp impressoraDeVolta(true, livre);
    const QString placa = novaPlaca();
    entrar(placa);
    EXPECT_TRUE(textosMostrados().isEmpty()) << textosMostrados().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rede.ativo());
    EXPECT_EQ(impressoraDeVolta.recebido(0), QByteArray()) << "the activation only connects";
    EXPECT_TRUE(impressoraDeVolta.recebido(1).contains("Placa: " + placa.toLatin1()));
}

// The customer dialog --------------------------------------------------------------------

class DadosClienteTest : public qv::test::AcessoTest {
public:
    DadosClienteTest()
    {
        qv::test::widgetApp();
        seg.setSistemaID(1);
        seg.login(QStringLiteral("ADMIN"), qv::test::SchemaDatabase::kSenhaAdmin);
    }
    bool executarDialogo(TDadosClienteSaida& dados, const std::function<void(QWidget&)>& passo)
    {
        noProximoDialogo(passo);
        return fm_DadosCliente::getDadosCliente(seg, QStringLiteral("Quadrivo"), db(), dados);
    }

    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{db()};
};

TEST_F(DadosClienteTest, ConfirmGivesDigitsAndReopensFilledCancelKeepsEverything)
{
    const QString uf = valor(QStringLiteral("select first 1 u.HANDLE25 from UF u where exists "
                                            "(select 1 from CIDADE c where c.CD_UF = u.HANDLE25) order by u.NM_SIGLA_UF"))
                           .asString()
                           .trimmed();
    TDadosClienteSaida dados;
    dados.placa = QStringLiteral("ABC1234");
    const bool confirmado = executarDialogo(dados, [&](QWidget& d) {
        EXPECT_EQ(qv::test::filho<QLineEdit>(d, "cxEdtPlaca")->text(), QStringLiteral("ABC1234"));
        qv::test::filho<QLineEdit>(d, "cxEdtNome")->setText(QStringLiteral("José Cliente"));
        auto* documento = qv::test::filho<QLineEdit>(d, "cxEdtCPFCNPJCLiente");
        documento->setText(QStringLiteral("111.444.777-36"));
        QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());  // refused with its message
        documento->setText(QStringLiteral("11.222.333/0001-81"));
        auto* ufs = qv::test::filho<QComboBox>(d, "cxLkpUF");
        ufs->setCurrentIndex(ufs->findData(uf));
        auto* cidades = qv::test::filho<QComboBox>(d, "cxLkpCidade");
        EXPECT_GT(cidades->count(), 1);
        cidades->setCurrentIndex(1);
        // As the command box: a dash and a blank are part of a plate, a ninth character is not.
        auto* placa = qv::test::filho<QLineEdit>(d, "cxEdtPlaca");
        placa->clear();
        QTest::keyClicks(placa, QStringLiteral("xy-9 k8zz"));
        EXPECT_EQ(placa->text(), QStringLiteral("XY-9 K8Z"));
        gravarTela(d, QStringLiteral("fm_DadosCliente"));
        QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
    });
    ASSERT_TRUE(confirmado);
    EXPECT_EQ(presenter->shown().size(), 1u);
    EXPECT_EQ(presenter->shown()[0].text, Tfrm_DadosCliente::kMsgDocumentoInvalido);
    EXPECT_EQ(dados.cliente.nome, QStringLiteral("José Cliente"));
    EXPECT_EQ(dados.cliente.cpfCnpj, QStringLiteral("11222333000181"));
    EXPECT_EQ(dados.cliente.codUF, uf);
    EXPECT_FALSE(dados.cliente.codCidade.isEmpty());
    EXPECT_EQ(dados.placa, QStringLiteral("XY-9 K8Z"));

    // Reopened: everything is there; cancelling after typing gives nothing back.
    const TDadosClienteSaida antes = dados;
    const bool cancelado = executarDialogo(dados, [&](QWidget& d) {
        EXPECT_EQ(qv::test::filho<QLineEdit>(d, "cxEdtNome")->text(), QStringLiteral("José Cliente"));
        EXPECT_EQ(qv::test::filho<QLineEdit>(d, "cxEdtCPFCNPJCLiente")->text(), QStringLiteral("11222333000181"));
        EXPECT_EQ(qv::test::filho<QComboBox>(d, "cxLkpUF")->currentData().toString(), uf);
        EXPECT_EQ(qv::test::filho<QComboBox>(d, "cxLkpCidade")->currentData().toString(), antes.cliente.codCidade);
        qv::test::filho<QLineEdit>(d, "cxEdtNome")->setText(QStringLiteral("Outro"));
        QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnCancelar"), Qt::LeftButton);
    });
    EXPECT_FALSE(cancelado);
    EXPECT_EQ(dados.cliente.nome, antes.cliente.nome);
    EXPECT_EQ(dados.placa, antes.placa);
}

TEST_F(DadosClienteTest, TextsTheMovementCannotHoldAreRefusedNamingTheField)
{
    const struct {
        const char* caso;
        const char* objeto;
        QString texto;
        QString aviso;  // empty: confirmed
    } casos[] = {
        {"emoji in the name", "cxEdtNome", QStringLiteral("AB🚗C"),
         QStringLiteral("O campo \"Nome\" contém o caractere \"🚗\", que o banco de dados não aceita.")},
        {"euro sign in the address", "cxEdtEndereco", QStringLiteral("A€B"),
         QStringLiteral("O campo \"Endereço\" contém o caractere \"€\", que o banco de dados não aceita.")},
        {"t with stroke in the district", "cxEdtBairro", QStringLiteral("ŧ"),
         QStringLiteral("O campo \"Bairro\" contém o caractere \"ŧ\", que o banco de dados não aceita.")},
        {"300 characters in the complement", "cxEdtComplemento", QString(300, QLatin1Char('A')),
         QStringLiteral("O campo \"Complemento\" aceita no máximo 100 caracteres.")},
        {"eleven characters in the number", "cxEdtNumero", QStringLiteral("12345678901"),
         QStringLiteral("O campo \"Número\" aceita no máximo 10 caracteres.")},
        // On the other page, which comes to the front.
        {"euro sign in the plate", "cxEdtPlaca", QStringLiteral("A€B"),
         QStringLiteral("O campo \"Placa\" contém o caractere \"€\", que o banco de dados não aceita.")},
        {"Latin-1 letters", "cxEdtNome", QStringLiteral("ÇÃÉ"), QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        presenter->clear();
        TDadosClienteSaida dados;
        const bool confirmado = executarDialogo(dados, [&](QWidget& d) {
            auto* campo = qv::test::filho<QLineEdit>(d, c.objeto);
            campo->setText(c.texto);
            QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
            if (c.aviso.isEmpty()) return;
            // Still open, on the field to correct.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget(), campo);
            EXPECT_TRUE(campo->isVisible());
            QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnCancelar"), Qt::LeftButton);
        });
        EXPECT_EQ(confirmado, c.aviso.isEmpty());
        QStringList avisos;
        for (const auto& m : presenter->shown()) avisos << m.text;
        EXPECT_EQ(avisos, c.aviso.isEmpty() ? QStringList{} : QStringList{c.aviso});
        if (confirmado) {
            EXPECT_EQ(dados.cliente.nome, c.texto);
        }
    }
}

// The register screens -------------------------------------------------------------------

TEST_F(DadosClienteTest, OpeningAndNoteScreensWriteTheirRows)
{
    const std::int64_t usuario = seg.UsuarioID();
    const std::int64_t geral = gerar("GEN_FIN_CAIXA_ID");
    executar(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                            "values (:ID, 1, current_timestamp, 1)"),
             {{QStringLiteral("ID"), geral}});
    const auto telas = telasCaixa(
        db(), seg, [geral] { return QString::number(geral); }, [](std::int64_t) { return QStringLiteral("ADMIN"); },
        [] { return QDateTime::currentDateTime(); });

    noProximoDialogo([](QWidget& d) { QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnCancelar"), Qt::LeftButton); });
    EXPECT_TRUE(telas.abertura(usuario).isEmpty());

    noProximoDialogo([this](QWidget& d) {
        // Enter in the amount confirms, once: a refused amount is told once and the dialog stays.
        auto* saldo = qv::test::filho<QLineEdit>(d, "edtSaldoInicial");
        const std::size_t avisos = presenter->shown().size();
        saldo->setText(QStringLiteral("10,505"));
        QTest::keyClick(saldo, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(presenter->shown().size(), avisos + 1);
        saldo->setText(QStringLiteral("10,50"));
        QTest::keyClick(saldo, Qt::Key_Return);
    });
    const QString aberto = telas.abertura(usuario);
    ASSERT_FALSE(aberto.isEmpty());
    const auto registro = linhas(QStringLiteral("select FIN_CAIXA_ID, VL_ABERTURA, SEG_USUARIO_ID, DH_FECHAMENTO "
                                                "from FIN_CAIXAOPERADOR where ID = :ID"),
                                 {{QStringLiteral("ID"), aberto}});
    ASSERT_EQ(registro.size(), 1u);
    EXPECT_EQ(registro[0][0].asInt64(), geral);
    EXPECT_EQ(registro[0][1].asCurrency(), Currency::fromCents(1050));
    EXPECT_EQ(registro[0][2].asInt64(), usuario);
    EXPECT_TRUE(registro[0][3].isNull());

    noProximoDialogo([](QWidget& d) {
        qv::test::filho<QPlainTextEdit>(d, "memAnotacao")->setPlainText(QStringLiteral("Cliente saiu na tolerância"));
        QTest::mouseClick(qv::test::filho<QPushButton>(d, "btnConfirmar"), Qt::LeftButton);
    });
    EXPECT_TRUE(telas.anotacao(aberto));
    EXPECT_TRUE(telas.gravarAnotacao(aberto, QStringLiteral("Automática"), true));
    EXPECT_FALSE(telas.gravarAnotacao(QStringLiteral("999999999"), QStringLiteral("x"), false));
    const auto notas = linhas(QStringLiteral("select TX_OBSERVACAO, FL_AUTOMATICO from FIN_CAIXA_OBS "
                                             "where FIN_CAIXAOPERADOR_ID = :ID order by ID"),
                              {{QStringLiteral("ID"), aberto}});
    ASSERT_EQ(notas.size(), 2u);
    EXPECT_EQ(notas[0][0].asString(), QStringLiteral("Cliente saiu na tolerância"));
    EXPECT_EQ(notas[0][1].asInt64(), 0);
    EXPECT_EQ(notas[1][1].asInt64(), 1);
}

TEST_F(DadosClienteTest, OpeningScreenNeedsItsRight)
{
    const std::int64_t tela = seg.getIDTelaSistema(1, QStringLiteral("FRM_CAIXA_OPERADOR"));
    const std::int64_t abrir = seg.getIDFuncaoTela(tela, QStringLiteral("FN_CAIXA_OPERADOR_ABRIR"));
    ASSERT_GT(abrir, 0);
    seg.addFuncaoPerfil(TQVFSecSistema::kPerfilAdministrador, abrir, TQVFSecSistema::kSituacaoLiberado);
    seg.atualizarSituacaoFuncaoPerfil(TQVFSecSistema::kPerfilAdministrador, abrir, 5);
    const auto telas = telasCaixa(
        db(), seg, [] { return QStringLiteral("1"); }, [](std::int64_t) { return QStringLiteral("ADMIN"); },
        [] { return QDateTime::currentDateTime(); });
    const std::size_t registros = linhas(QStringLiteral("select ID from FIN_CAIXAOPERADOR")).size();
    bool mostrou = false;
    QObject guarda;
    QTimer::singleShot(0, &guarda, [&mostrou] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            mostrou = true;
            d->reject();
        }
    });
    EXPECT_TRUE(telas.abertura(seg.UsuarioID()).isEmpty());
    EXPECT_FALSE(mostrou) << "the opening form shows only with its right";
    ASSERT_EQ(presenter->shown().size(), 1u);
    EXPECT_TRUE(presenter->shown()[0].text.startsWith(QStringLiteral("Sem permissão para essa função.")));
    EXPECT_EQ(linhas(QStringLiteral("select ID from FIN_CAIXAOPERADOR")).size(), registros);
}

}  // namespace

/*
 * Checks the settlement of a parking exit, in which one baixar() call turns a priced stay and its
 * payments into financial, billing, movement and receivable rows. novoMovto() writes an entry,
 * saida() prices a stay of so many minutes and fills a TBaixa, and baixar() settles it; the rows
 * are then read back. Foreseen refusals come back as a TSituacaoBaixa, other failures as
 * exceptions, and retrato() taken before and after shows that neither leaves anything behind.
 * Further tests cover cards, injected database errors and two terminals racing for one ticket.
 * MovtoManualTest drives the same settlement from the movement screen's preparar() and baixar().
 */
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"
#include "services/un_BaixaSaida.h"
#include "services/un_EntradaTerminal.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_MovtoManual.h"
#include "services/un_SaidaTerminal.h"
#include "tests/services/billing_fixture.h"

#include <barrier>
#include <thread>

namespace {

using namespace qv::terminal;
using qv::Currency;

Currency cents(std::int64_t c) { return Currency::fromCents(c); }

// Every entry starts here, and saida() adds its minutes to this moment. The price bands measure
// time elapsed since entry, not the time of day: leaving at 10:50 is a stay of 50 minutes and
// falls in the band from 00:05 to 01:00.
const QDateTime kEntrada(QDate(2026, 3, 4), QTime(10, 0, 0));
// These two keys go into a band's FK_FORMARECCONV and decide who owes its price: the partner's
// share becomes a receivable, the customer's share is due at the exit.
const QString kParceiroPaga = QStringLiteral("i000000000000000000000002");
const QString kClientePaga = QStringLiteral("i000000000000000000000001");
// The ids are what FIN_MOVTO_BAIXA stores for each payment. Cash is the one method here with true
// as its last field, and the tests enter it above the amount due, for example 5.00 against 4.00.
const qv::PaymentMethod kDinheiro{1, QStringLiteral("Dinheiro"), 0, true};
const qv::PaymentMethod kCheque{2, QStringLiteral("Cheque"), 1, false};
const qv::PaymentMethod kDebito{3, QStringLiteral("Cartão. Débito"), 2, false};

// Every business object one terminal holds, over one attachment.
struct Terminal {
    // The user id is captured by value because financeiro keeps the callback after this
    // constructor's parameter is gone.
    Terminal(TDBFuncoesFIB& db, const TFuncoes& funcoes, TCaixaPrompts& prompts, std::int64_t usuario)
        : parametros(db, funcoes), acesso(db, funcoes), voran(db, funcoes, parametros, acesso),
          financeiro(db, parametros, prompts, [usuario] { return usuario; }), faturamento(db),
          caixa(db, parametros, prompts), baixa(db, parametros, financeiro, faturamento, caixa, acesso, voran)
    {
    }
    // The order of these members matters. They are built from top to bottom whatever the
    // initialiser list says, and later ones receive earlier ones: voran takes parametros and
    // acesso, and baixa takes the other six.
    TParametros parametros;
    TFuncoesAcesso acesso;
    TQVP_FuncoesVORAN voran;
    TFuncoesFinanceiro financeiro;
    TFuncoesFaturamento faturamento;
    TFuncoesCaixa caixa;
    TBaixaSaida baixa;
};

// A reader whose card and write results the test sets.
class LeitorFalso : public TACSSMARTCARD {
public:
    // Serves the queued reads first and then `cartao` for good, so a test can script a card that
    // appears or vanishes between two reads.
    QString getNumSmartCard() override
    {
        ++leituras;
        return cartoes.empty() ? cartao : takeFirst();
    }
    bool setDataHoraSaida(const QDateTime& dh) override
    {
        // Recorded before the result is returned, so refused writes are in the list too.
        gravacoes.push_back(dh);
        return gravaOk;
    }
    bool limparSmartCard() override
    {
        ++limpezas;
        return gravaOk;
    }
    // Always succeeds, which leaves gravaOk as the single switch for a failing card.
    bool finalzarSmartCard() override { return true; }

    QString cartao;
    std::deque<QString> cartoes;  // read first, one per read
    bool gravaOk = true;
    int leituras = 0;
    int limpezas = 0;
    std::vector<QDateTime> gravacoes;

private:
    QString takeFirst()
    {
        // Copied before pop_front(), which destroys the front element. The caller has already
        // checked that the queue is not empty.
        QString c = cartoes.front();
        cartoes.pop_front();
        return c;
    }
};

// A reader with no card on it, whose writes would all fail.
class LeitorVazio : public TACSSMARTCARD {
public:
    QString getNumSmartCard() override { return {}; }
    // Counts the attempt and answers false in one expression: the counter starts at 0, so after
    // the increment it is never below 0.
    bool setDataHoraSaida(const QDateTime&) override { return ++escritas < 0; }
    bool limparSmartCard() override { return ++escritas < 0; }
    int escritas = 0;
};

// One price band for novaTabela(): start and end as "hh:mm" of elapsed time, the price in cents,
// and who pays it. An empty quemPaga is stored as NULL, as in a table without an agreement.
struct Faixa {
    const char* inicio;
    const char* fim;
    std::int64_t centavos;
    QString quemPaga;
    bool tolerancia = false;
};

class BaixaSaidaTest : public qv::test::BillingTest {
protected:
    // The order follows the dependencies: the register and the terminal need the operator's id,
    // and novaTabela() writes `produto` into the table it creates.
    BaixaSaidaTest()
    {
        operador = novoUsuario(QStringLiteral("operador"));
        caixaOperador = novoCaixaOperador(novoCaixaGeral(QDateTime::currentDateTime(), operador), operador);
        terminal.emplace(helper, *funcoes, prompts, operador);
        produto = novoProduto(QStringLiteral("ESTACIONAMENTO"));
        // 0 up to 5 minutes (tolerance), 5.00 up to one hour, 12.00 for the rest of the day.
        tabela = novaTabela(QStringLiteral("ROTATIVO TESTE"), 0,
                            {{"00:00", "00:05", 0, {}, true}, {"00:05", "01:00", 500, {}}, {"01:00", "23:59", 1200, {}}});
    }

    // Tests call this after the terminal has been built, so what it writes must take effect on a
    // terminal that already exists.
    void setIni(const char* secao, const char* chave, const char* valorIni)
    {
        funcoes->setINIParam(funcoes->getFileNameConfApplication(), QLatin1String(secao), QLatin1String(chave),
                             QLatin1String(valorIni));
    }

    // Creates a price table with its bands and returns its key. A convenio of 0 makes an ordinary
    // table; a positive number makes an agreement table and is stored as its number.
    QString novaTabela(const QString& nome, int convenio, const std::vector<Faixa>& faixas)
    {
        const QString handle = helper.getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        executar(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, "
                                "NU_CONVENIO, FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) "
                                "values (:H, :NOME, 0, :FL, :NU, :PROD, 1, 2)"),
                 {{QStringLiteral("H"), handle},
                  {QStringLiteral("NOME"), nome},
                  {QStringLiteral("FL"), convenio > 0 ? 1 : 0},
                  {QStringLiteral("NU"), convenio},
                  {QStringLiteral("PROD"), produto}});
        for (const Faixa& f : faixas) {
            // Each band gets plan account 2, the account PayingCustomerWritesEveryRow later
            // expects on the apportionment row. Without an account the settlement is refused as
            // FaixaSemConta.
            executar(QStringLiteral("insert into VORAN_TABPRECOHORARIO (HANDLE25, DE_TABPRECOHORARIO, VL_TABPRECOHORARIO, "
                                    "HR_INICIO, HR_FIM, FK_CATEGORIA, FL_STATUS, FK_FORMARECCONV, FIN_PLCONTA_ID, "
                                    "FL_TOLERANCIA) values (:H, 'FAIXA', :VL, :INI, :FIM, :CAT, 0, :QUEM, 2, :TOL)"),
                     {{QStringLiteral("H"), helper.getGenerator(QStringLiteral("VORAN_TABPRECOHORARIO"))},
                      {QStringLiteral("VL"), cents(f.centavos)},
                      {QStringLiteral("INI"), QTime::fromString(QString::fromLatin1(f.inicio), QStringLiteral("hh:mm"))},
                      {QStringLiteral("FIM"), QTime::fromString(QString::fromLatin1(f.fim), QStringLiteral("hh:mm"))},
                      {QStringLiteral("CAT"), handle},
                      {QStringLiteral("QUEM"), f.quemPaga.isEmpty() ? qv::fb::Value() : qv::fb::Value(f.quemPaga)},
                      {QStringLiteral("TOL"), f.tolerancia ? 1 : 0}});
        }
        return handle;
    }

    QString novoMovto(const QString& placa, const QString& cartao = {}, const QString& tabelaPreco = {})
    {
        // The entry goes through the terminal's own entry object and not a plain insert, so the
        // settlement works on a movement as the entry page leaves it.
        TEntradaTerminal entrada(helper, terminal->parametros, terminal->acesso);
        TDadosEntrada d;
        d.placa = placa;
        d.cartao = cartao;
        d.dhEntrada = kEntrada;
        d.codTabelaPreco = tabelaPreco.isEmpty() ? tabela : tabelaPreco;
        d.codEmpresa = QStringLiteral("i000000000000000000000001");
        d.usuarioId = operador;
        const auto m = entrada.gravarMovtoEntrada(d);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
        // compile in a function with a result. On failure the caller gets an empty key.
        EXPECT_TRUE(m.has_value());
        return m ? m->handle25 : QString();
    }

    // The exit as the exit page prepares it: priced over the table (or the agreement's) for a
    // stay of `minutos`, with no payment yet.
    TBaixa saida(const QString& handle25, int minutos, const std::optional<TConvenio>& convenio = std::nullopt,
                 const std::optional<TContratoVeiculo>& contrato = std::nullopt)
    {
        // Reads the movement again, as a page opened at the exit would. The key must belong to an
        // open movement, since the result is dereferenced after a check that does not stop the
        // function.
        TConsultaSaida consulta(helper);
        const auto movto = consulta.movtoAberto(handle25);
        EXPECT_TRUE(movto.has_value());
        TBaixa b;
        b.handle25 = handle25;
        b.placa = movto->placa;
        b.cartao = movto->nuSmartCard;
        b.dhSaida = kEntrada.addSecs(minutos * 60);
        // A contract brings its own price table, which replaces the one chosen at entry.
        b.codCategoria = contrato ? contrato->codCategoria : movto->codCategoria;
        b.codProduto = movto->codProduto;
        // 0 stands for "no agreement", both for the choice of bands and for the price input below.
        const int numero = convenio ? convenio->numero : 0;
        if (convenio) {
            b.codCategConvenio = convenio->handle25;
            b.descConvenio = convenio->descricao;
            b.codProduto = convenio->codProduto;
        }
        // The bands come from the agreement's table when there is one, otherwise from the
        // contract's or the movement's.
        const auto faixas = terminal->voran.getFaixas(convenio ? convenio->handle25 : b.codCategoria, numero);
        qv::VoranPriceInput in;
        in.dhEntrada = kEntrada;
        in.dhSaida = b.dhSaida;
        in.convenio = numero > 0;
        in.ehMensalista = contrato.has_value();
        in.codTipoControleAcessoCred = contrato ? contrato->codTipoControleAcessoCred() : QString();
        b.preco = qv::priceOverBands(faixas, in);
        // The grid is opened for the amount due now. It does not follow later changes of b.preco,
        // so a new price needs a new grid; one of the refusal cases settles with an outdated one.
        b.pagamentos = qv::PaymentGrid(b.preco.valorPedenteBaixa());
        b.contrato = contrato;
        b.codCaixa = QString::number(caixaOperador);
        b.usuarioId = operador;
        return b;
    }

    // Row counts of the settlement's tables and the movement's columns, as text.
    QStringList retrato(const QString& handle25)
    {
        // Two snapshots that compare equal mean that nothing was written. The counts cover whole
        // tables, so a stray row belonging to another movement shows up as well.
        QStringList r;
        for (const char* t : {"FIN_MOVTO", "FIN_MOVTO_RATEIO", "FIN_MOVTO_BAIXA", "FAT_MOVTO", "FAT_MOVTO_ITEM",
                              "FAT_MOVTO_FIN", "VORAN_CONVENIORECEBER"})
            r << QStringLiteral("%1=%2").arg(QLatin1String(t))
                     .arg(valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).asInt64());
        for (const auto& linha : linhas(QStringLiteral("select DE_PLACA, DH_SAIDA, DH_LIBERADO, FK_CATEGORIA, "
                                                       "FK_TABPRECOHORARIO, FL_TOLERANCIA, VL_TOTAL, VL_CP, VL_CCP, "
                                                       "VL_AVULSO, VL_PAGO, FK_SITUACAO, SEG_USUARIO_ID_SAIDA, "
                                                       "FIN_CAIXAOPERADOR_ID, FIN_MOVTO_ID, FAT_MOVTO_ID, FL_INTEGRACAO, "
                                                       "NU_RPS, NU_CPF_CNPJ, NM_CLIENTE from VORAN_MOVTO where HANDLE25 = :H"),
                                        {{QStringLiteral("H"), handle25}}))
            for (const auto& v : linha) r << (v.isNull() ? QStringLiteral("<null>") : v.asString());
        return r;
    }

    qv::fb::Value campo(const QString& handle25, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from VORAN_MOVTO where HANDLE25 = :H").arg(QLatin1String(coluna)),
                     {{QStringLiteral("H"), handle25}});
    }

    std::int64_t operador = 0;
    std::int64_t caixaOperador = 0;
    std::int64_t produto = 0;
    QString tabela;
    std::optional<Terminal> terminal;
};

// The three kinds of answer must be kept apart: digits for a valid number, an empty text for a
// blank field, and no value for an invalid one. In 111.444.777-35 the weighted sums are 162 and
// 204, which leave 8 and 6 modulo 11 and so give the check digits 3 and 5; ending in 36 it is
// refused.
TEST(CpfCnpjValido, DigitsOnlyWithCheckDigits)
{
    struct Caso {
        const char* texto;
        std::optional<QString> esperado;
    };
    // Besides wrong check digits, the refused texts have 10 or 12 digits where 11 or 14 are
    // needed, or contain a letter. The letter must not simply be skipped as the punctuation is.
    const Caso casos[] = {
        {"111.444.777-35", QStringLiteral("11144477735")},
        {"11144477735", QStringLiteral("11144477735")},
        {"11.222.333/0001-81", QStringLiteral("11222333000181")},  // 18 characters typed
        {"11222333000181", QStringLiteral("11222333000181")},
        {"  ", QString()},
        {"111.444.777-36", std::nullopt},
        {"11.222.333/0001-82", std::nullopt},
        {"1114447773", std::nullopt},
        {"111444777350", std::nullopt},
        {"111444777a35", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(cpfCnpjValido(QString::fromLatin1(c.texto)), c.esperado);
    }
}

// Follows one paid exit through every table it touches: entry, apportionment, payments, invoice
// with its item and link, and the movement itself.
TEST_F(BaixaSaidaTest, PayingCustomerWritesEveryRow)
{
    // With this on, the settlement itself writes DH_SAIDA; the next test covers the other setting.
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    const QString movto = novoMovto(QStringLiteral("ABC1234"));
    // 50 minutes end in the band from 00:05 to 01:00, so 5.00 is due.
    TBaixa b = saida(movto, 50);
    ASSERT_EQ(b.preco.valorPedenteBaixa(), cents(500));
    // Two methods that add up exactly to the price, 2.00 and 3.00, so each must become a payment
    // row of its own.
    EXPECT_EQ(b.pagamentos.enter(kDinheiro, cents(200)), qv::PaymentGrid::Outcome::Added);
    EXPECT_EQ(b.pagamentos.enter(kDebito, cents(300)), qv::PaymentGrid::Outcome::Added);
    b.cliente.cpfCnpj = QStringLiteral("11.222.333/0001-81");
    b.cliente.nome = QStringLiteral("Cliente Teste");
    // The plate is corrected at the exit. The movement takes the new one, while the financial text
    // checked below still names ABC1234, the plate stored before the settlement.
    b.placa = QStringLiteral("ABC9999");

    const TBaixaFeita feita = terminal->baixa.baixar(b);
    ASSERT_EQ(feita.situacao, TSituacaoBaixa::Baixada);
    EXPECT_EQ(feita.deTabelaPreco, QStringLiteral("ROTATIVO TESTE"));
    ASSERT_TRUE(feita.dhSaida.has_value());

    const auto fin = linhas(QStringLiteral("select VL_MOVTO, TP_LANCAMENTO, GEN_SIT_LANC, FIN_CAIXAOPERADOR_ID, "
                                           "DE_MSG_VINCULADO, DE_HISTORICO from FIN_MOVTO where ID = :ID"),
                            {{QStringLiteral("ID"), feita.codFinMovto}});
    ASSERT_EQ(fin.size(), 1u);
    EXPECT_EQ(fin[0][0].asCurrency(), cents(500));
    EXPECT_EQ(fin[0][1].asInt64(), 1);
    EXPECT_EQ(fin[0][2].asInt64(), 102);
    EXPECT_EQ(fin[0][3].asInt64(), caixaOperador);
    EXPECT_EQ(fin[0][4].asString(), QStringLiteral("Movimento de acesso(ABC1234)"));
    EXPECT_EQ(fin[0][5].asString(), QStringLiteral("Movimento de Saída(ROTATIVO TESTE)"));
    const auto rateio = linhas(QStringLiteral("select VL_RATEIO, FIN_PLCONTA_ID from FIN_MOVTO_RATEIO where FIN_MOVTO_ID = :ID"),
                               {{QStringLiteral("ID"), feita.codFinMovto}});
    ASSERT_EQ(rateio.size(), 1u);
    EXPECT_EQ(rateio[0][0].asCurrency(), cents(500));
    // The account comes from the band in which the stay ended.
    EXPECT_EQ(rateio[0][1].asInt64(), 2);
    // Sorted by key, so the rows are compared in the order in which the payments were entered.
    const auto baixas = linhas(QStringLiteral("select FIN_FORMA_PGTO_ID, VL_BAIXA from FIN_MOVTO_BAIXA "
                                              "where FIN_MOVTO_ID = :ID order by ID"),
                               {{QStringLiteral("ID"), feita.codFinMovto}});
    ASSERT_EQ(baixas.size(), 2u);
    EXPECT_EQ(baixas[0][0].asInt64(), kDinheiro.id);
    EXPECT_EQ(baixas[0][1].asCurrency(), cents(200));
    EXPECT_EQ(baixas[1][0].asInt64(), kDebito.id);
    EXPECT_EQ(baixas[1][1].asCurrency(), cents(300));
    EXPECT_EQ(valor(QStringLiteral("select GEN_SIT_FAT from FAT_MOVTO where ID = :ID"),
                    {{QStringLiteral("ID"), feita.codFatMovto}}).asInt64(), 4);
    const auto item = linhas(QStringLiteral("select FAT_PRODUTO_ID, VL_ITEM, QT_ITEM from FAT_MOVTO_ITEM where FAT_MOVTO_ID = :ID"),
                             {{QStringLiteral("ID"), feita.codFatMovto}});
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0][0].asInt64(), produto);
    EXPECT_EQ(item[0][1].asCurrency(), cents(500));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FAT_MOVTO_FIN where FAT_MOVTO_ID = :FAT and FIN_MOVTO_ID = :FIN"),
                    {{QStringLiteral("FAT"), feita.codFatMovto}, {QStringLiteral("FIN"), feita.codFinMovto}}).asInt64(), 1);

    EXPECT_EQ(campo(movto, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000004"));
    EXPECT_EQ(campo(movto, "DH_SAIDA").asDateTime(), kEntrada.addSecs(50 * 60));
    // Released until the end of the paid band and not until the exit: one hour after entry is
    // 11:00, although the car leaves at 10:50.
    EXPECT_EQ(campo(movto, "DH_LIBERADO").asDateTime(), kEntrada.addSecs(60 * 60));
    EXPECT_EQ(campo(movto, "VL_PAGO").asCurrency(), cents(500));
    EXPECT_EQ(campo(movto, "VL_TOTAL").asCurrency(), cents(500));
    EXPECT_EQ(campo(movto, "FIN_MOVTO_ID").asString(), feita.codFinMovto);
    EXPECT_EQ(campo(movto, "FAT_MOVTO_ID").asString(), feita.codFatMovto);
    EXPECT_EQ(campo(movto, "FIN_CAIXAOPERADOR_ID").asInt64(), caixaOperador);
    EXPECT_EQ(campo(movto, "SEG_USUARIO_ID_SAIDA").asInt64(), operador);
    EXPECT_EQ(campo(movto, "FL_INTEGRACAO").asInt64(), 1);
    // The number was typed with punctuation, 18 characters; only its 14 digits are stored.
    EXPECT_EQ(campo(movto, "NU_CPF_CNPJ").asString(), QStringLiteral("11222333000181"));
    EXPECT_EQ(campo(movto, "DE_PLACA").asString(), QStringLiteral("ABC9999"));
    EXPECT_EQ(campo(movto, "NU_RPS").isNull(), true);  // service invoices not in use
    // The customer paid the whole price, so nothing is left for a partner or a contract to owe.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from VORAN_CONVENIORECEBER")).asInt64(), 0);
}

// With the parameter off, the settlement leaves DH_SAIDA null and its result carries no exit time
// either. The movement is settled all the same, so an empty DH_SAIDA does not mean an unpaid
// ticket.
TEST_F(BaixaSaidaTest, ExitTimeWaitsForThePatioWhenTheParameterIsOff)
{
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", false);
    const QString movto = novoMovto(QStringLiteral("ABC1235"));
    TBaixa b = saida(movto, 3);  // tolerance: nothing to pay
    const TBaixaFeita feita = terminal->baixa.baixar(b);
    ASSERT_EQ(feita.situacao, TSituacaoBaixa::Baixada);
    EXPECT_FALSE(feita.dhSaida.has_value());
    EXPECT_TRUE(campo(movto, "DH_SAIDA").isNull());
    EXPECT_EQ(campo(movto, "FL_TOLERANCIA").asInt64(), 1);
    EXPECT_TRUE(feita.codFinMovto.isEmpty());
    // A stay within the tolerance costs nothing, and no financial entry of 0 is written for it.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64(), 0);
}

TEST_F(BaixaSaidaTest, RpsNumberGoesOnTheMovement)
{
    setIni("NFS", "USANFS", "TRUE");
    setCidadeNFS(QStringLiteral("CURITIBA"));
    // The row holds the last number used. The settlement takes the next one, 42, and keeps the
    // series A1.
    executar(QStringLiteral("insert into NFS_CURITIBA (HANDLE25, NU_RPS, NU_SERIERPS) values ('1000000000000000000000001', 41, 'A1')"));
    const QString movto = novoMovto(QStringLiteral("RPS0001"));
    // 90 minutes lie past the first hour, in the 12.00 band.
    TBaixa b = saida(movto, 90);
    b.pagamentos.enter(kDinheiro, cents(1200));
    const TBaixaFeita feita = terminal->baixa.baixar(b);
    ASSERT_EQ(feita.situacao, TSituacaoBaixa::Baixada);
    EXPECT_EQ(feita.numRPS, 42);
    EXPECT_EQ(feita.serieRPS, QStringLiteral("A1"));
    EXPECT_EQ(campo(movto, "NU_RPS").asInt64(), 42);
    EXPECT_EQ(campo(movto, "NU_SERIERPS").asString(), QStringLiteral("A1"));
}

// When somebody other than the customer owes the stay, the amount goes to VORAN_CONVENIORECEBER
// and no financial entry is made. The movement then shows it in VL_CP and VL_TOTAL, with VL_PAGO
// at 0.
TEST_F(BaixaSaidaTest, PartnerAndContractPartsBecomeReceivables)
{
    const QString convenioPaga = novaTabela(QStringLiteral("CONVENIO PARCEIRO"), 7, {{"00:00", "23:59", 900, kParceiroPaga}});
    struct Caso {
        const char* nome;
        std::optional<TConvenio> convenio;
        std::optional<int> tipoContrato;
        Currency receber;  // none when 0
        Currency total;
    };
    // Control type 4 turns the full 12.00 of a 90-minute stay into a receivable, while type 1
    // makes the same stay cost nothing and creates no row.
    const Caso casos[] = {
        {"agreement paid by the partner", TConvenio{convenioPaga, 7, QStringLiteral("CONVENIO PARCEIRO"), QString::number(produto)},
         std::nullopt, cents(900), cents(900)},
        {"contract billed by POS", std::nullopt, 4, cents(1200), cents(1200)},
        {"contract of another control type", std::nullopt, 1, cents(0), cents(0)},
    };
    int placa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The counter gives each case a plate of its own: CNV0001, CNV0002 and so on.
        const QString movto = novoMovto(QStringLiteral("CNV%1").arg(++placa, 4, 10, QLatin1Char('0')));
        std::optional<TContratoVeiculo> contrato;
        if (c.tipoContrato) {
            contrato = TContratoVeiculo{};
            contrato->tipoControleAcesso = *c.tipoContrato;
            contrato->codCategoria = tabela;
        }
        TBaixa b = saida(movto, 90, c.convenio, contrato);
        // Nothing is due at the exit in any of the three cases, which is why baixar() accepts a
        // TBaixa without payments.
        EXPECT_TRUE(b.preco.valorPedenteBaixa().isZero());
        const qint64 finAntes = valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64();
        const TBaixaFeita feita = terminal->baixa.baixar(b);
        ASSERT_EQ(feita.situacao, TSituacaoBaixa::Baixada);
        EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64(), finAntes);
        const auto receber = linhas(QStringLiteral("select VL_RECEBER, FK_SITUACAO from VORAN_CONVENIORECEBER where FK_MOVTO = :M"),
                                    {{QStringLiteral("M"), movto}});
        ASSERT_EQ(receber.size(), c.receber.isZero() ? 0u : 1u);
        if (!receber.empty()) {
            EXPECT_EQ(receber[0][0].asCurrency(), c.receber);
        }
        EXPECT_EQ(campo(movto, "VL_CP").asCurrency(), c.receber);
        EXPECT_EQ(campo(movto, "VL_TOTAL").asCurrency(), c.total);
        EXPECT_EQ(campo(movto, "VL_PAGO").asCurrency(), cents(0));
        if (c.convenio) {
            EXPECT_EQ(feita.deTabelaPreco, QStringLiteral("CONVENIO PARCEIRO"));
        }
    }
}

TEST_F(BaixaSaidaTest, RefusalsWriteNothing)
{
    // Makes a stay within the tolerance depend on a note, and the scripted prompt then reports
    // that the note was not saved. Together they produce SemAnotacao.
    setParametroFlag("FL_EXIGIRANOTACAOBAIXATOLERANCIA", true);
    prompts.anotacaoSalva = false;
    // One movement serves all the cases. That works only because no refusal settles it, which the
    // snapshot confirms after each one.
    const QString movto = novoMovto(QStringLiteral("REF0001"));
    const QStringList antes = retrato(movto);
    struct Caso {
        const char* nome;
        int minutos;
        // Changes the exit after it has been priced, as an operator or another window could before
        // the button is pressed.
        std::function<void(TBaixa&)> preparar;
        TSituacaoBaixa situacao;
    };
    const Caso casos[] = {
        {"nothing paid", 50, [](TBaixa&) {}, TSituacaoBaixa::SemPagamento},
        {"part paid", 50, [](TBaixa& b) { b.pagamentos.enter(kCheque, cents(400)); }, TSituacaoBaixa::SemPagamento},
        {"payments of an earlier price", 90,
         [](TBaixa& b) {
             // This grid is complete for a price of 5.00, but the 90-minute stay costs 12.00. The
             // settlement has to compare the payments with the current price and not just ask the
             // grid whether it is paid.
             b.pagamentos = qv::PaymentGrid(cents(500));
             b.pagamentos.enter(kDinheiro, cents(500));
         },
         TSituacaoBaixa::SemPagamento},
        {"tolerance without the note", 3, [](TBaixa&) {}, TSituacaoBaixa::SemAnotacao},
        {"register closed meanwhile", 50,
         [this](TBaixa& b) {
             b.pagamentos.enter(kDinheiro, cents(500));
             // The close is stored and lasts for the rest of the test, so cases that need an open
             // register have to stand before this one.
             executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = current_timestamp where ID = :ID"),
                      {{QStringLiteral("ID"), caixaOperador}});
         },
         TSituacaoBaixa::CaixaFechado},
        {"no register", 50,
         [](TBaixa& b) {
             b.pagamentos.enter(kDinheiro, cents(500));
             b.codCaixa.clear();
         },
         TSituacaoBaixa::CaixaFechado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TBaixa b = saida(movto, c.minutos);
        c.preparar(b);
        const TBaixaFeita feita = terminal->baixa.baixar(b);
        EXPECT_EQ(feita.situacao, c.situacao);
        EXPECT_FALSE(feita.mensagem().isEmpty());
        EXPECT_EQ(retrato(movto), antes);
    }
    TBaixa b = saida(movto, 50);
    b.pagamentos.enter(kDinheiro, cents(500));
    // A number with a wrong check digit raises an exception instead of a situation. The register
    // is still closed from the loop above, so this check must come before the answer CaixaFechado.
    b.cliente.cpfCnpj = QStringLiteral("111.444.777-36");
    EXPECT_THROW(terminal->baixa.baixar(b), std::runtime_error);
    EXPECT_EQ(retrato(movto), antes);
}

TEST_F(BaixaSaidaTest, BandWithoutAccountIsRefusedBeforeTheTransactionByName)
{
    // Takes the account away from the 5.00 band only and gives it a name that the message must
    // repeat.
    executar(QStringLiteral("update VORAN_TABPRECOHORARIO set FIN_PLCONTA_ID = null, DE_TABPRECOHORARIO = "
                            "'Até 1 hora' where FK_CATEGORIA = :T and HR_INICIO = '00:05'"),
             {{QStringLiteral("T"), tabela}});
    const QString movto = novoMovto(QStringLiteral("SEM0001"));
    const QStringList antes = retrato(movto);
    // Another terminal holds the movement: a settlement that took its lock first would wait.
    const std::unique_ptr<qv::fb::Database> outro = banco.attachAnother();
    qv::fb::Transaction trava(*outro);
    trava.start();
    {
        // Setting the plate to itself changes no data but locks the row until `trava` is rolled
        // back. The refusal therefore has to come from reads made before the settlement tries to
        // lock the movement.
        qv::fb::Statement travar(trava, QStringLiteral("update VORAN_MOVTO set DE_PLACA = DE_PLACA where HANDLE25 = :H"));
        travar.setParam(QStringLiteral("H"), movto);
        travar.execute();
    }

    TBaixa b = saida(movto, 50);
    // 20.00 in cash against 5.00 covers the price, so a missing payment cannot be the cause of the
    // refusal.
    ASSERT_EQ(b.pagamentos.enter(kDinheiro, cents(2000)), qv::PaymentGrid::Outcome::Added);
    const TBaixaFeita feita = terminal->baixa.baixar(b);
    EXPECT_EQ(feita.situacao, TSituacaoBaixa::FaixaSemConta);
    EXPECT_EQ(feita.mensagem(), QStringLiteral("A faixa \"Até 1 hora\" da tabela de preço \"ROTATIVO TESTE\" não tem "
                                               "conta do plano de contas; corrija a tabela de preço."));
    // Ends the lock; the settlement below needs to write this same row.
    trava.rollback();
    EXPECT_EQ(retrato(movto), antes);

    // A stay that ends in a band with its account settles as before.
    TBaixa outra = saida(movto, 90);
    // 90 minutes end in the next band, which still has account 2: a missing account matters only
    // in the band that is charged.
    ASSERT_EQ(outra.pagamentos.enter(kDinheiro, cents(1200)), qv::PaymentGrid::Outcome::Added);
    EXPECT_EQ(terminal->baixa.baixar(outra).situacao, TSituacaoBaixa::Baixada);
}

// Every band of every price table a new installation has, priced and settled as the exit
// page does it, with the accounts the schema gave them.
TEST_F(BaixaSaidaTest, AStayEndingInEachSeededBandSettles)
{
    // Leaves out the fixture's own table, so what remains comes from the installation's schema.
    const auto tabelas = linhas(QStringLiteral("select HANDLE25 from VORAN_TABELAPRECO where FL_STATUS = 0 and "
                                               "HANDLE25 <> :T order by HANDLE25"),
                                {{QStringLiteral("T"), tabela}});
    int baixadas = 0;
    for (const auto& linhaTabela : tabelas) {
        const QString tabelaSemeada = linhaTabela[0].asString().trimmed();
        int fim = 0;
        for (const qv::VoranBand& faixa : terminal->voran.getFaixas(tabelaSemeada, 0)) {
            // Adds up the band lengths, so each stay lasts exactly to the end of its band. Bands
            // of 00:00 to 00:05 and 00:05 to 01:00 would give 5 and then 60 minutes, and 60 still
            // belongs to the second.
            fim += (faixa.hrFim.hour() - faixa.hrInicio.hour()) * 60 + faixa.hrFim.minute() - faixa.hrInicio.minute();
            SCOPED_TRACE((tabelaSemeada + QLatin1Char('/') + faixa.handle25).toStdString());
            const QString movto = novoMovto(QStringLiteral("SEM%1").arg(baixadas, 4, 10, QLatin1Char('0')), {},
                                            tabelaSemeada);
            TBaixa b = saida(movto, fim);
            // Confirms that the stay ended in the band meant; otherwise the account checked below
            // would belong to another one.
            ASSERT_EQ(b.preco.codTabPrecoFaixaHorario(), faixa.handle25);
            if (!b.preco.valorPedenteBaixa().isZero()) {
                ASSERT_EQ(b.pagamentos.enter(kDinheiro, b.preco.valorPedenteBaixa()), qv::PaymentGrid::Outcome::Added);
            }
            const TBaixaFeita feita = terminal->baixa.baixar(b);
            ASSERT_EQ(feita.situacao, TSituacaoBaixa::Baixada) << feita.mensagem().toStdString();
            ++baixadas;
            const auto rateios = linhas(QStringLiteral("select r.FIN_PLCONTA_ID, r.VL_RATEIO from FIN_MOVTO_RATEIO r "
                                                       "join VORAN_MOVTO m on m.FIN_MOVTO_ID = r.FIN_MOVTO_ID "
                                                       "where m.HANDLE25 = :H"),
                                        {{QStringLiteral("H"), movto}});
            // A free band writes no financial entry, so the join through FIN_MOVTO_ID finds no
            // apportionment.
            if (b.preco.valorPedenteBaixa().isZero()) {
                EXPECT_TRUE(rateios.empty());
                continue;
            }
            ASSERT_EQ(rateios.size(), 1u);
            EXPECT_EQ(rateios[0][0].asString(), faixa.finPlContaId);
            EXPECT_EQ(rateios[0][1].asCurrency(), b.preco.valorPedenteBaixa());
        }
    }
    // The car and the motorcycle tables with their 10 and 5 bands.
    EXPECT_EQ(baixadas, 15);
}

// The card is read twice: before the transaction, where the operator can still be asked to lay it
// down, and again once the movement is locked. The steps share one TBaixa, which must stay usable
// after every refusal.
TEST_F(BaixaSaidaTest, CardIsCheckedBeforeTheTransactionAndWrittenInIt)
{
    setIni("NFS", "USANFS", "TRUE");
    setCidadeNFS(QStringLiteral("CURITIBA"));
    executar(QStringLiteral("insert into NFS_CURITIBA (HANDLE25, NU_RPS, NU_SERIERPS) values ('1000000000000000000000001', 10, 'A')"));
    const QString movto = novoMovto(QString(), QStringLiteral("445566"));
    const QStringList antes = retrato(movto);

    // Cancel on the question: nothing locked, no RPS number spent.
    LeitorFalso leitor;
    int perguntas = 0;
    TBaixa b = saida(movto, 50);
    b.pagamentos.enter(kDinheiro, cents(500));
    // The reader stays empty. The first question is answered with true and so is asked again; the
    // second answer is false and cancels.
    EXPECT_EQ(terminal->baixa.baixar(b, &leitor, [&perguntas] { return ++perguntas < 2; }).situacao,
              TSituacaoBaixa::CartaoCancelado);
    EXPECT_EQ(perguntas, 2);
    // The number stays at 10, because it is drawn only after the card check has passed.
    EXPECT_EQ(valor(QStringLiteral("select NU_RPS from NFS_CURITIBA")).asInt64(), 10);
    EXPECT_EQ(retrato(movto), antes);

    // The card taken away between the question and the lock.
    leitor.cartoes = {QStringLiteral("445566")};
    EXPECT_EQ(terminal->baixa.baixar(b, &leitor, [] { return false; }).situacao, TSituacaoBaixa::CartaoAusente);
    EXPECT_EQ(retrato(movto), antes);

    // The write refused: everything rolled back.
    leitor.cartao = QStringLiteral("445566");
    leitor.gravaOk = false;
    EXPECT_THROW(terminal->baixa.baixar(b, &leitor), std::runtime_error);
    // Without the exit collector the card is cleared at the exit. The clearing was tried once, its
    // failure raised the exception, and the database work was undone.
    EXPECT_EQ(leitor.limpezas, 1);
    EXPECT_EQ(retrato(movto), antes);

    // Laid down after one question; the exit time is written with the exit collector.
    setIni("SMARTCARD", "USACOLETORSAIDA", "TRUE");
    leitor.gravaOk = true;
    leitor.cartao = QStringLiteral("445566");
    // The first read finds nothing and leads to one question; the next reads find the card.
    leitor.cartoes = {QString()};
    perguntas = 0;
    const TBaixaFeita feita = terminal->baixa.baixar(b, &leitor, [&perguntas] { return ++perguntas > 0; });
    ASSERT_EQ(feita.situacao, TSituacaoBaixa::Baixada);
    EXPECT_EQ(perguntas, 1);
    // The exit collector makes the settlement write the exit time instead of clearing the card.
    // The refused attempt above went through limparSmartCard, so this is the first entry in the
    // list.
    EXPECT_EQ(leitor.gravacoes.size(), 1u);
    EXPECT_EQ(campo(movto, "FK_SITUACAO").asString(), QStringLiteral("i000000000000000000000004"));

    // A plate passage with the reader in use: an empty reader, and nothing written on it.
    const QString placa = novoMovto(QStringLiteral("SEM0001"));
    LeitorVazio vazio;
    // The movement was entered by plate and has no card, so an empty reader must neither stop the
    // settlement nor be written to.
    TBaixa semCartao = saida(placa, 50);
    semCartao.pagamentos.enter(kDinheiro, cents(500));
    EXPECT_EQ(terminal->baixa.baixar(semCartao, &vazio).situacao, TSituacaoBaixa::Baixada);
    EXPECT_EQ(vazio.escritas, 0);
}

TEST_F(BaixaSaidaTest, FailureAtEachWriteLeavesEveryTableAsItWas)
{
    // A stay of 90 minutes is charged for both bands: 6.00 owed by the partner for the first hour
    // and 4.00 by the customer for the second. This mix is needed for one settlement to write to
    // all eight tables listed below.
    const QString convenio = novaTabela(QStringLiteral("CONVENIO MISTO"), 8,
                                        {{"00:00", "01:00", 600, kParceiroPaga}, {"01:00", "02:00", 400, kClientePaga}});
    const QString movto = novoMovto(QStringLiteral("FAL0001"));
    const QStringList antes = retrato(movto);
    executar(QStringLiteral("create exception E_FALHA_TESTE 'falha injetada'"));
    const auto baixa = [&] {
        TBaixa b = saida(movto, 90, TConvenio{convenio, 8, QStringLiteral("CONVENIO MISTO"), QString::number(produto)});
        EXPECT_EQ(b.preco.valorPedenteBaixa(), cents(400));
        EXPECT_EQ(b.preco.valorConvTabPrecoCP, cents(600));
        // One more than the 4.00 due; VL_PAGO must still show 4.00 at the end, not the cash handed
        // over.
        b.pagamentos.enter(kDinheiro, cents(500));
        return b;
    };
    const struct {
        const char* tabela;
        const char* evento;
    } escritas[] = {
        {"FIN_MOVTO", "insert"},      {"FIN_MOVTO_RATEIO", "insert"}, {"FAT_MOVTO", "insert"},
        {"FAT_MOVTO_ITEM", "insert"}, {"FAT_MOVTO_FIN", "insert"},    {"FIN_MOVTO_BAIXA", "insert"},
        {"VORAN_MOVTO", "update"},    {"VORAN_CONVENIORECEBER", "insert"},
    };
    for (const auto& e : escritas) {
        SCOPED_TRACE(e.tabela);
        // Makes one table refuse its write. The high position lets the trigger run after those
        // with lower ones, so the row gets as far as it can before failing.
        executar(QStringLiteral("create trigger TG_FALHA_TESTE for %1 active before %2 position 32000 as "
                                "begin exception E_FALHA_TESTE; end")
                     .arg(QLatin1String(e.tabela), QLatin1String(e.evento)));
        EXPECT_THROW(terminal->baixa.baixar(baixa()), qv::fb::Error);
        // Dropped before the next round, so that just one table fails at a time and the failure
        // can reach the later writes.
        executar(QStringLiteral("drop trigger TG_FALHA_TESTE"));
        EXPECT_EQ(retrato(movto), antes);
    }
    // With the last trigger gone the same exit succeeds, which shows that the exceptions came from
    // the triggers and that the failed attempts left the movement open.
    const TBaixaFeita feita = terminal->baixa.baixar(baixa());
    ASSERT_EQ(feita.situacao, TSituacaoBaixa::Baixada);
    EXPECT_EQ(valor(QStringLiteral("select VL_RECEBER from VORAN_CONVENIORECEBER where FK_MOVTO = :M"),
                    {{QStringLiteral("M"), movto}}).asCurrency(), cents(600));
    EXPECT_EQ(campo(movto, "VL_PAGO").asCurrency(), cents(400));
    EXPECT_EQ(campo(movto, "VL_CCP").asCurrency(), cents(400));
}

TEST_F(BaixaSaidaTest, OneTicketIsSettledOnceWhateverTheTerminals)
{
    // Leaves DH_SAIDA null after the settlement, so an exit time cannot be what stops the second
    // terminal.
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", false);
    const QString movto = novoMovto(QStringLiteral("DUP0001"));
    TBaixa b = saida(movto, 50);
    b.pagamentos.enter(kDinheiro, cents(500));

    // A second helper, with its own prompts, stands for another terminal; both then settle the
    // same TBaixa.
    auto outroHelper = novoHelper();
    qv::test::ScriptedCaixaPrompts outrosPrompts;
    Terminal outro(*outroHelper, *funcoes, outrosPrompts, operador);
    // Holds each thread until the other has arrived, so that the two settlements start as close
    // together as possible.
    std::barrier juntos(2);
    // Each thread writes its own element, and they are compared only after join(), so no lock is
    // needed.
    TSituacaoBaixa situacoes[2];
    std::thread t([&] {
        juntos.arrive_and_wait();
        situacoes[1] = outro.baixa.baixar(b).situacao;
    });
    juntos.arrive_and_wait();
    situacoes[0] = terminal->baixa.baixar(b).situacao;
    t.join();

    // Adds two bools: the sum is 1 when exactly one terminal settled. Which of them wins is left
    // open.
    EXPECT_EQ((situacoes[0] == TSituacaoBaixa::Baixada) + (situacoes[1] == TSituacaoBaixa::Baixada), 1);
    // The loser gets an ordinary refusal and not a database error. An exception in the second
    // thread would end the whole program.
    EXPECT_TRUE(situacoes[0] == TSituacaoBaixa::MovtoNaoLocalizado || situacoes[1] == TSituacaoBaixa::MovtoNaoLocalizado);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64(), 1);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FAT_MOVTO")).asInt64(), 1);

    // BAIXAR again, as after a print failure, with the exit time left for the patio.
    EXPECT_TRUE(campo(movto, "DH_SAIDA").isNull());
    // The exit time is still null and the settlement is refused all the same, so the check must
    // look at something other than DH_SAIDA.
    EXPECT_EQ(terminal->baixa.baixar(b).situacao, TSituacaoBaixa::MovtoNaoLocalizado);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO")).asInt64(), 1);
}

// What the exit page shows must come from the table stored on the movement itself, here switched
// after the entry to one marked as an agreement.
TEST_F(BaixaSaidaTest, ExitPageReadsTheMovementsOwnTable)
{
    // A table outside the terminal's list (an agreement table) still gives its product and copies.
    const QString outra = novaTabela(QStringLiteral("OUTRA"), 0, {{"00:00", "23:59", 100, {}}});
    executar(QStringLiteral("update VORAN_TABELAPRECO set NU_VIASTICKETSAIDA = 3, FL_CONVENIO = 1 where HANDLE25 = :H"),
             {{QStringLiteral("H"), outra}});
    const QString movto = novoMovto(QStringLiteral("TAB0001"));
    executar(QStringLiteral("update VORAN_MOVTO set FK_CATEGORIA = :T where HANDLE25 = :H"),
             {{QStringLiteral("T"), outra}, {QStringLiteral("H"), movto}});
    TConsultaSaida consulta(helper);
    const auto m = consulta.movtoAberto(movto);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->codCategoria, outra);
    // novaTabela() wrote 2; the 3 shows that the value was read from this table's row.
    EXPECT_EQ(m->viasReciboSaida, 3);
    EXPECT_EQ(m->codProduto, QString::number(produto));
    EXPECT_EQ(m->deTabelaPreco, QStringLiteral("OUTRA"));
    EXPECT_EQ(m->placa, QStringLiteral("TAB0001"));

    // An unknown key and unknown agreement numbers give no value instead of an error. The number 0
    // belongs to ordinary tables and must not be found as an agreement.
    EXPECT_FALSE(consulta.movtoAberto(QStringLiteral("1000000000000009999999999")).has_value());
    EXPECT_FALSE(consulta.convenio(0).has_value());
    EXPECT_FALSE(consulta.convenio(99).has_value());
    const auto formas = consulta.formasPagamento();
    // Stops the test if the list is short, since its elements are indexed next.
    ASSERT_EQ(formas.size(), 4u);
    EXPECT_EQ(formas[0].id, 1);
    EXPECT_TRUE(formas[0].permiteTroco);
    EXPECT_FALSE(formas[1].permiteTroco);
}

// The movement screen's settlement and conversion by hand, on the terminal's settlement.
class MovtoManualTest : public BaixaSaidaTest {
protected:
    qv::voran::TMovtoManual manual(std::int64_t usuario, bool direito = true)
    {
        // The callback notes each right asked for as "screen/function" and answers as told. It
        // refers to this fixture, so the object returned must not outlive the test.
        return qv::voran::TMovtoManual(helper, terminal->financeiro, terminal->acesso, terminal->voran, terminal->baixa,
                                       [this, direito](const QString& tela, const QString& funcao) {
                                           direitosPedidos << tela + QLatin1Char('/') + funcao;
                                           return direito;
                                       },
                                       usuario);
    }

    qv::PaymentGrid emDinheiro(Currency valor)
    {
        qv::PaymentGrid g(valor);
        // Zero is not entered as a payment: a free exit goes to the settlement with an empty grid.
        if (!valor.isZero()) {
            EXPECT_EQ(g.enter(kDinheiro, valor), qv::PaymentGrid::Outcome::Added);
        }
        return g;
    }

    std::int64_t contagem(const char* tabela)
    {
        return valor(QStringLiteral("select count(*) from %1").arg(QLatin1String(tabela))).asInt64();
    }

    // A contract whose active credentialed person has the form of control and balance given.
    std::int64_t novoContrato(int forma, std::int64_t saldo)
    {
        // RDB$DATABASE has exactly one row, so this gives today's date once, and by the server's
        // clock.
        const QDate hoje = valor(QStringLiteral("select current_date from RDB$DATABASE")).asDate();
        return novoContratoComCredenciado(produto, forma, hoje, 5, cents(15000), saldo);
    }

    QStringList direitosPedidos;
};

// Settles two equal stays, one at the terminal and one by hand, and compares the columns of the
// two movements. It then repeats the manual settlement from data that is out of date.
TEST_F(MovtoManualTest, WritesWhatTheTerminalWritesAndOnlyOnce)
{
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", true);
    const QString peloTerminal = novoMovto(QStringLiteral("AAA1111"));
    const QString porMao = novoMovto(QStringLiteral("AAA2222"));
    TBaixa b = saida(peloTerminal, 50);
    ASSERT_EQ(b.pagamentos.enter(kDinheiro, cents(500)), qv::PaymentGrid::Outcome::Added);
    ASSERT_EQ(terminal->baixa.baixar(b).situacao, TSituacaoBaixa::Baixada);
    setParametroFlag("FL_REGISTRA_SAIDA_BAIXA", false);  // a typed exit is kept all the same

    auto m = manual(operador);
    // preparar() prices the stay and either returns a prepared exit or a message telling why not;
    // baixar() later takes the prepared exit together with the payments.
    const auto preparo = m.preparar(porMao, kEntrada.addSecs(50 * 60));
    ASSERT_TRUE(preparo.preparada) << preparo.mensagem.toStdString();
    ASSERT_EQ(preparo.preparada->aReceber(), cents(500));
    EXPECT_EQ(m.baixar(*preparo.preparada, emDinheiro(cents(500))).situacao, TSituacaoBaixa::Baixada);
    EXPECT_EQ(direitosPedidos.value(0), QStringLiteral("FRM_CAD_VORAN_MOVTO/FN_CAD_VORAN_MOVTO_ALTERAR"));

    // Every column but the keys of the entries themselves matches the terminal's settlement.
    const QString colunas = QStringLiteral("DH_SAIDA, DH_LIBERADO, FK_TABPRECOHORARIO, FL_TOLERANCIA, VL_TOTAL, VL_CP, "
                                           "VL_CCP, VL_AVULSO, VL_PAGO, FK_SITUACAO, SEG_USUARIO_ID_SAIDA, "
                                           "FIN_CAIXAOPERADOR_ID, FIN_MOVTO_ID is not null, FAT_MOVTO_ID is not null");
    const auto linha = [&](const QString& h) {
        return linhas(QStringLiteral("select %1 from VORAN_MOVTO where HANDLE25 = :H").arg(colunas),
                      {{QStringLiteral("H"), h}});
    };
    EXPECT_EQ(linha(porMao), linha(peloTerminal));
    EXPECT_EQ(campo(porMao, "DH_SAIDA").asDateTime(), kEntrada.addSecs(50 * 60));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from FIN_MOVTO_BAIXA b join VORAN_MOVTO m on m.FIN_MOVTO_ID = "
                                   "b.FIN_MOVTO_ID where m.HANDLE25 = :H"),
                    {{QStringLiteral("H"), porMao}})
                  .asInt64(),
              1);

    // A second window still holding the open movement writes nothing.
    const QStringList antes = retrato(porMao);
    // `preparo` still describes an open movement, so the settlement has to look at the row again
    // instead of trusting what was prepared.
    EXPECT_EQ(m.baixar(*preparo.preparada, emDinheiro(cents(500))).situacao, TSituacaoBaixa::MovtoNaoLocalizado);
    EXPECT_EQ(retrato(porMao), antes);
    EXPECT_EQ(m.preparar(porMao, kEntrada.addSecs(50 * 60)).mensagem, qv::voran::kMsgMovtoNaoAberto);
}

TEST_F(MovtoManualTest, RefusalsWriteNothing)
{
    // This user has no register, which leads to the offer to open one.
    const std::int64_t semCaixa = novoUsuario(QStringLiteral("semcaixa"));
    struct Caso {
        const char* nome;
        std::int64_t usuario;
        bool direito;
        std::optional<int> minutos;  // none: no exit typed
        QString mensagem;
    };
    // The operator has an open register, so the first three cases fail for the reason named. An
    // exit of -1 minute is 09:59, before the 10:00 entry.
    const Caso casos[] = {
        {"no right", operador, false, 50, qv::voran::kMsgSemDireitoMovto},
        {"no exit", operador, true, std::nullopt, qv::voran::kMsgSemSaida},
        {"exit before entry", operador, true, -1, qv::voran::kMsgSaidaAntesEntrada},
        {"no open register, opening declined", semCaixa, true, 50, qv::voran::kMsgSemCaixa},
    };
    const QString movto = novoMovto(QStringLiteral("BBB2222"));
    const QStringList antes = retrato(movto);
    prompts.respostas = {true};  // opening a register is offered; its screen is cancelled
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto m = manual(c.usuario, c.direito);
        // Without minutes a null QDateTime is passed, as from an empty exit field.
        const auto preparo = m.preparar(movto, c.minutos ? kEntrada.addSecs(*c.minutos * 60) : QDateTime());
        EXPECT_FALSE(preparo.preparada);
        EXPECT_EQ(preparo.mensagem, c.mensagem);
        EXPECT_EQ(retrato(movto), antes);
    }
    // The opening screen appeared once, for the user without a register; the three earlier
    // refusals never got that far.
    EXPECT_EQ(prompts.aberturas, std::vector<std::int64_t>{semCaixa});
    // Equal entry and exit are accepted.
    EXPECT_TRUE(manual(operador).preparar(movto, kEntrada).preparada);
}

// Both movements settle without a payment and without a financial entry: one has its exit already
// stored, the other belongs to a contract of form 1.
TEST_F(MovtoManualTest, StoredExitOrContractOrFreeStaySettleWithoutPayment)
{
    const QString gravada = novoMovto(QStringLiteral("CCC3333"));
    executar(QStringLiteral("update VORAN_MOVTO set DH_SAIDA = :S where HANDLE25 = :H"),
             {{QStringLiteral("S"), kEntrada.addSecs(3 * 60)}, {QStringLiteral("H"), gravada}});
    const QString mensalista = novoMovto(QStringLiteral("DDD4444"));
    executar(QStringLiteral("update VORAN_MOVTO set FAT_CONTRATO_ID = :C where HANDLE25 = :H"),
             {{QStringLiteral("C"), novoContrato(1, 0)}, {QStringLiteral("H"), mensalista}});
    const std::int64_t financeiro = contagem("FIN_MOVTO");
    auto m = manual(operador);
    for (const QString& h : {gravada, mensalista}) {
        const auto preparo = m.preparar(h, kEntrada.addSecs(3 * 60));  // in the free band
        ASSERT_TRUE(preparo.preparada) << preparo.mensagem.toStdString();
        EXPECT_TRUE(preparo.preparada->aReceber().isZero());
        // An empty grid is enough because nothing is due; the settlement must not insist on a
        // payment of 0.
        EXPECT_EQ(m.baixar(*preparo.preparada, qv::PaymentGrid()).situacao, TSituacaoBaixa::Baixada);
        EXPECT_EQ(campo(h, "FK_SITUACAO").asString().trimmed(), qv::voran::kSituacaoFechado);
    }
    EXPECT_EQ(contagem("FIN_MOVTO"), financeiro);
}

// Conversion attaches the contract, takes one access from a credit person's balance and clears the
// agreement. Both contracts start with 5 accesses, so any change in a balance comes from the
// conversion.
TEST_F(MovtoManualTest, ConversionTakesOneCreditOnceInOneTransaction)
{
    const std::int64_t credito = novoContrato(2, 5);
    const std::int64_t isento = novoContrato(1, 5);
    // Each contract here has one person, so the single value read is that person's balance.
    const auto saldo = [this](std::int64_t contrato) {
        return valor(QStringLiteral("select VL_SALDOACESSOS from ACS_CREDENCIADO where FAT_CONTRATO_ID = :C"),
                     {{QStringLiteral("C"), contrato}})
            .asInt64();
    };
    const QString movto = novoMovto(QStringLiteral("EEE5555"));
    const QString outro = novoMovto(QStringLiteral("FFF6666"));
    // The texts themselves do not matter; they give the conversion something to clear.
    executar(QStringLiteral("update VORAN_MOVTO set FK_CONVENIO = 'X', FK_CONVENIOTABPRECO = 'Y' where HANDLE25 = :H"),
             {{QStringLiteral("H"), movto}});

    using qv::voran::TResultadoConversao;
    // Refused before anything is written: the movement has no contract afterwards, and the later
    // count from 5 to 4 shows that no access was used up.
    EXPECT_EQ(manual(operador, false).converterParaMensalista(movto, credito), TResultadoConversao::SemDireito);
    EXPECT_TRUE(campo(movto, "FAT_CONTRATO_ID").isNull());

    auto m = manual(operador);
    EXPECT_EQ(m.converterParaMensalista(movto, credito), TResultadoConversao::Convertido);
    EXPECT_EQ(saldo(credito), 4);
    EXPECT_EQ(campo(movto, "FAT_CONTRATO_ID").asInt64(), credito);
    EXPECT_TRUE(campo(movto, "FK_CONVENIO").isNull());
    EXPECT_TRUE(campo(movto, "FK_CONVENIOTABPRECO").isNull());
    // The contract already on the movement stops a second conversion, so the balance stays at 4
    // and does not fall to 3.
    EXPECT_EQ(m.converterParaMensalista(movto, credito), TResultadoConversao::JaTemContrato);
    EXPECT_EQ(saldo(credito), 4);

    EXPECT_EQ(m.converterParaMensalista(outro, isento), TResultadoConversao::Convertido);
    // Form 1 does not count accesses: the movement is converted, yet the balance stays at 5.
    EXPECT_EQ(saldo(isento), 5);
}

}  // namespace

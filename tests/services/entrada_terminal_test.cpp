/*
 * Checks what a parking terminal does with an entry, from the typed line to the stored movement.
 * The first tests are pure: classificarComando turns text, reader and settings into an action, and
 * the key functions turn a 25-character key into a receipt number and a ticket code. The rest run
 * TEntradaTerminal against a Firebird database through the access fixture, where each test makes
 * its own plates, cards and contracts, registers an entry and reads the row back. They rely on one
 * rule throughout: a plate or card already inside gets no second open movement. The last tests
 * hold that rule under concurrent terminals and count who is inside.
 */
#include "services/un_ComandoTerminal.h"
#include "services/un_ContadoresPatio.h"
#include "services/un_EntradaTerminal.h"
#include "services/voran_price.h"
#include "tests/services/acesso_fixture.h"

#include <barrier>
#include <thread>

namespace {

using namespace qv::terminal;

// Classification ----------------------------------------------------------------------------

TEST(ClassificarComando, EachInputGivesItsAction)
{
    // These 15 characters plus a ten-digit number make a full key of 25, so a typed 123 becomes
    // the prefix followed by 0000000123.
    const QString prefixo = QStringLiteral("100000000000000");
    // The fields go in pairs: card reader and its model, then bar codes and their kind. The next
    // flag says whether the EAN-13 check digit is left out of the search, and the prefix completes
    // typed numbers to keys.
    const TConfigComando semLeitora{false, {}, false, {}, false, prefixo};
    const TConfigComando ean13{false, {}, true, QStringLiteral("EAN13"), false, prefixo};
    const TConfigComando ean13SemDV{false, {}, true, QStringLiteral("EAN13"), true, prefixo};
    const TConfigComando code25{false, {}, true, QStringLiteral("CODE25"), false, prefixo};
    const TConfigComando pua{true, kModeloPUA310V0, false, {}, false, prefixo};
    const TConfigComando prox{true, kModeloProxPadrao, false, {}, false, prefixo};
    // The expected value is compared with a different field of the result for each type, so one
    // text column serves them all. An empty one beside TicketChave means the number was recognised
    // as a ticket but yields no key.
    struct Caso {
        const char* nome;
        QString texto;
        TConfigComando config;
        QString naLeitora;
        TTipoComando tipo;
        QString valor;  // plate, key, code, card or command text, by type
    };
    // With the check digit ignored, 9900000001234 loses its final 4 and its leading 99, and the
    // remaining 0000000123 follows the prefix. Without that setting the 13 digits are sought whole
    // as a code. Twelve or fourteen digits give an empty key in both settings, so they cannot
    // match some other ticket by accident.
    const Caso casos[] = {
        {"plate of 7", QStringLiteral("ABC1234"), semLeitora, {}, TTipoComando::Placa, QStringLiteral("ABC1234")},
        {"plate of 8", QStringLiteral("ABC12345"), semLeitora, {}, TTipoComando::Placa, QStringLiteral("ABC12345")},
        {"plate of 9", QStringLiteral("ABC123456"), semLeitora, {}, TTipoComando::PlacaLonga, {}},
        {"typed ticket number", QStringLiteral("123"), semLeitora, {}, TTipoComando::TicketChave,
         prefixo + QStringLiteral("0000000123")},
        {"typed ticket number of 10 digits", QStringLiteral("1234567890"), semLeitora, {}, TTipoComando::TicketChave,
         prefixo + QStringLiteral("1234567890")},
        {"typed number longer than a key has room for", QStringLiteral("12345678901"), semLeitora, {},
         TTipoComando::TicketChave, {}},
        {"EAN-13 without its check digit", QStringLiteral("9900000001234"), ean13SemDV, {}, TTipoComando::TicketChave,
         prefixo + QStringLiteral("0000000123")},
        {"EAN-13 sought whole", QStringLiteral("9900000001234"), ean13, {}, TTipoComando::TicketCodigo,
         QStringLiteral("9900000001234")},
        {"EAN-13 of 12 digits", QStringLiteral("990000000123"), ean13SemDV, {}, TTipoComando::TicketChave, {}},
        {"EAN-13 of 14 digits", QStringLiteral("99000000012345"), ean13, {}, TTipoComando::TicketChave, {}},
        {"Code 2 of 5", QStringLiteral("990000000123"), code25, {}, TTipoComando::TicketCodigo,
         QStringLiteral("990000000123")},
        {"blank", QStringLiteral("  "), semLeitora, {}, TTipoComando::Vazio, {}},
        {"/MP with the card on the reader", QStringLiteral("/MP"), pua, QStringLiteral("4455"), TTipoComando::Barra,
         QStringLiteral("/MP4455")},
        {"/MP without a reader", QStringLiteral("/MP ABC1234"), semLeitora, QStringLiteral("4455"),
         TTipoComando::Barra, QStringLiteral("/MP ABC1234")},
        {"card on the reader", QString(), pua, QStringLiteral("4455"), TTipoComando::Cartao, QStringLiteral("4455")},
        {"no card on the reader", QString(), pua, QString(), TTipoComando::SemCartao, {}},
        {"plate typed beside the reader", QStringLiteral("ABC1234"), pua, QStringLiteral("4455"), TTipoComando::Placa,
         QStringLiteral("ABC1234")},
        {"keyboard reader drops leading zeros", QStringLiteral("00123"), prox, {}, TTipoComando::Cartao,
         QStringLiteral("123")},
        {"keyboard reader, not a number", QStringLiteral("ABC1234"), prox, {}, TTipoComando::SemCartao, {}},
        {"digits with a reader are a plate", QStringLiteral("1234567"), pua, {}, TTipoComando::Placa,
         QStringLiteral("1234567")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The reader is passed as a function, not as a value, so that the classifier decides
        // whether to ask it.
        const TComando r = classificarComando(c.texto, {}, [&c] { return c.naLeitora; }, c.config);
        EXPECT_EQ(r.tipo, c.tipo);
        // The type is checked before, and this looks just at the field that belongs to it. Types
        // that carry no value, such as Vazio, SemCartao and PlacaLonga, end in the default.
        switch (r.tipo) {
        case TTipoComando::Placa: EXPECT_EQ(r.placa, c.valor); break;
        case TTipoComando::TicketChave: EXPECT_EQ(r.chave, c.valor); break;
        case TTipoComando::TicketCodigo: EXPECT_EQ(r.codigo, c.valor); break;
        case TTipoComando::Cartao: EXPECT_EQ(r.cartao, c.valor); break;
        case TTipoComando::Barra: EXPECT_EQ(r.texto, c.valor); break;
        default: break;
        }
    }
}

TEST(ClassificarComando, ReaderIsAskedOnlyWhenACardIsDue)
{
    // The table above cannot show whether the reader was consulted, since a typed plate gives the
    // same result either way. Counting the calls does.
    int leituras = 0;
    const auto ler = [&leituras] {
        ++leituras;
        return QStringLiteral("1");
    };
    const TConfigComando pua{true, kModeloPUA310V0, false, {}, false, {}};
    classificarComando(QStringLiteral("ABC1234"), {}, ler, pua);
    EXPECT_EQ(leituras, 0);
    // An empty line with a reader in use means the card itself is the input, so this time it has
    // to be read, and once only.
    classificarComando(QString(), {}, ler, pua);
    EXPECT_EQ(leituras, 1);
}

TEST(TicketCode, ReceiptNumberAndPrefix)
{
    // Split in two to show the parts: the 15-character prefix and the ten-digit counter. The
    // receipt number is taken from the last eight digits.
    const QString chave = QStringLiteral("100000000000000") + QStringLiteral("0000000001");
    EXPECT_EQ(numeroRecibo(chave), 1);
    // The code is a two-digit mark plus the ten-digit number. The second argument tells a lost
    // card, which changes the mark from 99 to 88 and leaves the number alone.
    EXPECT_EQ(codigoTicket(chave, false), QStringLiteral("990000000001"));
    EXPECT_EQ(codigoTicket(chave, true), QStringLiteral("880000000001"));
    // The counter's two leading digits are not part of the receipt number.
    EXPECT_EQ(numeroRecibo(QStringLiteral("100000000000000") + QStringLiteral("1200000345")), 345);
}

// Registration on a real database --------------------------------------------------------

class EntradaTerminalTest : public qv::test::AcessoTest {
protected:
    // Gives TRM0001, TRM0002 and so on, seven characters like an ordinary plate. The counter is
    // static and lasts across tests, because a plate used twice could still be inside from an
    // earlier test and its entry would be refused.
    static QString novaPlaca()
    {
        static int s_seq = 0;
        return QStringLiteral("TRM%1").arg(++s_seq, 4, 10, QLatin1Char('0'));
    }

    // The least a casual entry needs: no card, contract, make or colour. The time is fixed and not
    // the current one, so the stored value can be compared exactly.
    TDadosEntrada casual(const QString& placa) const
    {
        TDadosEntrada d;
        d.placa = placa;
        d.dhEntrada = QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30));
        d.codTabelaPreco = QStringLiteral("i000000000000000000000002");
        d.codEmpresa = QStringLiteral("i000000000000000000000001");
        d.usuarioId = 1;
        return d;
    }

    // The row as the entry wrote it.
    static std::vector<qv::fb::Value> movto(const QString& handle)
    {
        // The tests read these columns by position, from 0 for the plate to 13 for the exit time.
        // A new column belongs at the end, or the indexes in the tests below shift.
        const auto r = linhas(QStringLiteral("select DE_PLACA, NU_SMARTCARD, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                                             "FL_INTEGRACAO, SEG_USUARIO_ID_ENTRADA, FK_CONTRATO_VEICULO, "
                                             "FAT_CONTRATO_ID, FK_CATEGORIA, FK_EMPRESA, GEN_MARCA_MODELO_ID, GEN_COR_ID, "
                                             "DH_SAIDA from VORAN_MOVTO where HANDLE25 = :H"),
                              {{QStringLiteral("H"), handle}});
        // An unknown key gives an empty vector, so callers have to check for that before they
        // index.
        return r.empty() ? std::vector<qv::fb::Value>{} : std::vector<qv::fb::Value>(r[0].begin(), r[0].end());
    }

    // Counts stays without an exit, which is how the tests tell that a refused entry really wrote
    // nothing.
    static qint64 abertos(const QString& placa)
    {
        return valor(QStringLiteral("select count(*) from VORAN_MOVTO where DE_PLACA = :P and DH_SAIDA is null"),
                     {{QStringLiteral("P"), placa}})
            .asInt64();
    }

    // A monthly customer's plate on an active contract with its parking part and person.
    struct Mensalista {
        QString placa;
        std::int64_t contrato = 0;
        std::int64_t credenciado = 0;
        QString tabelaProduto;
    };
    // The order matters: the card comes first because it creates the contract and the person, and
    // the vehicle and the parking part are then attached to those ids. The form of access control
    // belongs to the person and decides how the stay is charged.
    Mensalista novoMensalista(int forma)
    {
        const qv::test::CartaoSemeado c = novoCartaoCredenciado({qv::test::Pessoa{forma}});
        Mensalista m{novaPlaca(), c.contratos[0], c.credenciados[0], c.tabelaProduto};
        novoVeiculo(m.contrato, m.placa, 1);
        novoContratoEstacionamento(m.contrato, m.credenciado);
        return m;
    }

    // Members are initialised before SetUp runs, so the helpers dereferenced here have to exist by
    // the time the fixture is constructed. No access decision is passed, so the default one
    // applies.
    TEntradaTerminal entrada{db(), *parametros, *acesso};
};

TEST_F(EntradaTerminalTest, CasualEntryWritesTheOpenMovement)
{
    const QString placa = novaPlaca();
    const auto m = entrada.gravarMovtoEntrada(casual(placa));
    // An assertion and not an expectation, because the lines below dereference the result.
    ASSERT_TRUE(m);
    const auto r = movto(m->handle25);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].asString(), placa);
    EXPECT_TRUE(r[1].isNull());  // no bar codes in use
    EXPECT_EQ(r[2].asDateTime(), QDateTime(QDate(2026, 3, 4), QTime(10, 20, 30)));
    EXPECT_EQ(r[3].asString(), QStringLiteral("i000000000000000000000001"));
    EXPECT_EQ(r[4].asInt64(), 0);
    EXPECT_EQ(r[5].asInt64(), 1);
    EXPECT_EQ(r[6].asInt64(), 1);
    EXPECT_TRUE(r[7].isNull());
    EXPECT_TRUE(r[8].isNull());
    EXPECT_EQ(r[9].asString(), QStringLiteral("i000000000000000000000002"));
    EXPECT_EQ(r[10].asString(), QStringLiteral("i000000000000000000000001"));
    EXPECT_TRUE(r[11].isNull());
    EXPECT_TRUE(r[12].isNull());
    // Key positions from 17 on are the last eight digits, the same part numeroRecibo uses.
    EXPECT_EQ(m->numRecibo, m->handle25.mid(17).toLongLong());
    // Twelve characters, from position 13 to the end of the 25. This is returned even when bar
    // codes are off and no code is stored in the row.
    EXPECT_EQ(m->codBarras, m->handle25.mid(13));
    EXPECT_EQ(entrada.getReciboPlaca(placa), m->handle25);
    EXPECT_TRUE(entrada.movtoAberto(m->handle25));

    // The same plate again is inside already: nothing more is written.
    EXPECT_FALSE(entrada.gravarMovtoEntrada(casual(placa)));
    // The refused result alone would not prove that the database was left untouched.
    EXPECT_EQ(abertos(placa), 1);
}

TEST_F(EntradaTerminalTest, TicketCodesWithBarCodes)
{
    // Points the lost-card price table at a record other than the one casual() asks for, so the
    // row shows which of the two was applied.
    executar(QStringLiteral("update PARAMETROSIS set CD_PARAMHANDLE25 = 'i000000000000000000000003' "
                            "where NM_PARAMETROSIS = 'PK_TABELAPRECOCARTAOPERDIDO'"));
    struct Caso {
        const char* nome;
        const char* usaCodBar;
        const char* tipo;
        bool perdido;
        QString prefixo;  // empty: no code stored
        const char* tabela;
    };
    const Caso casos[] = {
        {"EAN13", "TRUE", "EAN13", false, QStringLiteral("99"), "i000000000000000000000002"},
        {"CODE25", "TRUE", "CODE25", false, QStringLiteral("99"), "i000000000000000000000002"},
        {"lost card", "TRUE", "EAN13", true, QStringLiteral("88"), "i000000000000000000000003"},
        {"other bar code type", "TRUE", "QR", false, QString(), "i000000000000000000000002"},
        {"no bar codes", "FALSE", "EAN13", false, QString(), "i000000000000000000000002"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The terminal object was built before these calls, so the settings have to be picked up
        // when the entry is made and not when the object is created.
        setIni("CODBAR", "USACODBAR", c.usaCodBar);
        setIni("CODBAR", "TIPOCODBAR", c.tipo);
        // A lost card is registered without a plate. The entry still names the casual table 002,
        // and the row must end with 003, the table set for lost cards.
        TDadosEntrada d = casual(c.perdido ? kSemPlaca : novaPlaca());
        d.cartaoPerdido = c.perdido;
        const auto m = entrada.gravarMovtoEntrada(d);
        ASSERT_TRUE(m);
        const auto r = movto(m->handle25);
        // A kind of bar code that is not supported behaves like bar codes switched off: the entry
        // succeeds and the code stays null.
        if (c.prefixo.isEmpty()) {
            EXPECT_TRUE(r[1].isNull());
        } else {
            // Receipt number 123 would give 990000000123: the mark, then the number filled up with
            // zeros to ten digits.
            const QString esperado = c.prefixo + QString::number(m->numRecibo).rightJustified(10, QLatin1Char('0'));
            EXPECT_EQ(r[1].asString(), esperado);
            EXPECT_EQ(m->nuSmartCard, esperado);
            EXPECT_EQ(entrada.getReciboSmartCard(esperado), m->handle25);
        }
        EXPECT_EQ(r[9].asString(), QLatin1String(c.tabela));
    }
}

TEST_F(EntradaTerminalTest, CardEntryWithoutPlateAndTheCardLookUps)
{
    setIni("CODBAR", "USACODBAR", "TRUE");
    setIni("CODBAR", "TIPOCODBAR", "EAN13");
    const QString cartao = novoNumero();
    // The empty plate is stored as the kSemPlaca text, so such a stay can be told apart from
    // others only by its card.
    TDadosEntrada d = casual(QString());
    d.cartao = cartao;
    const auto m = entrada.gravarMovtoEntrada(d);
    ASSERT_TRUE(m);
    const auto r = movto(m->handle25);
    EXPECT_EQ(r[0].asString(), kSemPlaca);
    EXPECT_EQ(r[1].asString(), cartao);  // a card keeps its number, never a ticket code
    EXPECT_EQ(entrada.getReciboSmartCard(cartao), m->handle25);
    EXPECT_EQ(entrada.getReciboSmartCard(QStringLiteral(" ") + cartao + QStringLiteral(" ")), m->handle25);
    // With a time given, the look-up needs the exact entry time: one second later, on the next
    // line, finds nothing.
    EXPECT_EQ(entrada.getReciboSmartCard(cartao, d.dhEntrada), m->handle25);
    EXPECT_EQ(entrada.getReciboSmartCard(cartao, d.dhEntrada.addSecs(1)), QString());
    EXPECT_EQ(entrada.getReciboSmartCardAberto(cartao), m->handle25);

    // Inside already: a second entry of the card is refused, but a dispenser card's passage
    // with another entry time is a passage of its own.
    EXPECT_FALSE(entrada.gravarMovtoEntrada(d));
    TDadosEntrada dispensador = d;
    // The flag narrows what counts as already inside from the card alone to the card together with
    // its entry time. The unchanged time is therefore still refused, and one 60 seconds later is
    // accepted while the first stay is open.
    dispensador.mesmaEntradaDoCartao = true;
    EXPECT_FALSE(entrada.gravarMovtoEntrada(dispensador));
    dispensador.dhEntrada = d.dhEntrada.addSecs(60);
    EXPECT_TRUE(entrada.gravarMovtoEntrada(dispensador));
}

TEST_F(EntradaTerminalTest, MonthlyCustomerEntryKeepsTheContract)
{
    struct Caso {
        const char* nome;
        int forma;
        bool tabelaDoProduto;
    };
    // Two forms are enough to show the difference in the price table: a person billed by POS gets
    // the table of the contract's product, a free one gets the general record 001.
    for (const Caso& c : {Caso{"free", qv::acs::kFormaIsento, false}, Caso{"billed by POS", qv::acs::kFormaFaturamentoPos, true}}) {
        SCOPED_TRACE(c.nome);
        const Mensalista mens = novoMensalista(c.forma);
        const auto contrato = entrada.getContrato(mens.placa);
        ASSERT_TRUE(contrato);
        EXPECT_EQ(contrato->idCredenciado, mens.credenciado);
        EXPECT_EQ(contrato->codFatContrato, mens.contrato);
        EXPECT_EQ(contrato->tipoControleAcesso, c.forma);
        EXPECT_EQ(contrato->nmCliente.left(6), QStringLiteral("PESSOA"));
        EXPECT_EQ(contrato->codCategoria,
                  c.tabelaDoProduto ? mens.tabelaProduto : QStringLiteral("i000000000000000000000001"));

        TDadosEntrada d = casual(mens.placa);
        d.contrato = contrato;
        const auto m = entrada.gravarMovtoEntrada(d);
        ASSERT_TRUE(m);
        const auto r = movto(m->handle25);
        EXPECT_EQ(r[7].asString().trimmed(), contrato->codContratoVeiculo);
        EXPECT_EQ(r[8].asInt64(), mens.contrato);
        EXPECT_EQ(r[9].asString(), d.codTabelaPreco);  // the contract's table is applied at the exit
        // The entry also updates the person's last access, with the time of the entry and not the
        // time of the call.
        EXPECT_EQ(valor(QStringLiteral("select DH_ULT_ACESSO from ACS_CREDENCIADO where ID = :ID"),
                        {{QStringLiteral("ID"), mens.credenciado}})
                      .asDateTime(),
                  d.dhEntrada);
    }
    // A plate nobody registered gives no contract, which is the normal case for a casual customer
    // and not an error.
    EXPECT_FALSE(entrada.getContrato(novaPlaca()));

    // A deleted contract no longer makes its plate a monthly customer's: it enters as anyone.
    const Mensalista excluido = novoMensalista(qv::acs::kFormaIsento);
    executar(QStringLiteral("update FAT_CONTRATO set GEN_SITUACAO_ID = 2 where ID = :ID"),
             {{QStringLiteral("ID"), excluido.contrato}});
    EXPECT_FALSE(entrada.getContrato(excluido.placa));
}

// What the exit charges a contract holder, by the form of access control of its person; a
// person whose form is missing (a column an older database left nullable) is not let out
// for free.
TEST_F(EntradaTerminalTest, ContractHolderIsPricedByItsFormOfControl)
{
    // Without this the update to null further down would be refused by the database and the case
    // with no form could not be set up.
    executar(QStringLiteral("alter table ACS_CREDENCIADO alter ACS_FCA_ID drop not null"));
    // A single band covers the whole day at 5,00, so the stay from 10:00 to 10:50 falls in it
    // wherever the limits are, and the forms of control are the one thing that varies.
    const std::vector<qv::VoranBand> faixas = {
        {QStringLiteral("B1"), QStringLiteral("T"), QTime(0, 0), QTime(23, 59), qv::Currency::fromCents(500),
         QStringLiteral("6"), false, {}}};
    struct Caso {
        const char* nome;
        std::optional<int> forma;
        const char* texto;
        std::int64_t parceiroCentavos;
    };
    const Caso casos[] = {
        {"free", qv::acs::kFormaIsento, "1", 0},
        {"on a period", qv::acs::kFormaPeriodo, "3", 0},
        {"billed by POS", qv::acs::kFormaFaturamentoPos, "4", 500},
        {"no form", std::nullopt, "", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A contract cannot be seeded without a form, so that case starts as a free one and is set
        // to null right after.
        const Mensalista mens = novoMensalista(c.forma.value_or(qv::acs::kFormaIsento));
        if (!c.forma) {
            executar(QStringLiteral("update ACS_CREDENCIADO set ACS_FCA_ID = null where ID = :ID"),
                     {{QStringLiteral("ID"), mens.credenciado}});
        }
        const auto contrato = entrada.getContrato(mens.placa);
        ASSERT_TRUE(contrato);
        EXPECT_EQ(contrato->tipoControleAcesso, c.forma);
        EXPECT_EQ(contrato->codTipoControleAcessoCred(), QLatin1String(c.texto));

        qv::VoranPriceInput in;
        in.dhEntrada = QDateTime(QDate(2026, 3, 4), QTime(10, 0));
        in.dhSaida = in.dhEntrada.addSecs(50 * 60);
        in.ehMensalista = true;
        in.codTipoControleAcessoCred = contrato->codTipoControleAcessoCred();
        if (!c.forma) {
            try {
                qv::priceOverBands(faixas, in);
                // Reached just when no exception came, so pricing that silently returned zero
                // would be reported here.
                ADD_FAILURE() << "priced without a form of control";
            } catch (const qv::VoranPriceError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("O credenciado deste mensalista não tem forma de controle de "
                                                      "acesso; corrija o cadastro do credenciado."));
            }
            continue;
        }
        const qv::VoranPrice preco = qv::priceOverBands(faixas, in);
        // Of the three forms with a price, just POS billing puts the 5,00 on the partner's
        // account. In all three the customer has nothing left to pay at the exit, which the next
        // line checks.
        EXPECT_EQ(preco.valorConvTabPrecoCP, qv::Currency::fromCents(c.parceiroCentavos));
        EXPECT_TRUE(preco.valorPedenteBaixa().isZero());
    }
}

TEST_F(EntradaTerminalTest, RefusedAccessDecisionIsTheCallers)
{
    const Mensalista mens = novoMensalista(qv::acs::kFormaIsento);
    // The decision is passed in as a function and replaces the default. It gives its reason
    // through the reference, and podeAcessar has to hand back both the refusal and that text
    // unchanged.
    TEntradaTerminal recusa(db(), *parametros, *acesso, [](std::int64_t, QString& msg) {
        msg = QStringLiteral("Limite de acesso simultâneas atingido.");
        return false;
    });
    QString mensagem;
    EXPECT_FALSE(recusa.podeAcessar(mens.credenciado, mensagem));
    EXPECT_EQ(mensagem, QStringLiteral("Limite de acesso simultâneas atingido."));
    // The access functions' own decision lets everybody in.
    EXPECT_TRUE(entrada.podeAcessar(mens.credenciado, mensagem));
}

TEST_F(EntradaTerminalTest, BlockOfAPlate)
{
    const QString ativa = novaPlaca();
    const QString desbloqueada = novaPlaca();
    // Mind the sense of FL_ATIVO: 0 is a block in force and 1 a lifted one, the opposite of what
    // the name suggests.
    const auto bloqueio = [](const QString& placa, int ativo, const char* motivo) {
        executar(QStringLiteral("insert into VORAN_BLOQUEIO (HANDLE25, DE_PLACA, TX_MOTIVO, FL_ATIVO, DH_BLOQUEIO) "
                                "values (:H, :P, :M, :A, current_timestamp)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_BLOQUEIO"))},
                  {QStringLiteral("P"), placa},
                  {QStringLiteral("M"), QString::fromUtf8(motivo)},
                  {QStringLiteral("A"), ativo}});
    };
    bloqueio(ativa, 0, "Furto registrado");
    bloqueio(desbloqueada, 1, "Resolvido");
    EXPECT_EQ(entrada.getBloqueio(ativa), QStringLiteral("Furto registrado"));
    EXPECT_FALSE(entrada.getBloqueio(desbloqueada));
    EXPECT_FALSE(entrada.getBloqueio(novaPlaca()));
    // The rule has 98 asterisks, and the parts of the question are separated by carriage returns,
    // not line feeds.
    const QString linha(98, QLatin1Char('*'));
    EXPECT_EQ(perguntaBloqueio(QStringLiteral("Furto")),
              QStringLiteral("Veiculo com bloqueio!\r") + linha + QStringLiteral("\rFurto\r") + linha
                  + QStringLiteral("\rDeseja liberar o acesso?"));
}

// Another terminal that registered the plate and has not committed yet holds the lock: this
// one waits, then sees that movement and writes nothing.
TEST_F(EntradaTerminalTest, TerminalsEnteringOnePlateAtOnceRegisterOneMovement)
{
    const QString placa = novaPlaca();
    auto outra = outraConexao();
    qv::fb::Transaction outraTrans(*outra, qv::fb::TransactionOptions::readCommittedWait(10));
    {
        // Entries queue on this one row of SITUACAO. A terminal that holds it keeps the others
        // waiting until it commits, so the check for an open stay and the insert act as one step.
        qv::fb::Statement lock(outraTrans, QStringLiteral("select HANDLE25 from SITUACAO "
                                                          "where HANDLE25 = 'i000000000000000000000001' with lock"));
        lock.open();
        // Firebird locks a row when it is fetched, so opening the statement is not enough. The
        // loop has nothing to do but must run.
        while (lock.fetch()) {
        }
        qv::fb::Statement ins(outraTrans,
                              QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, "
                                             "FL_STATUS, FK_EMPRESA) values (:H, gen_id(GEN_VORAN_MOVTO_ID, 1), :P, "
                                             "current_timestamp, 'i000000000000000000000001', 0, "
                                             "'i000000000000000000000001')"));
        ins.setParam(QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_MOVTO")));
        ins.setParam(QStringLiteral("P"), placa);
        ins.run();
    }
    std::optional<TMovtoEntrada> resultado;
    std::thread terminal([&] { resultado = entrada.gravarMovtoEntrada(casual(placa)); });
    // Gives the thread time to reach the lock. If it were slower the entry would find the
    // committed row and still be refused, so a slow machine weakens the test but does not make it
    // fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // This has to come before the join: the thread is waiting for the lock, and joining first
    // would leave each side waiting for the other.
    outraTrans.commit();
    terminal.join();
    EXPECT_FALSE(resultado);
    EXPECT_EQ(abertos(placa), 1);

    // Two attachments racing for one new plate.
    const QString corrida = novaPlaca();
    // A second terminal needs its own helper, connection, parameters and access functions, since
    // two threads must not share one connection. The declarations follow their dependencies, so
    // the objects are destroyed in the reverse and valid order.
    auto helperB = std::make_unique<TDBFuncoesFIB>([](const QString&) {}, [] { return QStringLiteral("100000000000000"); });
    helperB->setDatabase(std::shared_ptr<qv::fb::Database>(outraConexao()));
    TParametros parametrosB(*helperB, *funcoes);
    TFuncoesAcesso acessoB(*helperB, *funcoes);
    TEntradaTerminal entradaB(*helperB, parametrosB, acessoB);
    // Holds both threads until the second arrives, so that neither is done before the other has
    // started.
    std::barrier largada(2);
    std::optional<TMovtoEntrada> a;
    std::optional<TMovtoEntrada> b;
    std::thread ta([&] {
        largada.arrive_and_wait();
        a = entrada.gravarMovtoEntrada(casual(corrida));
    });
    std::thread tb([&] {
        largada.arrive_and_wait();
        b = entradaB.gravarMovtoEntrada(casual(corrida));
    });
    ta.join();
    tb.join();
    // Exactly one may succeed. Which one is up to the scheduler, so the test does not name a
    // winner.
    EXPECT_NE(a.has_value(), b.has_value());
    EXPECT_EQ(abertos(corrida), 1);
}

// The counters of one company: casual stays without exit, and monthly customers' stays that
// came in on an active card link.
TEST_F(EntradaTerminalTest, PatioCountersOfACompany)
{
    // A company code used by no other test, so movements left by them do not enter the counts.
    const QString empresa = QStringLiteral("T00000000000000000000CONT");
    const qv::test::CartaoSemeado ativo = novoCartaoCredenciado({qv::test::Pessoa{}});
    const qv::test::CartaoSemeado inativo = novoCartaoCredenciado({qv::test::Pessoa{1, -30, std::nullopt, 2}});
    struct Movto {
        const char* nome;
        QString empresa;
        bool saiu;
        std::optional<std::int64_t> contrato;
        std::optional<std::int64_t> link;
    };
    // The two casual stays inside give 2 and the one monthly stay on an active link gives 1. A
    // monthly stay without a link, or with an inactive one, is in neither count: it must not slip
    // into the casual ones just because it fails the monthly test.
    const Movto movtos[] = {
        {"casual inside", empresa, false, {}, {}},
        {"casual inside 2", empresa, false, {}, {}},
        {"casual gone", empresa, true, {}, {}},
        {"casual of another company", QStringLiteral("T00000000000000000000OUTR"), false, {}, {}},
        {"monthly on an active link", empresa, false, ativo.contratos[0], ativo.links[0]},
        {"monthly on an inactive link", empresa, false, inativo.contratos[0], inativo.links[0]},
        {"monthly without a card link", empresa, false, ativo.contratos[0], {}},
        {"monthly gone", empresa, true, ativo.contratos[0], ativo.links[0]},
    };
    for (const Movto& m : movtos) {
        // Written straight to the table, since the normal entry would refuse the shared plate
        // CNT0001 after the first row and could not produce some of these combinations.
        executar(QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, "
                                "FL_STATUS, FK_EMPRESA, FAT_CONTRATO_ID, ACS_CRED_SMARTCARD_ID) values (:H, "
                                "gen_id(GEN_VORAN_MOVTO_ID, 1), 'CNT0001', current_timestamp, :SAIDA, "
                                "'i000000000000000000000001', 0, :EMPRESA, :CONTRATO, :LINK)"),
                 {{QStringLiteral("H"), db().getGenerator(QStringLiteral("VORAN_MOVTO"))},
                  {QStringLiteral("SAIDA"), m.saiu ? qv::fb::Value(agoraNoServidor()) : qv::fb::Value()},
                  {QStringLiteral("EMPRESA"), m.empresa},
                  {QStringLiteral("CONTRATO"), m.contrato ? qv::fb::Value(*m.contrato) : qv::fb::Value()},
                  {QStringLiteral("LINK"), m.link ? qv::fb::Value(*m.link) : qv::fb::Value()}});
    }
    const TContadoresPatio c = contarPatio(db(), empresa);
    EXPECT_EQ(c.rotativo, 2);
    EXPECT_EQ(c.mensalista, 1);
}

}  // namespace

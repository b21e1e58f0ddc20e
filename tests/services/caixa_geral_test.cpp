/*
 * Tests the XML receipt batches of a general cash register, the closing of that register and the
 * text printed for it. The database tests start from one operator with an open general register
 * and an operator register under it; they insert movements, run the service, then read back the
 * files and the batch numbers stored on movements and registers. Batch numbers continue from the
 * highest one stored, so the numbers a test expects depend on the rows it inserted first. The
 * printed text is checked without a database, from figures filled in by hand.
 */
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/rps_batch_marker_fib.h"
#include "services/un_FechamentoCaixa.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_LoteRpsCaixaGeral.h"
#include "services/un_TextoFechamentoCaixa.h"
#include "tests/services/billing_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <barrier>
#include <iostream>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

namespace {

using qv::Currency;

const QString kNamespace = QStringLiteral("http://municipio.example/iss/nfse.xsd");

// Amounts are written in cents throughout: c(1050) is 10.50.
Currency c(std::int64_t centavos) { return Currency::fromCents(centavos); }

// Element name -> texts, in document order, of an XML file; plus the number of Rps elements.
struct Documento {
    std::map<QString, QStringList> textos;
    int rps = 0;
};

// Flattens the XML by element name: each text goes to the element opened last, whatever its
// parent. Elements that share a name under different parents therefore end up in one list.
Documento ler(const QString& arquivo)
{
    QFile f(arquivo);
    // A non-fatal check, because the fatal assertions of GoogleTest work only in functions
    // returning void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << arquivo.toStdString();
    QXmlStreamReader r(&f);
    Documento d;
    QString atual;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            atual = r.name().toString();
            if (atual == QStringLiteral("Rps")) ++d.rps;
        } else if (r.isCharacters() && !r.isWhitespace()) {
            // Indentation between elements is skipped; otherwise it would be added as a text of
            // the element opened before it.
            d.textos[atual].append(r.text().toString());
        }
    }
    // The loop also ends on a parse error, so this check is what tells a truncated or malformed
    // file from a complete one.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return d;
}

class CaixaGeralTest : public qv::test::BillingTest {
protected:
    CaixaGeralTest()
    {
        operador = novoUsuario(QStringLiteral("caixa1"));
        // This register stays open unless a test closes it, and the file names expected below
        // carry its date.
        geral = novoCaixaGeral(QDateTime(QDate(2026, 3, 5), QTime(7, 30)), operador);
        caixa = novoCaixaOperador(geral, operador);
        // Stored with punctuation on purpose: the receipts must carry the digits alone,
        // 12345678000190 and 1234567.
        executar(QStringLiteral("update EMPRESA set NU_CNPJ = '12.345.678/0001-90', NU_INSC_MUNICIPAL = '123.456-7' "
                                "where HANDLE25 = 'i000000000000000000000001'"));
        // Takes whichever city and state come first, in a fixed order. The keys go into the
        // movements, and the code and abbreviation are what the XML is compared with.
        const auto cidade = linhas(QStringLiteral("select first 1 c.HANDLE25, c.CD_IBGE from CIDADE c order by c.CD_IBGE"));
        const auto uf = linhas(QStringLiteral("select first 1 HANDLE25, NM_SIGLA_UF from UF order by NM_SIGLA_UF"));
        if (!cidade.empty()) {
            fkCidade = cidade[0][0].asString();
            ibge = cidade[0][1].asString();
        }
        if (!uf.empty()) {
            fkUf = uf[0][0].asString();
            // Trimmed so that column padding does not take part in the comparison.
            sigla = uf[0][1].asString().trimmed();
        }
        pasta = instalacao.pasta() + QStringLiteral("/DADOS");
    }

    // Plain members: a vector of rows holding database values trips a false uninitialised
    // warning of g++ 12 at -O3.
    struct Movimento {
        // Empty is stored as NULL and 0 as the number 0; both count as having no receipt number.
        std::optional<std::int64_t> rps;
        Currency pago;
        std::optional<std::int64_t> lote;
        // Zero stands for the fixture's own register `caixa`.
        std::int64_t caixaOperador = 0;
        // When false, the document, name and whole address of the customer are stored as NULL.
        bool comTomador = false;
    };

    // Paid parking movements, all in one transaction.
    void movimentos(const std::vector<Movimento>& lista)
    {
        // One transaction and one prepared statement serve the whole list, which keeps the
        // insertion of 2,000 rows short.
        const auto trans = helper.getNovaTransaction();
        // The first gen_id draws a number and the second, with step 0, reads the same one again,
        // so the order of these two columns matters: number 42 gives ID 42 and a HANDLE25 of 23
        // zeros followed by 42. PAGO fills both the paid and the total amount. The fixed exit
        // time, 09:15:30, is the issue time expected in the receipts.
        qv::fb::Statement st(*trans, QStringLiteral(
            "insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FK_EMPRESA, FL_STATUS, "
            "FIN_CAIXAOPERADOR_ID, VL_PAGO, VL_TOTAL, NU_RPS, NU_SERIERPS, NU_LOTERPS, NU_CPF_CNPJ, NM_CLIENTE, DE_ENDERECO, "
            "NU_ENDERECO, DE_COMPLEMENTO, NM_BAIRRO, NU_CEP, FK_CIDADE, FK_UF) values ("
            "lpad(gen_id(GEN_VORAN_MOVTO_ID, 1), 25, '0'), gen_id(GEN_VORAN_MOVTO_ID, 0), 'ABC1234', "
            "'2026-03-05 08:00', '2026-03-05 09:15:30', 'i000000000000000000000004', 'i000000000000000000000001', 0, "
            ":CAIXA, :PAGO, :PAGO, :RPS, 'A1', :LOTE, :CPF, :NOME, :END, :NUM, :COMPL, :BAIRRO, :CEP, :CIDADE, :UF)"));
        // Each parameter is set again for each row, nulls included, so a customer's data cannot
        // carry over to the next movement.
        for (const Movimento& m : lista) {
            st.setParam(QStringLiteral("CAIXA"), m.caixaOperador ? m.caixaOperador : caixa);
            st.setParam(QStringLiteral("PAGO"), m.pago);
            st.setParam(QStringLiteral("RPS"), m.rps ? qv::fb::Value(*m.rps) : qv::fb::Value());
            st.setParam(QStringLiteral("LOTE"), m.lote ? qv::fb::Value(*m.lote) : qv::fb::Value());
            const auto tomador = [&](const char* v) { return m.comTomador ? qv::fb::Value(QString::fromUtf8(v)) : qv::fb::Value(); };
            st.setParam(QStringLiteral("CPF"), tomador("12345678901"));
            st.setParam(QStringLiteral("NOME"), tomador("Maria da Silva"));
            st.setParam(QStringLiteral("END"), tomador("Rua XV"));
            st.setParam(QStringLiteral("NUM"), tomador("100"));
            st.setParam(QStringLiteral("COMPL"), tomador("Sala 2"));
            st.setParam(QStringLiteral("BAIRRO"), tomador("Centro"));
            st.setParam(QStringLiteral("CEP"), tomador("80020310"));
            st.setParam(QStringLiteral("CIDADE"), m.comTomador ? qv::fb::Value(fkCidade) : qv::fb::Value());
            st.setParam(QStringLiteral("UF"), m.comTomador ? qv::fb::Value(fkUf) : qv::fb::Value());
            st.execute();
        }
        // The checks and the threaded helpers read through other attachments, which see these rows
        // only once they are committed.
        trans->commit();
    }

    // "rps:batch" of every movement with a receipt number, by number.
    std::map<int, QString> marcas()
    {
        // Keyed by receipt number alone, so a test must not reuse a number, even in another
        // register: the later row would replace the earlier one. Receipt 0 is included, because it
        // is not NULL, and "-" means no batch.
        std::map<int, QString> out;
        for (const auto& l : linhas(QStringLiteral("select NU_RPS, NU_LOTERPS from VORAN_MOVTO where NU_RPS is not null")))
            out[l[0].asInteger()] = l[1].isNull() ? QStringLiteral("-") : l[1].asString();
        return out;
    }

    // QDir returns an empty list for a folder that does not exist, so this also works when nothing
    // was ever written.
    QStringList arquivosXml() { return QDir(pasta + QStringLiteral("/ArquivosXML")).entryList(QDir::Files, QDir::Name); }

    qv::fb::Value loteDoGeral(std::int64_t id)
    {
        return valor(QStringLiteral("select NU_LOTERPS from FIN_CAIXA where ID = :ID"), {{QStringLiteral("ID"), id}});
    }

    std::int64_t operador = 0;
    std::int64_t geral = 0;
    std::int64_t caixa = 0;
    QString fkCidade, ibge, fkUf, sigla;
    QString pasta;
};

TEST_F(CaixaGeralTest, PeriodAndFileNames)
{
    // Only the dates enter the name, not the times. A register still open has no closing date, and
    // 18991230 takes its place instead of the part being left out.
    const QDateTime abertura(QDate(2026, 3, 5), QTime(7, 30));
    EXPECT_EQ(TLoteRpsCaixaGeral::textoPeriodo(abertura, std::nullopt), QStringLiteral("20260305_18991230"));
    EXPECT_EQ(TLoteRpsCaixaGeral::textoPeriodo(abertura, QDateTime(QDate(2026, 3, 6), QTime(1, 0))),
              QStringLiteral("20260305_20260306"));
    EXPECT_EQ(TLoteRpsCaixaGeral::nomeArquivo(QStringLiteral("/dados"), QStringLiteral("20260305_20260306")),
              QStringLiteral("/dados/ArquivosXML/RPS_KELM_RD_20260305_20260306.xml"));
}

// 2,000 paid movements with receipt numbers, beside movements that are no receipts of this
// register: three files of 950, 950 and 100 receipts, numbered after the highest batch
// stored, every receipt marked with its file's number and nothing else touched.
TEST_F(CaixaGeralTest, TwoThousandPaidMovementsGoOutInThreeMarkedBatches)
{
    // Batch numbers are shared between registers: the 7 stored on a movement of this one makes 8
    // the first number for the register under test.
    const std::int64_t outroGeral = novoCaixaGeral(QDateTime(QDate(2026, 3, 4), QTime(7, 0)), operador);
    const std::int64_t outroCaixa = novoCaixaOperador(outroGeral, operador);
    std::vector<Movimento> lista;
    // Receipts 1 to 2000 cost 10.01 to 30.00, and each third one names a customer, so both kinds
    // of receipt are spread over the files.
    for (int i = 1; i <= 2000; ++i) lista.push_back({i, c(1000 + i), {}, 0, i % 3 == 0});
    lista.push_back({0, c(500), {}});                     // no receipt number
    lista.push_back({{}, c(500), {}});                    // none either
    lista.push_back({3001, c(0), {}});                    // not paid
    lista.push_back({3002, c(700), 7, outroCaixa});       // another register's, batch 7 already
    movimentos(lista);

    TLoteRpsCaixaGeral lote(helper, kNamespace);
    QElapsedTimer relogio;
    relogio.start();
    std::vector<std::pair<int, int>> progresso;
    const auto gerado = lote.gerar(geral, pasta, false, TLoteRpsCaixaGeral::kRpsPorLote,
                                   [&progresso](int feitos, int total) { progresso.emplace_back(feitos, total); });
    const qint64 ms = relogio.elapsed();
    // The time is reported but not checked, so a slow machine does not fail the test.
    RecordProperty("batch_2000_ms", static_cast<int>(ms));
    std::cout << "2,000-movement batch written and marked in " << ms << " ms\n";

    // Fatal, because the lines below dereference the result.
    ASSERT_TRUE(gerado.has_value());
    // The first of the three numbers drawn; the general register stores the same one.
    EXPECT_EQ(gerado->numeroLote, 8);
    EXPECT_EQ(gerado->quantidadeRps, 2000);
    // 2000 receipts at 950 per file need three files. Progress is reported once before the first
    // file and once after each.
    EXPECT_EQ(progresso, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    const QString base = QStringLiteral("RPS_KELM_RD_20260305_18991230");
    // The names are sorted as text, which puts L10 before L8.
    EXPECT_EQ(arquivosXml(), QStringList({base + QStringLiteral("_L10.xml"), base + QStringLiteral("_L8.xml"),
                                          base + QStringLiteral("_L9.xml")}));
    const std::pair<int, int> esperados[] = {{8, 950}, {9, 950}, {10, 100}};
    // The path is empty where xmllint is not installed, and that extra check is then skipped;
    // `ler` has already parsed the file by then.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    for (const auto& [numero, quantidade] : esperados) {
        SCOPED_TRACE(numero);
        const QString arquivo = pasta + QStringLiteral("/ArquivosXML/") + base + QStringLiteral("_L%1.xml").arg(numero);
        const Documento d = ler(arquivo);
        EXPECT_EQ(d.rps, quantidade);
        EXPECT_EQ(d.textos.at(QStringLiteral("NumeroLote")), QStringList{QString::number(numero)});
        if (!xmllint.isEmpty()) {
            EXPECT_EQ(QProcess::execute(xmllint, {QStringLiteral("--noout"), arquivo}), 0);
        }
    }

    const auto m = marcas();
    std::map<QString, int> porLote;
    // A receipt missing from the table makes `at` throw rather than count as an empty batch.
    for (int i = 1; i <= 2000; ++i) ++porLote[m.at(i)];
    EXPECT_EQ(porLote, (std::map<QString, int>{{"8", 950}, {"9", 950}, {"10", 100}}));
    // The counts above do not tell which receipts went where; these two tie the lowest number to
    // the first file and the highest to the last.
    EXPECT_EQ(m.at(1), QStringLiteral("8"));
    EXPECT_EQ(m.at(2000), QStringLiteral("10"));
    EXPECT_EQ(m.at(0), QStringLiteral("-"));
    EXPECT_EQ(m.at(3001), QStringLiteral("-"));
    EXPECT_EQ(m.at(3002), QStringLiteral("7"));
    EXPECT_EQ(loteDoGeral(geral).asInteger(), 8);
    EXPECT_TRUE(loteDoGeral(outroGeral).isNull());
}

// One receipt as the city reads it: provider from the company row, amounts in the number
// text with the decimal point, the taker's address with the city's code and the state.
TEST_F(CaixaGeralTest, ReceiptCarriesTheMovementAndTheCompany)
{
    // One receipt with a customer and one without, so that the customer's elements can be seen to
    // appear once only.
    movimentos({{15, c(1000), {}, 0, true}, {16, c(1050), {}, 0, false}});
    TLoteRpsCaixaGeral lote(helper, kNamespace);
    const auto gerado = lote.gerar(geral, pasta, false);
    ASSERT_TRUE(gerado.has_value());
    EXPECT_EQ(gerado->numeroLote, 1) << "no batch stored yet";
    const Documento d = ler(gerado->arquivos.value(0));
    // Texts are listed in document order for both receipts. Cnpj and InscricaoMunicipal appear
    // three times, once more than there are receipts. Numero mixes two meanings because `ler`
    // ignores parents: receipt 15, then house number 100 of its customer, then receipt 16. Amounts
    // drop trailing zeros, so 10.50 is written 10.5.
    const std::pair<const char*, QStringList> casos[] = {
        {"Cnpj", {"12345678000190", "12345678000190", "12345678000190"}},
        {"InscricaoMunicipal", {"1234567", "1234567", "1234567"}},
        {"Numero", {"15", "100", "16"}},
        {"Serie", {"A1", "A1"}},
        {"DataEmissao", {"2026-03-05T09:15:30", "2026-03-05T09:15:30"}},
        {"ValorServicos", {"10", "10.5"}},
        {"BaseCalculo", {"10", "10.5"}},
        {"Aliquota", {"0.05", "0.05"}},
        {"Cpf", {"12345678901"}},
        {"RazaoSocial", {"Maria da Silva"}},
        {"Uf", {sigla}},
    };
    for (const auto& [elemento, textos] : casos) {
        SCOPED_TRACE(elemento);
        // A missing element compares as an empty list, so the failure names that element instead
        // of ending the test with an exception.
        EXPECT_EQ(d.textos.count(QString::fromLatin1(elemento)) ? d.textos.at(QString::fromLatin1(elemento)) : QStringList(), textos);
    }
    // Looks for the code anywhere in the list, so the test does not depend on how many other
    // elements share that name.
    EXPECT_TRUE(d.textos.at(QStringLiteral("CodigoMunicipio")).contains(ibge));
}

TEST_F(CaixaGeralTest, GroupingPutsEveryReceiptInOneFile)
{
    std::vector<Movimento> lista;
    // Only the first receipt names a customer. Grouping merges the other four into one, which
    // leaves two Rps elements; kept apart, five receipts at two per file would need three files.
    for (int i = 1; i <= 5; ++i) lista.push_back({i, c(1000), {}, 0, i == 1});
    movimentos(lista);
    TLoteRpsCaixaGeral lote(helper, kNamespace);
    const auto gerado = lote.gerar(geral, pasta, true, 2);
    ASSERT_TRUE(gerado.has_value());
    EXPECT_EQ(gerado->arquivos.size(), 1);
    EXPECT_EQ(ler(gerado->arquivos.value(0)).rps, 2) << "the identified receipt and the grouped one";
    // The merged movements must be marked too, although four of them share a single Rps element.
    for (const auto& [rps, loteMarcado] : marcas()) EXPECT_EQ(loteMarcado, QStringLiteral("1")) << rps;
}

TEST_F(CaixaGeralTest, NothingToSendWritesNothing)
{
    // One movement for each reason to be left out: number 0, no number, and nothing paid. The
    // result is then an empty optional and not an exception.
    movimentos({{0, c(1000), {}}, {{}, c(1000), {}}, {5, c(0), {}}});
    TLoteRpsCaixaGeral lote(helper, kNamespace);
    EXPECT_FALSE(lote.gerar(geral, pasta, false).has_value());
    EXPECT_TRUE(arquivosXml().isEmpty());
    EXPECT_TRUE(loteDoGeral(geral).isNull());
}

TEST_F(CaixaGeralTest, ErrorsAreReportedAndLeaveNoFileAndNoMark)
{
    movimentos({{1, c(1000), {}}, {2, c(1000), {}}, {3, c(1000), {}}});
    // Taken before any attempt, to show that a failed run puts back marks it had already made.
    const std::map<int, QString> antes = marcas();
    struct Caso {
        const char* nome;
        QString preparar;
        QString desfazer;
        QString mensagem;
    };
    // The first case fails while the receipts are being marked, when receipt 1 may already carry
    // its number; the second fails on the company's data. Each undo statement must restore enough
    // for the next case, and for the successful run at the end.
    const Caso casos[] = {
        {"the marking fails on the second receipt",
         QStringLiteral("create trigger T_FALHA for VORAN_MOVTO before update as begin "
                        "if (new.NU_RPS = 2 and new.NU_LOTERPS is not null) then exception E_FALHA; end"),
         QStringLiteral("drop trigger T_FALHA"), QStringLiteral("Não foi possível registrar o lote 1")},
        {"the company has no CNPJ", QStringLiteral("update EMPRESA set NU_CNPJ = null"),
         QStringLiteral("update EMPRESA set NU_CNPJ = '12345678000190'"), QStringLiteral("CNPJ da empresa")},
    };
    // Created and committed first, because the trigger of the first case refers to it.
    executar(QStringLiteral("create exception E_FALHA 'falha simulada'"));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        executar(caso.preparar);
        TLoteRpsCaixaGeral lote(helper, kNamespace);
        try {
            lote.gerar(geral, pasta, false);
            // Reached only when `gerar` returns normally, which would mean that the error was
            // swallowed.
            ADD_FAILURE() << "no error";
        } catch (const qv::RpsBatchError& e) {
            EXPECT_TRUE(e.message().contains(caso.mensagem)) << e.message().toStdString();
        }
        // Checked before the undo statement runs, so the state seen is the one the failure left.
        EXPECT_TRUE(arquivosXml().isEmpty());
        EXPECT_EQ(marcas(), antes);
        EXPECT_TRUE(loteDoGeral(geral).isNull());
        executar(caso.desfazer);
    }
    // The lock went with the failure: the next run draws the same number and succeeds.
    TLoteRpsCaixaGeral lote(helper, kNamespace);
    EXPECT_EQ(lote.gerar(geral, pasta, false)->numeroLote, 1);
}

// Marks through the real marker, slowly, so a second batch drawing its number meanwhile
// would see the first one's number still free.
class MarcadorLento : public qv::RpsBatchMarker {
public:
    explicit MarcadorLento(TDBFuncoesFIB& db) : m_real(db) {}
    void markBatch(const QString& numero, const std::vector<qv::RpsMovementKey>& movimentos) override
    {
        // The delay falls between drawing the number and storing it, the interval in which another
        // batch could draw the same one.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        m_real.markBatch(numero, movimentos);
    }

private:
    qv::TRpsBatchMarkerFIB m_real;
};

TEST_F(CaixaGeralTest, TwoBatchesAtOnceNeverShareANumber)
{
    const std::int64_t outroGeral = novoCaixaGeral(QDateTime(QDate(2026, 3, 4), QTime(7, 0)), operador);
    const std::int64_t outroCaixa = novoCaixaOperador(outroGeral, operador);
    std::vector<Movimento> lista;
    // Receipts 1 to 10 belong to the first register and 11 to 20 to the second. The numbers do not
    // overlap because `marcas` is keyed by them.
    for (int i = 1; i <= 20; ++i) lista.push_back({i, c(1000), {}, i <= 10 ? caixa : outroCaixa});
    movimentos(lista);

    const std::int64_t gerais[] = {geral, outroGeral};
    // Each thread writes only its own slot and the slots are read after the join, so no lock is
    // needed.
    int numeros[2] = {0, 0};
    std::string erros[2];
    // Both threads wait here once their connections are ready, so the two runs start together and
    // not one after the other's setup.
    std::barrier largada(2);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        // The index is captured by value, since the loop variable changes while the thread runs.
        threads.emplace_back([&, t] {
            // An exception leaving a thread would end the whole program, so its text is kept and
            // checked after the join.
            try {
                const auto db = novoHelper();
                MarcadorLento marcador(*db);
                // The marker works through the same helper as the batch, and so on this thread's
                // own attachment.
                TLoteRpsCaixaGeral lote(*db, kNamespace, marcador);
                largada.arrive_and_wait();
                // Separate folders, ending in 0 and 1, keep the two runs from touching each
                // other's files.
                numeros[t] = lote.gerar(gerais[t], pasta + QString::number(t), false)->numeroLote;
            } catch (const std::exception& e) {
                erros[t] = e.what();
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_EQ(erros[0], "");
    ASSERT_EQ(erros[1], "");
    // Either thread may draw first, so only the difference is checked; the marks are then compared
    // with whatever each one got.
    EXPECT_NE(numeros[0], numeros[1]);
    const auto m = marcas();
    for (int i = 1; i <= 20; ++i) EXPECT_EQ(m.at(i), QString::number(numeros[i <= 10 ? 0 : 1])) << i;
    EXPECT_EQ(loteDoGeral(geral).asInteger(), numeros[0]);
    EXPECT_EQ(loteDoGeral(outroGeral).asInteger(), numeros[1]);
}

// Closing the general register closes its open operator registers with their figures, as
// their operators' closing does; a register closed before keeps what it had.
TEST_F(CaixaGeralTest, ClosingFillsTheClosingAmountOfEveryRegisterItCloses)
{
    const std::int64_t colega = novoUsuario(QStringLiteral("colega"));
    const std::int64_t caixaColega = novoCaixaOperador(geral, colega);
    const std::int64_t jaFechado = novoCaixaOperador(geral, colega);
    // No entry accounts for 1.23, so the amount would change if the closing worked it out again.
    executar(QStringLiteral("update FIN_CAIXAOPERADOR set DH_FECHAMENTO = '2026-03-05 10:00', VL_FECHAMENTO = 1.23 where ID = :ID"),
             {{QStringLiteral("ID"), jaFechado}});
    // Adds an entry and a single apportionment of its whole amount to one account. Type 1 is used
    // with the income account and type 2 with the expense account.
    const auto lancamento = [&](std::int64_t caixaOperador, int tipo, std::int64_t conta, std::int64_t centavos) {
        const std::int64_t id = valor(QStringLiteral("select gen_id(GEN_FIN_MOVTO_ID, 1) from RDB$DATABASE")).asInt64();
        executar(QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, TP_LANCAMENTO, "
                                "FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values (:ID, :CX, :VL, current_timestamp, 't', :TP, 0, 102, 1)"),
                 {{QStringLiteral("ID"), id}, {QStringLiteral("CX"), caixaOperador}, {QStringLiteral("VL"), c(centavos)},
                  {QStringLiteral("TP"), tipo}});
        executar(QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, GEN_SITUACAO_ID) "
                                "values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :M, :C, :V, 1)"),
                 {{QStringLiteral("M"), id}, {QStringLiteral("C"), conta}, {QStringLiteral("V"), c(centavos)}});
    };
    // The accounts are looked up under their parents, 1 and 10, so the test does not rely on the
    // ids of the children.
    const std::int64_t receita = valor(QStringLiteral("select first 1 ID from FIN_PLCONTA where FIN_PLCONTA_ID = 1 order by ID")).asInt64();
    const std::int64_t despesa = valor(QStringLiteral("select first 1 ID from FIN_PLCONTA where FIN_PLCONTA_ID = 10 order by ID")).asInt64();
    lancamento(caixa, 1, receita, 5000);
    lancamento(caixa, 2, despesa, 1250);
    lancamento(caixaColega, 1, receita, 800);

    // No answers are queued, so the closing has to go through without a confirmed question. The
    // callback supplies the user on whose behalf it runs.
    TFuncoesFinanceiro financeiro(helper, *parametros, prompts, [&] { return operador; });
    financeiro.fecharCaixaGeral(QString::number(geral));

    TFechamentoCaixa fechamento(helper);
    // The first register has 50.00 in and 12.50 out, which leaves 37.50; the colleague's has 8.00
    // in; the one already closed keeps its 1.23.
    const std::pair<std::int64_t, Currency> esperados[] = {{caixa, c(3750)}, {caixaColega, c(800)}, {jaFechado, c(123)}};
    for (const auto& [id, vl] : esperados) {
        SCOPED_TRACE(id);
        const auto lido = fechamento.caixaOperador(id);
        ASSERT_TRUE(lido && lido->fechamento);
        EXPECT_EQ(lido->vlFechamento, std::optional<Currency>(vl));
    }
    EXPECT_FALSE(valor(QStringLiteral("select DH_FECHAMENTO from FIN_CAIXA where ID = :ID"), {{QStringLiteral("ID"), geral}}).isNull());

    // The registers opened in the order they were created, `caixa` first and `jaFechado` last, and
    // the list comes back reversed.
    const auto lista = fechamento.caixasDoGeral(geral);
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_EQ(lista[0].id, jaFechado) << "newest opening first";
    EXPECT_EQ(lista[2].id, caixa);
}

TEST(TextoFechamentoCaixaGeral, ByteForByte)
{
    TCabecalhoFechamento cab;
    // The opening bracket must come out escaped, because the printer tags begin with one; the
    // closing bracket is printed as it is.
    cab.empresa.nmEmpresa = QStringLiteral("Estacionamento <Centro>");
    cab.empresa.nuCnpj = QStringLiteral("12.345.678/0001-90");
    cab.emissao = QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15));
    // This text appears nowhere in the expected output: the general report lists operators per
    // register and not in its heading.
    cab.operador = QStringLiteral("nao impresso");
    cab.abertura = QStringLiteral("05/03/2024 07:00:00");
    // The first register has no closing time and prints 30/12/99 00:00 in its place. Seconds are
    // cut and not rounded, so 13:05:59 prints as 13:05.
    std::vector<TCaixaOperadorResumo> caixas(2);
    caixas[0].operador = QStringLiteral("colega");
    caixas[0].abertura = QDateTime(QDate(2024, 3, 5), QTime(13, 5, 59));
    caixas[1].operador = QStringLiteral("caixa1");
    caixas[1].abertura = QDateTime(QDate(2024, 3, 5), QTime(7, 10));
    caixas[1].fechamento = QDateTime(QDate(2024, 3, 5), QTime(12, 59));

    TFigurasFechamento f;
    // The description column holds 35 characters. A shorter name shares its line with the amount;
    // a longer one prints its first 35 characters and puts the rest on the next line with the
    // amount. A name of exactly 35 also takes two lines, the second with blanks before the amount.
    f.contas.contas = {{1, std::nullopt, QStringLiteral("1 - Receita"), c(6734)},
                       {6, 2, QStringLiteral("1.1.4 - Uma conta de descricao bem comprida "), c(123456)},
                       {7, 2, QStringLiteral("1.1.5 - Exatamente trinta e cinco!!"), c(5)}};
    // The totals come from these fields and not from adding up the account lines: 67.34 less 7.50
    // prints 59.84, although the lines above sum to far more.
    f.contas.receitas = c(6734);
    f.contas.despesas = c(750);
    f.formasPgto = {{QStringLiteral("Dinheiro"), 0, c(3484)}};
    f.faturamento = {{QStringLiteral("AVULSO"), QStringLiteral("Lavagem"), Currency::fromInt(2), c(1000)}};
    f.totalAvulso = c(1000);
    // With no paying customers the section still prints its headings, followed by two separators
    // in a row.
    f.pagantes = {};

    const QString sep = QStringLiteral("</ce>-----------------------------------------------</lf>");
    // Compared as one exact string, so a change to a space, tag or separator in the report shows
    // up here. The title says PREVIA and the closing line is blank because `cab.fechamento` has
    // not been set yet.
    const QString esperado =
        QStringLiteral("</zera></lf></ce>Estacionamento &lt;Centro></lf></ce>CNPJ: 12.345.678/0001-90</lf>") + sep
        + QStringLiteral("</ce>FECHAMENTO DE CAIXA GERAL (PREVIA)</lf>") + sep
        + QStringLiteral("</ae>   Emissao: 05/03/2024 18:30:15</lf></ae>  Abertura: 05/03/2024 07:00:00</lf>")
        + QStringLiteral("</ae>Fechamento: </lf>") + sep + QStringLiteral("</ce>CAIXA POR OPERADOR</lf>") + sep
        + QStringLiteral("</ae>colega</lf></ae> * 05/03/24 13:05 - 30/12/99 00:00</lf>")
        + QStringLiteral("</ae>caixa1</lf></ae> * 05/03/24 07:10 - 05/03/24 12:59</lf>") + sep
        + QStringLiteral("</ce>REL. FINANCEIRO</lf>") + sep + QStringLiteral("</ae>DESC.                              VALOR</lf>") + sep
        // 47 columns whatever the printer's width; a trimmed rest keeps its padding
        + QStringLiteral("</ae>1 - Receita                        R$     67,34</lf>")
        + QStringLiteral("1.1.4 - Uma conta de descricao bem ")
        + QStringLiteral("</ae>comprida                          R$   1234,56</lf>")
        + QStringLiteral("1.1.5 - Exatamente trinta e cinco!!")
        + QStringLiteral("</ae>                                   R$      0,05</lf>") + sep
        + QStringLiteral("</ad>Receita: R$     67,34</lf></ad>Despesa: R$      7,50</lf></ad>----------</lf>")
        + QStringLiteral("</ad>Total: R$     59,84</lf>") + sep + QStringLiteral("</ce>REL. FORMA PGTO</lf>") + sep
        + QStringLiteral("</ae>DESC.                              VALOR</lf>") + sep
        + QStringLiteral("</ae>Dinheiro                           R$     34,84</lf>")
        + QStringLiteral("</ad>----------</lf></ad>Total: R$     34,84</lf>") + sep + QStringLiteral("</ce>REL. FATURAMENTO</lf>")
        + sep + QStringLiteral("</ce>TIPO: AVULSO</lf>") + sep + QStringLiteral("</ae>DESC.                         QTDE. VALOR</lf>")
        + sep + QStringLiteral("</ae>Lavagem                       2     R$    10,00</lf>") + sep
        + QStringLiteral("</ad>Subtotal: R$     10,00</lf>") + sep
        + QStringLiteral("</ad>POS: R$      0,00</lf></ad>Avulso: R$     10,00</lf></ad>----------</lf></ad>Total: R$     10,00</lf>")
        + sep + QStringLiteral("</ce>PAGANTES</lf>") + sep + QStringLiteral("</ae>DESC.                         QTDE.       VALOR</lf>")
        + sep + sep + QStringLiteral("</ce>ANOTACOES</lf>") + sep + QStringLiteral("SEM ANOTACOES</lf>") + sep
        + QStringLiteral("</ce>Sistema Quadrivo</lf>")
        + QStringLiteral("</ae> </lf></ae> </lf></ae> </lf></ae> </lf></corte_parcial>");
    EXPECT_EQ(textoFechamentoCaixaGeral(cab, caixas, f, 48), esperado);
    // The same 47-column account lines on a wider printer.
    EXPECT_TRUE(textoFechamentoCaixaGeral(cab, caixas, f, 56).contains(QStringLiteral("</ae>1 - Receita                        R$     67,34</lf>")));

    // With a closing time the report is final. The title is searched for together with its end
    // tag, so the preview title, which goes on after GERAL, would not match.
    cab.fechamento = QStringLiteral("05/03/2024 19:00:00");
    const QString fechado = textoFechamentoCaixaGeral(cab, caixas, f, 48);
    EXPECT_TRUE(fechado.contains(QStringLiteral("</ce>FECHAMENTO DE CAIXA GERAL</lf>")));
    EXPECT_TRUE(fechado.contains(QStringLiteral("</ae>Fechamento: 05/03/2024 19:00:00</lf>")));
}

}  // namespace

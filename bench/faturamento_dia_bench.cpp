// Billing by day over 100,000 movements in 30 days: six in ten parking movements billed
// through a financial entry, one in ten billings without a parking movement, two in ten
// post-paid stays at a register and one in ten post-paid stays of a contract. The time of
// the report's query for the whole month, for one operator, and of the worksheet export.

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_RelatoriosAdm.h"
#include "tests/support/schema_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMovimentos = 100000;
constexpr int kRepeticoes = 5;

void executar(qv::fb::Database& db, const QString& sql)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement st(t, sql);
    st.setParamCheck(false);
    st.execute();
    t.commit();
}

void semear(qv::fb::Database& db)
{
    executar(db, QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                "values (1, 1, current_timestamp, 1)"));
    for (int caixa = 1; caixa <= 5; ++caixa)
        executar(db, QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                    "GEN_SITUACAO_ID) values (%1, 1, current_timestamp, 0, 1, 1)")
                         .arg(caixa));
    for (int produto = 901; produto <= 903; ++produto)
        executar(db, QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                                    "values (%1, 'Produto %1', 1, 6)")
                         .arg(produto));
    executar(db, QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, NU_CONVENIO, "
                                "FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) values ('TAB1', 'ROTATIVO', 0, 0, 0, "
                                "901, 1, 1)"));
    executar(db, QStringLiteral("insert into ENTIDADE (HANDLE25, ID, NM_ENTIDADE, FL_STATUS, FK_TIPOPESSOA) "
                                "values ('P1', 1, 'Cliente', 0, 'I000000000000000000000001')"));
    executar(db, QStringLiteral("insert into FAT_CONTRATO (ID, PES_PESSOA_ID, DT_INICIO, DH_EMISSAO, NU_DIA_VENC, VL_CONTRATO, "
                                "FAT_PRODUTO_ID, GEN_SITUACAO_ID) values (1, 1, current_date, current_timestamp, 5, 150, 901, 1)"));
    executar(db, QStringLiteral(
        "execute block as declare i integer = 0; declare r integer; declare d timestamp; begin "
        "while (i < %1) do begin "
        "  i = i + 1; r = mod(i, 10); "
        "  d = dateadd(mod(i, 600) minute to dateadd(mod(i, 30) day to timestamp '2026-03-01 08:00:00')); "
        "  if (r <= 6) then begin "
        "    insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, TP_LANCAMENTO, FL_VINCULADO, "
        "      GEN_SIT_LANC, GEN_SITUACAO_ID) values (:i, 1 + mod(:i, 5), 12.5, :d, 'bench', 1, 0, 102, 1); "
        "    insert into FAT_MOVTO (ID, DH_MOVTO, GEN_SIT_FAT, GEN_SITUACAO_ID) values (:i, :d, 1, 1); "
        "    insert into FAT_MOVTO_ITEM (ID, FAT_MOVTO_ID, FAT_PRODUTO_ID, VL_ITEM, QT_ITEM, GEN_SITUACAO_ID) "
        "      values (:i, :i, 901 + mod(:i, 3), 12.5, 1, 1); "
        "    insert into FAT_MOVTO_FIN (ID, FAT_MOVTO_ID, FIN_MOVTO_ID, GEN_SITUACAO_ID) values (:i, :i, :i, 1); "
        "  end "
        "  if (r <> 6) then "
        "    insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FL_STATUS, FK_EMPRESA, "
        "      FK_CATEGORIA, VL_TOTAL, VL_CP, FAT_MOVTO_ID, FIN_CAIXAOPERADOR_ID, FAT_CONTRATO_ID) values ("
        "      lpad(:i, 25, '0'), :i, 'BEN0001', dateadd(-90 minute to :d), :d, 'i000000000000000000000004', 0, "
        "      'i000000000000000000000001', 'TAB1', 12.5, iif(:r <= 5, iif(mod(:i, 4) = 0, 3, 0), 8), "
        "      iif(:r <= 5, :i, null), iif(:r in (7, 8), 1 + mod(:i, 5), null), iif(:r = 9, 1, null)); "
        "  if (r >= 7) then "
        "    insert into VORAN_CONVENIORECEBER (HANDLE25, ID, FK_MOVTO, VL_RECEBER, DH_LANC, FK_SITUACAO, FL_STATUS) "
        "      values ('R' || lpad(:i, 24, '0'), :i, lpad(:i, 25, '0'), 8, :d, 'x', 0); "
        "end end")
                     .arg(kMovimentos));
}

// Median and maximum of the runs, in ms.
std::pair<double, double> medir(const std::function<void()>& f)
{
    std::vector<double> ms;
    for (int i = 0; i < kRepeticoes; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        f();
        ms.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qv::test::BancoComSchema banco;
    TDBFuncoesFIB& db = banco.banco().db();
    QElapsedTimer seed;
    seed.start();
    semear(banco.database());
    std::printf("seeded %d movements in %.1f s\n", kMovimentos, static_cast<double>(seed.elapsed()) / 1000);
    std::fflush(stdout);

    namespace rel = qv::relatorios;
    const rel::TPeriodo mes{QDate(2026, 3, 1), QDate(2026, 3, 30)};
    std::vector<rel::TLinhaFaturamentoDia> linhas;
    const auto todos = medir([&] { linhas = rel::faturamentoPorDia(db, {mes}); });
    qv::Currency total;
    for (const auto& l : linhas) total += l.vlTotal;
    std::printf("billing by day, whole month: %zu rows, total %s; median %.1f ms, max %.1f ms (%d runs)\n", linhas.size(),
                total.toString().c_str(), todos.first, todos.second, kRepeticoes);

    const auto operador = medir([&] { rel::faturamentoPorDia(db, {mes, 1}); });
    std::printf("billing by day, one operator: median %.1f ms, max %.1f ms\n", operador.first, operador.second);

    QTemporaryDir pasta;
    const auto xls = medir([&] { rel::exportarFaturamentoDiaXLS(linhas, pasta.filePath(QStringLiteral("f.xls"))); });
    std::printf("worksheet export: median %.2f ms, max %.2f ms\n", xls.first, xls.second);
    return 0;
}

// The cash movement statement of one day over 10,000 settled entries (two apportionments
// each) and 10,000 closed parking movements with a receivable, in five registers of the day:
// the time to read its figures and to lay its report out.

#include "backoffice/framework/relatorios_pagina.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/report/prepared_report.h"
#include "services/un_RelFaturamento.h"
#include "tests/support/schema_model.h"
#include "tests/support/test_database.h"

#include <QGuiApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kEntradas = 10000;
constexpr int kCaixas = 5;
constexpr int kRepeticoes = 10;

using qv::test::execCommitted;

void entradas(qv::fb::Database& db)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement movto(t, QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                              "TP_LANCAMENTO, FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values (:ID, :CAIXA, "
                                              "12.5, current_timestamp, 'bench', :TIPO, 0, 102, 1)"));
    qv::fb::Statement rateio(t, QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, "
                                               "GEN_SITUACAO_ID) values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :ID, :CONTA, :VL, 1)"));
    qv::fb::Statement patio(t, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, "
                                              "FL_STATUS, FK_EMPRESA, FIN_CAIXAOPERADOR_ID, VL_CP) values (:H, :ID, 'BEN0001', "
                                              "current_timestamp, current_timestamp, 'i000000000000000000000004', 0, "
                                              "'i000000000000000000000001', :CAIXA, 2.5)"));
    qv::fb::Statement receber(t, QStringLiteral("insert into VORAN_CONVENIORECEBER (HANDLE25, ID, VL_RECEBER, FK_MOVTO, FK_SITUACAO, "
                                                "FL_STATUS, DH_LANC) values (:H, :ID, 2.5, :H, 'i000000000000000000000001', 0, "
                                                "current_timestamp)"));
    for (int i = 1; i <= kEntradas; ++i) {
        const int caixa = 1 + i % kCaixas;
        const bool despesa = i % 10 == 0;
        movto.setParams({{QStringLiteral("ID"), i}, {QStringLiteral("CAIXA"), caixa}, {QStringLiteral("TIPO"), despesa ? 2 : 1}});
        movto.execute();
        for (const auto& [conta, centavos] : {std::pair{despesa ? 13 : 6, 1000}, std::pair{despesa ? 13 : 7, 250}}) {
            rateio.setParams({{QStringLiteral("ID"), i}, {QStringLiteral("CONTA"), conta}, {QStringLiteral("VL"), qv::Currency::fromCents(centavos)}});
            rateio.execute();
        }
        const QString handle = QStringLiteral("C%1").arg(i, 24, 10, QLatin1Char('0'));
        patio.setParams({{QStringLiteral("H"), handle}, {QStringLiteral("ID"), i}, {QStringLiteral("CAIXA"), caixa}});
        patio.execute();
        receber.setParams({{QStringLiteral("H"), handle}, {QStringLiteral("ID"), i}});
        receber.execute();
    }
    t.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    qv::test::BancoComSchema banco;
    execCommitted(banco.database(), QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                                   "values (1, 1, current_timestamp, 1)"));
    for (int caixa = 1; caixa <= kCaixas; ++caixa) {
        execCommitted(banco.database(), QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, "
                                                       "SEG_USUARIO_ID, GEN_SITUACAO_ID) values (%1, 1, current_timestamp, 50, 1, 1)")
                                            .arg(caixa));
    }
    entradas(banco.database());

    TRelFaturamento rel(banco.banco().db());
    const QDate hoje = QDate::currentDate();
    std::vector<double> dados, relatorio;
    TDemonstrativoCaixa d;
    for (int i = 0; i < kRepeticoes; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        d = rel.demonstrativo({hoje, hoje, std::nullopt, std::nullopt});
        dados.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
        relogio.restart();
        const auto pronto = relatorioDemonstrativo({}, QStringLiteral("Todos"), hoje, hoje, d).prepare();
        relatorio.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
    }
    std::sort(dados.begin(), dados.end());
    std::sort(relatorio.begin(), relatorio.end());
    std::printf("statement of %d settled entries and %d parking movements in %d registers: receipts %s, expenses %s, post-paid %s\n",
                kEntradas, kEntradas, kCaixas, d.contas.receitas.toString().c_str(), d.contas.despesas.toString().c_str(),
                d.totalFatPos.toString().c_str());
    std::printf("figures: median %.1f ms, max %.1f ms; report layout: median %.1f ms (%d runs)\n", dados[dados.size() / 2],
                dados.back(), relatorio[relatorio.size() / 2], kRepeticoes);
    return 0;
}

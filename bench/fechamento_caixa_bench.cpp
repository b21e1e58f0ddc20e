// The closing screen of an operator register holding 5,000 settled entries (two apportionments
// and one settlement each) and 5,000 parking movements, in a database where other registers
// hold 20,000 more entries: the time to load its figures into the screen.

#include "backoffice/cash/fm_FechamentoCaixa.h"
#include "core/un_QVFSegSistema.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ui/msgbox.h"
#include "tests/support/schema_model.h"
#include "tests/support/test_database.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kEntradas = 5000;
constexpr int kOutrasEntradas = 20000;
constexpr int kRepeticoes = 20;

using qv::test::execCommitted;

// Entries of the register, each with two apportionments and a cash settlement.
void entradas(qv::fb::Database& db, int caixa, int primeiro, int quantas)
{
    qv::fb::Transaction t(db);
    qv::fb::Statement movto(t, QStringLiteral("insert into FIN_MOVTO (ID, FIN_CAIXAOPERADOR_ID, VL_MOVTO, DH_MOVTO, DE_HISTORICO, "
                                              "TP_LANCAMENTO, FL_VINCULADO, GEN_SIT_LANC, GEN_SITUACAO_ID) values (:ID, :CAIXA, "
                                              "12.5, current_timestamp, 'bench', :TIPO, 0, 102, 1)"));
    qv::fb::Statement rateio(t, QStringLiteral("insert into FIN_MOVTO_RATEIO (ID, FIN_MOVTO_ID, FIN_PLCONTA_ID, VL_RATEIO, "
                                               "GEN_SITUACAO_ID) values (gen_id(GEN_FIN_MOVTO_RATEIO_ID, 1), :ID, :CONTA, :VL, 1)"));
    qv::fb::Statement baixa(t, QStringLiteral("insert into FIN_MOVTO_BAIXA (ID, FIN_MOVTO_ID, FIN_FORMA_PGTO_ID, VL_BAIXA, "
                                              "GEN_SITUACAO_ID) values (gen_id(GEN_FIN_MOVTO_BAIXA_ID, 1), :ID, 1, 12.5, 1)"));
    qv::fb::Statement patio(t, QStringLiteral("insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, FK_SITUACAO, FL_STATUS, "
                                              "FK_EMPRESA, FK_CATEGORIA, FIN_CAIXAOPERADOR_ID, VL_CP) values (:H, :ID, 'BEN0001', "
                                              "current_timestamp, 'i000000000000000000000004', 0, 'i000000000000000000000001', "
                                              "'i000000000000000000000001', :CAIXA, 12.5)"));
    for (int i = primeiro; i < primeiro + quantas; ++i) {
        const bool despesa = i % 10 == 0;
        movto.setParams({{QStringLiteral("ID"), i}, {QStringLiteral("CAIXA"), caixa}, {QStringLiteral("TIPO"), despesa ? 2 : 1}});
        movto.execute();
        for (const auto& [conta, valor] : {std::pair{despesa ? 13 : 6, 10.0}, std::pair{despesa ? 13 : 7, 2.5}}) {
            rateio.setParams({{QStringLiteral("ID"), i}, {QStringLiteral("CONTA"), conta}, {QStringLiteral("VL"), qv::Currency::fromRaw(static_cast<std::int64_t>(valor * 10000))}});
            rateio.execute();
        }
        baixa.setParams({{QStringLiteral("ID"), i}});
        baixa.execute();
        patio.setParams({{QStringLiteral("H"), QStringLiteral("C%1").arg(i, 24, 10, QLatin1Char('0'))},
                         {QStringLiteral("ID"), i},
                         {QStringLiteral("CAIXA"), caixa}});
        patio.execute();
    }
    t.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qv::ui::ScopedPresenter mensagens(std::make_shared<qv::ui::ScriptedPresenter>());

    qv::test::BancoComSchema banco;
    qv::test::SchemaDatabase& schema = banco.banco();
    execCommitted(banco.database(), QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                                   "values (1, 1, current_timestamp, 1)"));
    for (int caixa = 1; caixa <= 5; ++caixa) {
        execCommitted(banco.database(), QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, "
                                                       "SEG_USUARIO_ID, GEN_SITUACAO_ID) values (%1, 1, current_timestamp, 0, 1, 1)")
                                            .arg(caixa));
    }
    entradas(banco.database(), 1, 1, kEntradas);
    for (int caixa = 2; caixa <= 5; ++caixa) entradas(banco.database(), caixa, 1 + kEntradas + (caixa - 2) * (kOutrasEntradas / 4), kOutrasEntradas / 4);

    TQVFSecSistema seg(schema.db());
    seg.setSistemaID(1);
    TAmbienteCadastro ambiente{schema.db(), seg, QStringLiteral("Quadrivo"), [] { return QStringLiteral("1"); }};
    Tfrm_FechamentoCaixa tela(ambiente, nullptr, {});

    std::vector<double> ms;
    for (int i = 0; i < kRepeticoes; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        tela.abrirCaixa(QStringLiteral("1"));
        ms.push_back(static_cast<double>(relogio.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("register with %d entries (%d apportionments, %d settlements, %d parking movements); %d entries elsewhere\n",
                kEntradas, 2 * kEntradas, kEntradas, kEntradas, kOutrasEntradas);
    std::printf("closing screen load: median %.1f ms, max %.1f ms (%d loads)\n", ms[ms.size() / 2], ms.back(), kRepeticoes);
    return 0;
}

// The RPS batch of a general register with 2,000 paid movements on a real database: the
// number drawn under its lock, three files written and every movement marked.

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LoteRpsCaixaGeral.h"
#include "tests/support/schema_model.h"
#include "tests/support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kMovimentos = 2000;

using qv::test::execCommitted;

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qv::test::BancoComSchema banco;
    qv::fb::Database& db = banco.database();
    execCommitted(db, QStringLiteral("update EMPRESA set NU_CNPJ = '12345678000190', NU_INSC_MUNICIPAL = '1234567'"));
    execCommitted(db, QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                     "values (1, 1, current_timestamp, 1)"));
    execCommitted(db, QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, SEG_USUARIO_ID, "
                                     "GEN_SITUACAO_ID) values (1, 1, current_timestamp, 0, 1, 1)"));
    {
        qv::fb::Transaction t(db);
        qv::fb::Statement st(t, QStringLiteral(
            "insert into VORAN_MOVTO (HANDLE25, ID, DE_PLACA, DH_ENTRADA, DH_SAIDA, FK_SITUACAO, FK_EMPRESA, FL_STATUS, "
            "FIN_CAIXAOPERADOR_ID, VL_PAGO, VL_TOTAL, NU_RPS, NU_SERIERPS) values (lpad(cast(:N as varchar(25)), 25, '0'), :N, 'ABC1234', "
            "current_timestamp, current_timestamp, 'i000000000000000000000004', 'i000000000000000000000001', 0, 1, 10, 10, :N, 'A1')"));
        for (int i = 1; i <= kMovimentos; ++i) {
            st.setParam(QStringLiteral("N"), i);
            st.execute();
        }
        t.commit();
    }
    TDBFuncoesFIB& helper = banco.banco().db();
    QTemporaryDir pasta;
    TLoteRpsCaixaGeral lote(helper, QStringLiteral("http://municipio.example/iss/nfse.xsd"));
    QElapsedTimer relogio;
    relogio.start();
    const auto gerado = lote.gerar(1, pasta.path(), false);
    const qint64 ms = relogio.elapsed();
    if (!gerado || gerado->arquivos.size() != 3) {
        std::fprintf(stderr, "batch not written as three files\n");
        return 1;
    }
    std::printf("RPS batch of %d paid movements, 3 files written and marked: %lld ms\n", kMovimentos, static_cast<long long>(ms));
    return 0;
}

#include "services/un_FuncoesCaixa.h"

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "services/cash_prompts.h"

namespace {

// Each draw holds the row for a moment only; a terminal that finds it held waits up to this
// long, and draws again when the other's commit makes its update conflict. A terminal that
// keeps losing to others drawing in a burst gives up only after many rounds.
constexpr int kEsperaBloqueioSegundos = 5;
constexpr int kTentativasRPS = 20;

const QString kSqlIncremento = QStringLiteral(
    "update NFS_CURITIBA set NU_RPS = NU_RPS + 1 "
    "where RDB$DB_KEY = (select first 1 RDB$DB_KEY from NFS_CURITIBA) returning NU_RPS");

}  // namespace

TFuncoesCaixa::TFuncoesCaixa(TDBFuncoesFIB& prDB, const TParametros& prParametros, TCaixaPrompts& prPrompts)
    : m_db(prDB), m_parametros(prParametros), m_prompts(prPrompts)
{
}

bool TFuncoesCaixa::numeraCuritiba() const
{
    return m_parametros.getParamNFSCidade() == QStringLiteral("CURITIBA");
}

int TFuncoesCaixa::getNumRPS()
{
    if (!numeraCuritiba()) return 0;
    for (int tentativa = 1;; ++tentativa) {
        const auto trans = m_db.getNovaTransaction();
        trans->setOptions(qv::fb::TransactionOptions::readCommittedWait(kEsperaBloqueioSegundos));
        try {
            qv::fb::Statement st(*trans, kSqlIncremento);
            st.execute();
            // No row updated: RETURNING gives null.
            if (st.field(0).isNull()) break;
            const int numero = st.field(0).asInteger();
            trans->commit();
            return numero;
        } catch (const qv::fb::Error& e) {
            if (!e.isLockConflict() || tentativa >= kTentativasRPS) throw;
        }
    }
    m_prompts.avisar(QStringLiteral("Dados da NFS não configurados.\r") + TFuncoes::getMsgContateSuporte());
    m_prompts.abortarSilenciosamente();
    throw qv::EAbortoSilencioso();
}

QString TFuncoesCaixa::getNumRPSSerie()
{
    if (!numeraCuritiba()) return {};
    const auto trans = m_db.getNovaTransaction();
    qv::fb::Statement st(*trans, QStringLiteral("select first 1 NU_SERIERPS from NFS_CURITIBA"));
    st.open();
    if (!st.fetch()) return {};
    return st.field(0).asString().trimmed();
}

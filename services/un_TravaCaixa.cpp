#include "services/un_TravaCaixa.h"

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QElapsedTimer>
#include <QThread>

namespace qv::caixa {

TCaixaTravado travarCaixaOperador(qv::fb::Transaction& trans, const qv::fb::Value& codCaixa, int esperaMs)
{
    if (codCaixa.isNull()) return TCaixaTravado::Fechado;
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        try {
            // Read committed: after the holder ended, the next attempt reads what it left.
            const auto linha = qv::fb::firstRow(trans,
                                                QStringLiteral("select DH_FECHAMENTO from FIN_CAIXAOPERADOR where ID = :ID with lock"),
                                                {{QStringLiteral("ID"), codCaixa}});
            return linha && (*linha)[0].isNull() ? TCaixaTravado::Aberto : TCaixaTravado::Fechado;
        } catch (const qv::fb::Error& e) {
            if (!e.isLockConflict()) throw;
        }
        if (espera.elapsed() >= esperaMs) return TCaixaTravado::EmUso;
        QThread::msleep(100);
    }
}

QString recusaDoCaixa(qv::fb::Transaction& trans, const qv::fb::Value& codCaixa, const QString& msgFechado)
{
    switch (travarCaixaOperador(trans, codCaixa)) {
    case TCaixaTravado::Aberto: return {};
    case TCaixaTravado::Fechado: return msgFechado;
    case TCaixaTravado::EmUso: return kMsgCaixaEmUso;
    }
    return msgFechado;
}

}  // namespace qv::caixa

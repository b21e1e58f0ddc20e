#include "terminal/telas_caixa.h"

#include "backoffice/framework/cadastro_ambiente.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"

#include <QApplication>

#include <exception>
#include <memory>

TCaixaPromptsJanela::Telas telasCaixa(TDBFuncoesFIB& db, TQVFSecSistema& seguranca, TCaixaOperador::CaixaGeralFn caixaGeral,
                                      NomeUsuarioFn nomeUsuario, AgoraFn agora)
{
    const auto caixa = std::make_shared<TCaixaOperador>(db, std::move(caixaGeral));
    TCaixaPromptsJanela::Telas telas;
    telas.abertura = [caixa, &seguranca, nomeUsuario = std::move(nomeUsuario), agora = std::move(agora)](std::int64_t codOperador) {
        // The opening form's new and view rights are one function.
        if (!validarFuncaoTela(seguranca, QStringLiteral("FRM_CAIXA_OPERADOR"), QStringLiteral("FN_CAIXA_OPERADOR_ABRIR")))
            return QString();
        Tfrm_AberturaCaixa dialogo(nomeUsuario(codOperador), agora(), QApplication::activeWindow());
        if (dialogo.exec() != QDialog::Accepted) return QString();
        try {
            return caixa->abrir(codOperador, *dialogo.saldoInicial());
        } catch (const std::exception& e) {
            TFuncoes::msgAvisoOK(qv::textoFalha(e));
            return QString();
        }
    };
    telas.gravarAnotacao = [caixa](const QString& codCaixa, const QString& anotacao, bool automatica) {
        return caixa->anotar(codCaixa, anotacao, automatica);
    };
    telas.anotacao = [caixa](const QString& codCaixa) {
        Tfrm_AnotacaoCaixa dialogo(QApplication::activeWindow());
        return dialogo.exec() == QDialog::Accepted && caixa->anotar(codCaixa, dialogo.anotacao(), false);
    };
    return telas;
}

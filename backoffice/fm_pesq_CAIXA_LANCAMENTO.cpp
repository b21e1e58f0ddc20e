#include "backoffice/fm_pesq_CAIXA_LANCAMENTO.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/registros_financeiro.h"
#include "core/un_dbfuncoesFIB.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The lowest date stands for "no filter" and shows blank.
const QDate kSemData(1900, 1, 1);

QDateTimeEdit* campoData(const QString& nome, const QDateTime& valor, QWidget* pai)
{
    auto* campo = new QDateTimeEdit(pai);
    campo->setObjectName(nome);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    campo->setCalendarPopup(true);
    campo->setMinimumDate(kSemData);
    campo->setSpecialValueText(QStringLiteral(" "));
    campo->setDateTime(valor);
    return campo;
}

QDateTime valorDe(const QDateTimeEdit& campo)
{
    return campo.date() == kSemData ? QDateTime() : campo.dateTime();
}

}  // namespace

TfRm_pesq_CAIXA_LANCAMENTO::TfRm_pesq_CAIXA_LANCAMENTO(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaLancamento(), parent)
{
    setObjectName(QStringLiteral("fRm_pesq_CAIXA_LANCAMENTO"));
    const QDateTime agora = ambiente.db.getDataHoraServidor();
    edtDataInicio = campoData(QStringLiteral("edtDataInicio"), agora.addDays(-30), pnlFiltros);
    edtDataFinal = campoData(QStringLiteral("edtDataFinal"), agora, pnlFiltros);
    layoutFiltros->insertWidget(0, new QLabel(QStringLiteral("Data início"), pnlFiltros));
    layoutFiltros->insertWidget(1, edtDataInicio);
    layoutFiltros->insertWidget(2, new QLabel(QStringLiteral("Data final"), pnlFiltros));
    layoutFiltros->insertWidget(3, edtDataFinal);
}

TConsultaPesquisa TfRm_pesq_CAIXA_LANCAMENTO::getSQLPesquisa()
{
    return montarPesquisaLancamento(valorDe(*edtDataInicio), valorDe(*edtDataFinal));
}

namespace fm_pesq_CAIXA_LANCAMENTO {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<TfRm_pesq_CAIXA_LANCAMENTO>(a); }
}

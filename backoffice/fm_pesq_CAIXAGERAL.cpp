#include "backoffice/fm_pesq_CAIXAGERAL.h"

#include "backoffice/cadastro_lancadores.h"
#include "backoffice/caixa_geral_cadastro.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The lowest date of the field stands for "no date" and shows blank.
const QDate kSemData(2000, 1, 1);

QDateEdit* campoData(QWidget* pai, const QString& nome)
{
    auto* campo = new QDateEdit(pai);
    campo->setObjectName(nome);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    campo->setMinimumDate(kSemData);
    campo->setSpecialValueText(QStringLiteral(" "));
    campo->setDate(kSemData);
    campo->setMinimumWidth(120);
    return campo;
}

}  // namespace

Tfrm_pesq_CAIXAGERAL::Tfrm_pesq_CAIXAGERAL(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaCaixaGeral(), parent),
      edtAbertura(campoData(pnlFiltros, QStringLiteral("edtAbertura"))),
      edtFechamento(campoData(pnlFiltros, QStringLiteral("edtFechamento")))
{
    setObjectName(QStringLiteral("frm_pesq_CAIXAGERAL"));
    layoutFiltros->insertWidget(0, new QLabel(QStringLiteral("Abertura"), pnlFiltros));
    layoutFiltros->insertWidget(1, edtAbertura);
    layoutFiltros->insertWidget(2, new QLabel(QStringLiteral("Fechamento"), pnlFiltros));
    layoutFiltros->insertWidget(3, edtFechamento);
}

std::optional<QDate> Tfrm_pesq_CAIXAGERAL::dataDoFiltro(const QDateEdit& campo)
{
    if (campo.date() <= campo.minimumDate()) return std::nullopt;
    return campo.date();
}

TConsultaPesquisa Tfrm_pesq_CAIXAGERAL::getSQLPesquisa()
{
    return montarPesquisaCaixaGeral(dataDoFiltro(*edtAbertura), dataDoFiltro(*edtFechamento));
}

namespace fm_pesq_CAIXAGERAL {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_CAIXAGERAL>(a); }
}  // namespace fm_pesq_CAIXAGERAL

/*
 * Lays out the contract fields from the record's description instead of placing them by hand. The
 * layouts and the tab control are made first, then one loop creates each editor through FCampos
 * and picks its place by column name. The area, header and centre layouts remain as members so
 * that a derived form can add its own parts.
 */
#include "backoffice/parking/fm_cad_CONTRATO.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

Tfrm_cad_CONTRATO::Tfrm_cad_CONTRATO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm,
                                     std::unique_ptr<TRegistroCadastro> registro, QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::move(registro), parent),
      layoutArea(new QVBoxLayout(pnlCampos)),
      layoutCabecalho(new QHBoxLayout),
      layoutCentro(new QHBoxLayout),
      cxPageControl(new QTabWidget(pnlCampos))
{
    setObjectName(QStringLiteral("frm_cad_CONTRATO"));
    layoutArea->setContentsMargins(0, 0, 0, 0);
    layoutArea->addLayout(layoutCabecalho);
    layoutArea->addLayout(layoutCentro);
    cxPageControl->setObjectName(QStringLiteral("cxPageControlContrato"));
    layoutCentro->addWidget(cxPageControl, 1);

    auto* geral = new QWidget;
    geral->setObjectName(QStringLiteral("cxTabGeral"));
    auto* formGeral = new QFormLayout(geral);
    auto* observacao = new QWidget;
    observacao->setObjectName(QStringLiteral("cxTabObservacao"));
    auto* layoutObservacao = new QVBoxLayout(observacao);
    for (const TCampoTela& c : Tfrm_FormBasicoEdicao::registro().descricao().campos) {
        // Fields of another table and read-only fields get no editor here; a derived form has to
        // create those it wants. A field with tabela ACS_CREDENCIADO, for example, is passed over.
        if (!c.tabela.isEmpty() || c.somenteLeitura) continue;
        QLabel* rotulo = nullptr;
        if (c.coluna == QLatin1String("PES_PESSOA_ID")) {
            QWidget* editor = FCampos.criar(c, pnlCampos, &rotulo);
            layoutCabecalho->addWidget(rotulo);
            layoutCabecalho->addWidget(editor, 1);
        } else if (c.coluna == QLatin1String("TX_OBSERVACAO")) {
            // The notes are added without a label, since the tab's title already names them.
            layoutObservacao->addWidget(FCampos.criar(c, observacao));
        } else {
            QWidget* editor = FCampos.criar(c, geral, &rotulo);
            formGeral->addRow(rotulo, editor);
        }
    }
    cxPageControl->addTab(geral, QStringLiteral("Geral"));
    cxPageControl->addTab(observacao, QStringLiteral("Observação"));
}

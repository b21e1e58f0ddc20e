/*
 * Builds the contact dialog on the shared child-of-a-person form and moves the two mandate date
 * fields into a group of their own. The group's visibility is worked out again in
 * depoisMudarRegistro, which runs at the end of construction and at each change of the contact
 * type.
 */
#include "backoffice/people/fm_cad_CONTATOENTIDADE.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/fm_pesq_CONTATOENTIDADE.h"

#include <QComboBox>
#include <QFormLayout>

Tfrm_cad_CONTATOENTIDADE::Tfrm_cad_CONTATOENTIDADE(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_cad_FilhoEntidade(ambiente, prTipoForm, TRegistroFilhoEntidade::Tipo::Contato, parent)
{
    setObjectName(QStringLiteral("frm_cad_CONTATOENTIDADE"));
    // The mandate dates form a group that shows only for contact types that have one.
    dxLayCtrlFormBasicoGroupMandato = new QWidget(pnlCampos);
    dxLayCtrlFormBasicoGroupMandato->setObjectName(QStringLiteral("dxLayCtrlFormBasicoGroupMandato"));
    auto* grupo = new QFormLayout(dxLayCtrlFormBasicoGroupMandato);
    grupo->setContentsMargins(0, 0, 0, 0);
    for (const char* nome : {"edtDT_INICIOMANDATO", "edtDT_FIMMANDATO"}) {
        QWidget* editor = FCampos.editor(QLatin1String(nome));
        // The label has to be found before takeRow, as labelForField knows only rows still in the
        // layout. takeRow leaves both widgets alive for the new group, where removeRow would
        // delete them.
        QWidget* rotulo = layoutCampos->labelForField(editor);
        layoutCampos->takeRow(editor);
        grupo->addRow(rotulo, editor);
    }
    layoutCampos->addRow(dxLayCtrlFormBasicoGroupMandato);
    auto* tipo = qobject_cast<QComboBox*>(FCampos.editor(QStringLiteral("cbxFK_TIPOCONTATOENTIDADE")));
    connect(tipo, &QComboBox::currentIndexChanged, this, [this] { depoisMudarRegistro(); });
    depoisMudarRegistro();
}

void Tfrm_cad_CONTATOENTIDADE::Pesquisar()
{
    GetSQL(fm_pesq_CONTATOENTIDADE::pesquisar(ambiente()));
}

void Tfrm_cad_CONTATOENTIDADE::depoisMudarRegistro()
{
    Tfrm_CadastroSimples::depoisMudarRegistro();
    // The group exists only once the constructor body has made it.
    if (!dxLayCtrlFormBasicoGroupMandato) return;
    // Without a record, without the type list or with a null FL_TEMMANDATO the group stays hidden.
    const qv::fb::DataSet* tipo = FCampos.lista(QStringLiteral("cbxFK_TIPOCONTATOENTIDADE"));
    const bool mandato = registro().temRegistro() && tipo && !tipo->fieldByName(QStringLiteral("FL_TEMMANDATO")).isNull()
                         && tipo->fieldByName(QStringLiteral("FL_TEMMANDATO")).asInteger() == 0;
    dxLayCtrlFormBasicoGroupMandato->setVisible(mandato);
}

namespace fm_cad_CONTATOENTIDADE {
// Novo takes the key of the owning person, Alterar and Excluir that of the contact.
bool Novo(TAmbienteCadastro& a, const QString& e) { return lancarNovoDe<Tfrm_cad_CONTATOENTIDADE>(a, e, tfEdicaoSimples); }
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_CONTATOENTIDADE>(a, c, tfEdicaoSimples); }
bool Excluir(TAmbienteCadastro& a, const QString& c) { return lancarExcluir<Tfrm_cad_CONTATOENTIDADE>(a, c, tfEdicaoSimples); }
}  // namespace fm_cad_CONTATOENTIDADE

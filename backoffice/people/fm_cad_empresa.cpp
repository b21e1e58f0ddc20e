/*
 * Builds the company window by sharing out the fields of descricaoEmpresa between a header and an
 * address tab. Each field gets its editor from FCampos, and the column name alone decides where it
 * goes. The search hands its key to GetSQL.
 */
#include "backoffice/people/fm_cad_empresa.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"
#include "backoffice/people/fm_pesq_empresa.h"

#include <QFormLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// DE_BAIRRO, for example, gives true and goes to the address tab. A column not named here lands in
// the header, so a new address column must be added to this list.
bool campoDeEndereco(const TCampoTela& c)
{
    for (const char* coluna : {"DE_LOGRADOURO", "DE_COMPLEMENTO", "DE_BAIRRO", "DE_CIDADE", "FK_UF"})
        if (c.coluna == QLatin1String(coluna)) return true;
    return false;
}

}  // namespace

Tfrm_cad_empresa::Tfrm_cad_empresa(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::make_unique<TRegistroCadastro>(ambiente, descricaoEmpresa()), parent),
      cxPageControl(new QTabWidget(pnlCampos)),
      cxTabEndereco(new QWidget),
      cxTabFiliais(new QWidget)
{
    setObjectName(QStringLiteral("frm_cad_empresa"));
    auto* area = new QVBoxLayout(pnlCampos);
    area->setContentsMargins(0, 0, 0, 0);
    auto* cabecalho = new QFormLayout;
    cabecalho->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    area->addLayout(cabecalho);
    area->addWidget(cxPageControl, 1);

    cxPageControl->setObjectName(QStringLiteral("cxPageControl"));
    cxTabEndereco->setObjectName(QStringLiteral("cxTabEndereco"));
    cxTabFiliais->setObjectName(QStringLiteral("cxTabFiliais"));
    auto* endereco = new QFormLayout(cxTabEndereco);
    endereco->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const TCampoTela& c : registro().descricao().campos) {
        const bool doEndereco = campoDeEndereco(c);
        QWidget* pai = doEndereco ? cxTabEndereco : pnlCampos;
        // Reset for each field, because criar may leave it null when the editor has no label; the
        // empty text below then still keeps the editor in the field column.
        QLabel* rotulo = nullptr;
        QWidget* editor = FCampos.criar(c, pai, &rotulo);
        QFormLayout* destino = doEndereco ? endereco : cabecalho;
        if (rotulo)
            destino->addRow(rotulo, editor);
        else
            destino->addRow(QString(), editor);
    }
    cxPageControl->addTab(cxTabEndereco, QStringLiteral("Endereço"));
    // addTab returns the new tab's index, which setTabVisible uses at once to hide it.
    cxPageControl->setTabVisible(cxPageControl->addTab(cxTabFiliais, QStringLiteral("Filiais")), false);
    resize(600, 460);
    // Comes last, when the editors already exist.
    depoisMudarRegistro();
}

void Tfrm_cad_empresa::Pesquisar()
{
    GetSQL(fm_pesq_empresa::pesquisar(ambiente()));
}

namespace fm_cad_empresa {
bool Alterar(TAmbienteCadastro& a, const QString& c) { return lancarAlterar<Tfrm_cad_empresa>(a, c); }
}

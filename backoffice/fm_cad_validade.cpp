#include "backoffice/fm_cad_validade.h"

#include "backoffice/cadastro_contrato.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_cad_validade::Tfrm_cad_validade(TAmbienteCadastro& ambiente, std::int64_t prCodCredenciado, QWidget* parent)
    : QDialog(parent), FAmbiente(ambiente), FCodCredenciado(prCodCredenciado), edtNovaValidade(new QDateEdit(this))
{
    setObjectName(QStringLiteral("frm_cad_validade"));
    setWindowTitle(QStringLiteral("Definir nova validade"));
    edtNovaValidade->setObjectName(QStringLiteral("edtNovaValidade"));
    edtNovaValidade->setCalendarPopup(true);
    edtNovaValidade->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtNovaValidade->setDate(ambiente.db.getDataServidor());
    auto* layout = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Nova validade"), edtNovaValidade);
    layout->addLayout(campos);
    auto* botoes = new QDialogButtonBox(this);
    QPushButton* btnConfirmar = botoes->addButton(QStringLiteral("Confirmar"), QDialogButtonBox::AcceptRole);
    QPushButton* btnCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    layout->addWidget(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { confirmar(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(280, 110);
}

bool Tfrm_cad_validade::confirmar()
{
    TOperacoesContratoTela tela(FAmbiente);
    const QString erro = tela.operacoes.definirValidade(FCodCredenciado, edtNovaValidade->date());
    if (!erro.isEmpty()) {
        TFuncoes::msgAvisoOK(erro);
        return false;
    }
    accept();
    return true;
}

namespace fm_cad_validade {
bool execute(TAmbienteCadastro& ambiente, std::int64_t prCodCredenciado, QWidget* parent)
{
    Tfrm_cad_validade dialogo(ambiente, prCodCredenciado, parent);
    return dialogo.exec() == QDialog::Accepted;
}
}  // namespace fm_cad_validade

/*
 * Builds the modal dialogs that collect an opening amount or a note, and the two entry functions
 * that show them and hand the result to TCaixaOperador. Each dialog checks its input in confirmar
 * and calls accept only when that input passes, so the code after an Accepted result can use the
 * getters without testing them again. Novo checks the permission before it reads the operators,
 * while Alterar reads the note first. An exception thrown by the save is shown as a message, and
 * the caller gets an empty ID or false.
 */
#include "backoffice/cash/fm_cad_CAIXA.h"

#include "backoffice/framework/fm_FormBase.h"
#include "backoffice/framework/texto_moeda.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/fb/value.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The returned layout has no parent yet; the addLayout call of each dialog takes it over. Cancel
// is wired here because it needs no checks, while each dialog connects Confirm to its own
// confirmar.
QHBoxLayout* botoes(QDialog& dialogo, QPushButton* confirmar, QPushButton* cancelar)
{
    confirmar->setObjectName(QStringLiteral("btnConfirmar"));
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Enter confirms, from any field but the note's text.
    confirmar->setDefault(true);
    QObject::connect(cancelar, &QPushButton::clicked, &dialogo, &QDialog::reject);
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    linha->addWidget(confirmar);
    linha->addWidget(cancelar);
    return linha;
}

QComboBox* listaOperadores(const std::vector<TCaixaOperador::Operador>& operadores, std::int64_t inicial)
{
    auto* lista = new QComboBox;
    lista->setObjectName(QStringLiteral("cbxSEG_USUARIO_ID"));
    for (const auto& o : operadores) lista->addItem(o.login, QVariant::fromValue<qlonglong>(o.id));
    // The first item added to an empty combo box becomes current by itself, so the index is set
    // even when nothing matches. For an operator not in the list findData gives -1, which clears
    // the choice and makes confirmar ask for one.
    lista->setCurrentIndex(lista->findData(QVariant::fromValue<qlonglong>(inicial)));
    return lista;
}

}  // namespace

// Shared by both public constructors, which differ only in the widget that stands for the
// operator: a fixed label or a combo box.
Tfrm_AberturaCaixa::Tfrm_AberturaCaixa(QWidget* operador, const QDateTime& abertura, QWidget* parent)
    : QDialog(parent),
      edtSaldoInicial(new QLineEdit(this)),
      btnConfirmar(new QPushButton(QStringLiteral("Confirmar"), this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frm_cad_CAIXA"));
    setWindowTitle(tituloJanela(parent, QStringLiteral("Abertura de caixa do operador")));
    setMinimumWidth(400);
    // The widget arrives without a parent. From here the dialog owns it, and findChild can reach
    // it in the list constructor.
    operador->setParent(this);
    edtSaldoInicial->setObjectName(QStringLiteral("edtSaldoInicial"));
    edtSaldoInicial->setText(QStringLiteral("0,00"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Operador:"), operador);
    form->addRow(QStringLiteral("Abertura:"),
                 new QLabel(abertura.toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss")), this));
    form->addRow(QStringLiteral("Saldo inicial:"), edtSaldoInicial);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes(*this, btnConfirmar, btnCancelar));
    connect(btnConfirmar, &QPushButton::clicked, this, &Tfrm_AberturaCaixa::confirmar);
}

Tfrm_AberturaCaixa::Tfrm_AberturaCaixa(const QString& operador, const QDateTime& abertura, QWidget* parent)
    : Tfrm_AberturaCaixa(new QLabel(operador), abertura, parent)
{
}

Tfrm_AberturaCaixa::Tfrm_AberturaCaixa(const std::vector<TCaixaOperador::Operador>& operadores,
                                       std::int64_t operadorInicial, const QDateTime& abertura, QWidget* parent)
    : Tfrm_AberturaCaixa(listaOperadores(operadores, operadorInicial), abertura, parent)
{
    // The delegated constructor has already made the combo box a child, so the lookup by name
    // finds it. With the label constructor the pointer stays null, which is how the other methods
    // tell the two forms apart.
    cbxOperador = findChild<QComboBox*>(QStringLiteral("cbxSEG_USUARIO_ID"));
}

std::optional<qv::Currency> Tfrm_AberturaCaixa::saldoInicial() const
{
    return qv::lerMoeda(edtSaldoInicial->text());
}

std::optional<std::int64_t> Tfrm_AberturaCaixa::operadorEscolhido() const
{
    if (!cbxOperador || cbxOperador->currentIndex() < 0) return std::nullopt;
    return cbxOperador->currentData().toLongLong();
}

void Tfrm_AberturaCaixa::confirmar()
{
    // A missing choice is an error only on the form with a list; the label form has nothing to
    // choose and goes straight to the amount.
    if (cbxOperador && !operadorEscolhido()) {
        TFuncoes::msgAvisoOK(QStringLiteral("Informe o operador."));
        cbxOperador->setFocus();
        return;
    }
    if (!saldoInicial()) {
        TFuncoes::msgAvisoOK(QStringLiteral("Informe um valor válido, com no máximo duas casas decimais."));
        edtSaldoInicial->setFocus();
        return;
    }
    accept();
}

Tfrm_AnotacaoCaixa::Tfrm_AnotacaoCaixa(QWidget* parent)
    : QDialog(parent),
      memAnotacao(new QPlainTextEdit(this)),
      btnConfirmar(new QPushButton(QStringLiteral("Confirmar"), this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frm_cad_ANOTACAO_CAIXA"));
    setWindowTitle(tituloJanela(parent, QStringLiteral("Cadastro de anotações de caixa")));
    memAnotacao->setObjectName(QStringLiteral("memAnotacao"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memAnotacao);
    layout->addLayout(botoes(*this, btnConfirmar, btnCancelar));
    resize(480, 260);
    connect(btnConfirmar, &QPushButton::clicked, this, &Tfrm_AnotacaoCaixa::confirmar);
}

QString Tfrm_AnotacaoCaixa::anotacao() const { return memAnotacao->toPlainText(); }

void Tfrm_AnotacaoCaixa::setAnotacao(const QString& texto) { memAnotacao->setPlainText(texto); }

void Tfrm_AnotacaoCaixa::confirmar()
{
    const QString texto = anotacao();
    // Blankness is judged on the trimmed text but the length on the text as typed, so three spaces
    // are refused as empty and trailing spaces count towards the limit. The 1500 in the message is
    // fixed text and has to follow kTamanhoAnotacao.
    if (texto.trimmed().isEmpty() || texto.size() > TCaixaOperador::kTamanhoAnotacao) {
        TFuncoes::msgAvisoOK(QStringLiteral("Informe a anotação, com no máximo 1500 caracteres."));
        memAnotacao->setFocus();
        return;
    }
    accept();
}

namespace fm_cad_CAIXA {

QString Novo(TAmbienteCadastro& ambiente, const QString& prCodCaixaGeral, QWidget* parent)
{
    if (!validarFuncaoTela(ambiente.seguranca, QStringLiteral("FRM_CAIXA_OPERADOR"), QStringLiteral("FN_CAIXA_OPERADOR_ABRIR")))
        return {};
    // The key is captured by value, so the callable does not depend on the caller's string.
    TCaixaOperador caixa(ambiente.db, [prCodCaixaGeral] { return prCodCaixaGeral; });
    const QString logado = ambiente.idUsuarioLogado ? ambiente.idUsuarioLogado().trimmed() : QString();
    Tfrm_AberturaCaixa dialogo(caixa.operadores(), qv::fb::Value(logado).asInt64(), ambiente.db.getDataHoraServidor(), parent);
    if (dialogo.exec() != QDialog::Accepted) return {};
    try {
        // Both optionals hold a value here because confirmar accepts the dialog only then. The
        // opening time shown on the form is not passed on.
        const QString id = caixa.abrir(*dialogo.operadorEscolhido(), *dialogo.saldoInicial());
        // The register was saved in this case too, so the message is only extra information and
        // the ID is still returned.
        if (caixa.gravadoAposQueda()) TFuncoes::msgAvisoOK(TFalhaBanco::kMsgOperacaoGravada);
        return id;
    } catch (const std::exception& e) {
        TFuncoes::msgAvisoOK(qv::textoFalha(e));
        return {};
    }
}

}  // namespace fm_cad_CAIXA

namespace fm_cad_ANOTACAO_CAIXA {

bool Alterar(TAmbienteCadastro& ambiente, std::int64_t prCod, QWidget* parent)
{
    TCaixaOperador caixa(ambiente.db, {});
    const auto nota = caixa.anotacao(prCod);
    // Tested before the permission, so a missing or automatic note ends here with no dialog.
    if (!nota || nota->automatica) return false;
    if (!validarFuncaoTela(ambiente.seguranca, QStringLiteral("FRM_CAIXA_OPERADOR"),
                           QStringLiteral("FN_CAIXA_OPERADOR_ANOTACAO_ALTERAR")))
        return false;
    Tfrm_AnotacaoCaixa dialogo(parent);
    dialogo.setAnotacao(nota->texto);
    if (dialogo.exec() != QDialog::Accepted) return false;
    try {
        return caixa.alterarAnotacao(prCod, dialogo.anotacao());
    } catch (const std::exception& e) {
        TFuncoes::msgAvisoOK(qv::textoFalha(e));
        return false;
    }
}

}  // namespace fm_cad_ANOTACAO_CAIXA

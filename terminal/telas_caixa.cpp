#include "terminal/telas_caixa.h"

#include "backoffice/cadastro_ambiente.h"
#include "core/un_funcoes.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

QHBoxLayout* botoes(QDialog& dialogo, QPushButton* confirmar, QPushButton* cancelar)
{
    confirmar->setObjectName(QStringLiteral("btnConfirmar"));
    cancelar->setObjectName(QStringLiteral("btnCancelar"));
    confirmar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    QObject::connect(cancelar, &QPushButton::clicked, &dialogo, &QDialog::reject);
    auto* linha = new QHBoxLayout;
    linha->addStretch();
    linha->addWidget(confirmar);
    linha->addWidget(cancelar);
    return linha;
}

}  // namespace

Tfrm_AberturaCaixa::Tfrm_AberturaCaixa(const QString& operador, const QDateTime& abertura, QWidget* parent)
    : QDialog(parent),
      edtSaldoInicial(new QLineEdit(this)),
      btnConfirmar(new QPushButton(QStringLiteral("Confirmar"), this)),
      btnCancelar(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frm_cad_CAIXA"));
    setWindowTitle(QStringLiteral("Abertura de caixa"));
    edtSaldoInicial->setObjectName(QStringLiteral("edtSaldoInicial"));
    edtSaldoInicial->setText(QStringLiteral("0,00"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Operador:"), new QLabel(operador, this));
    form->addRow(QStringLiteral("Abertura:"),
                 new QLabel(abertura.toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss")), this));
    form->addRow(QStringLiteral("Saldo inicial:"), edtSaldoInicial);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes(*this, btnConfirmar, btnCancelar));
    connect(btnConfirmar, &QPushButton::clicked, this, &Tfrm_AberturaCaixa::confirmar);
    connect(edtSaldoInicial, &QLineEdit::returnPressed, this, &Tfrm_AberturaCaixa::confirmar);
}

std::optional<qv::Currency> Tfrm_AberturaCaixa::saldoInicial() const
{
    const auto valor = qv::Currency::parse(edtSaldoInicial->text().toStdString());
    if (!valor || valor->rounded(2) != *valor) return std::nullopt;
    return valor;
}

void Tfrm_AberturaCaixa::confirmar()
{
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
    setWindowTitle(QStringLiteral("Cadastro de anotações de caixa"));
    memAnotacao->setObjectName(QStringLiteral("memAnotacao"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memAnotacao);
    layout->addLayout(botoes(*this, btnConfirmar, btnCancelar));
    resize(480, 260);
    connect(btnConfirmar, &QPushButton::clicked, this, &Tfrm_AnotacaoCaixa::confirmar);
}

QString Tfrm_AnotacaoCaixa::anotacao() const { return memAnotacao->toPlainText(); }

void Tfrm_AnotacaoCaixa::confirmar()
{
    const QString texto = anotacao();
    if (texto.trimmed().isEmpty() || texto.size() > TCaixaOperador::kTamanhoAnotacao) {
        TFuncoes::msgAvisoOK(QStringLiteral("Informe a anotação, com no máximo 1500 caracteres."));
        memAnotacao->setFocus();
        return;
    }
    accept();
}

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
            TFuncoes::msgAvisoOK(QString::fromUtf8(e.what()));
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

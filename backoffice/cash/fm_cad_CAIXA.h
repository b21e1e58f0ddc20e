#pragma once
// The operator register's dialogs: its opening with the opening amount ("Saldo inicial:"),
// for the logged user or for an operator chosen on the form, and a new note on it.

#include "backoffice/framework/cadastro_ambiente.h"
#include "platform/currency/currency.h"
#include "services/un_CaixaOperador.h"

#include <QDateTime>
#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Tfrm_AberturaCaixa : public QDialog {
public:
    // For that operator, shown by name.
    Tfrm_AberturaCaixa(const QString& operador, const QDateTime& abertura, QWidget* parent = nullptr);
    // For an operator chosen from the list; `operadorInicial` comes chosen when listed.
    Tfrm_AberturaCaixa(const std::vector<TCaixaOperador::Operador>& operadores, std::int64_t operadorInicial,
                       const QDateTime& abertura, QWidget* parent = nullptr);
    // The amount typed; none when it does not read as money.
    std::optional<qv::Currency> saldoInicial() const;
    // The operator chosen; none without a list or a choice.
    std::optional<std::int64_t> operadorEscolhido() const;

private:
    Tfrm_AberturaCaixa(QWidget* operador, const QDateTime& abertura, QWidget* parent);
    void confirmar();

    QComboBox* cbxOperador = nullptr;
    QLineEdit* edtSaldoInicial;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
};

// A new note on an operator register.
class Tfrm_AnotacaoCaixa : public QDialog {
public:
    explicit Tfrm_AnotacaoCaixa(QWidget* parent = nullptr);
    QString anotacao() const;
    void setAnotacao(const QString& texto);

private:
    void confirmar();

    QPlainTextEdit* memAnotacao;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
};

namespace fm_cad_CAIXA {
// Opens an operator register inside the general register `prCodCaixaGeral`, for the operator
// chosen on the form; the new register's ID, empty when cancelled, refused or failed (told).
QString Novo(TAmbienteCadastro& ambiente, const QString& prCodCaixaGeral, QWidget* parent = nullptr);
}  // namespace fm_cad_CAIXA

namespace fm_cad_ANOTACAO_CAIXA {
// Edits a user's note in the note dialog; true when the new text was saved. A note written
// by the system is not edited.
bool Alterar(TAmbienteCadastro& ambiente, std::int64_t prCod, QWidget* parent = nullptr);
}  // namespace fm_cad_ANOTACAO_CAIXA

#pragma once
// The opening screen of an operator register and its note screen, as the launchers that the
// on-screen cash prompts (TCaixaPromptsJanela) run.

#include "services/un_CaixaOperador.h"
#include "terminal/caixa_prompts_janela.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQVFSecSistema;

// Opening of an operator register: the opening amount ("Saldo inicial:").
class Tfrm_AberturaCaixa : public QDialog {
public:
    Tfrm_AberturaCaixa(const QString& operador, const QDateTime& abertura, QWidget* parent = nullptr);
    // The amount typed; none when it does not read as money.
    std::optional<qv::Currency> saldoInicial() const;

private:
    void confirmar();

    QLineEdit* edtSaldoInicial;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
};

// A new note on an operator register.
class Tfrm_AnotacaoCaixa : public QDialog {
public:
    explicit Tfrm_AnotacaoCaixa(QWidget* parent = nullptr);
    QString anotacao() const;

private:
    void confirmar();

    QPlainTextEdit* memAnotacao;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
};

using NomeUsuarioFn = std::function<QString(std::int64_t codOperador)>;
using AgoraFn = std::function<QDateTime()>;

// The opening screen writes the new register into the general register `caixaGeral` answers,
// once the logged profile holds its right; the note screen and the silent note write through
// the same register functions.
TCaixaPromptsJanela::Telas telasCaixa(TDBFuncoesFIB& db, TQVFSecSistema& seguranca, TCaixaOperador::CaixaGeralFn caixaGeral,
                                      NomeUsuarioFn nomeUsuario, AgoraFn agora);

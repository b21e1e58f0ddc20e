#pragma once
// The cash functions' questions and screens at the terminal: message boxes through the
// message layer, the opening screen of an operator register and the note screen.

#include "services/cash_prompts.h"
#include "services/un_CaixaOperador.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Opening of an operator register: the opening amount ("Saldo inicial:").
class Tfrm_AberturaCaixa : public QDialog {
    Q_OBJECT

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
    Q_OBJECT

public:
    explicit Tfrm_AnotacaoCaixa(QWidget* parent = nullptr);
    QString anotacao() const;

private:
    void confirmar();

    QPlainTextEdit* memAnotacao;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
};

class TCaixaPromptsQt : public TCaixaPrompts {
public:
    using NomeUsuarioFn = std::function<QString(std::int64_t)>;
    using AgoraFn = std::function<QDateTime()>;

    // `caixaGeral` answers the general register a new operator register goes into.
    TCaixaPromptsQt(TDBFuncoesFIB& db, TCaixaOperador::CaixaGeralFn caixaGeral, NomeUsuarioFn nomeUsuario,
                    AgoraFn agora);

    bool confirmar(const QString& prPergunta) override;
    void avisar(const QString& prMensagem) override;
    QString abrirCaixaOperador(std::int64_t prCodOperador) override;
    bool novaAnotacao(const QString& prCodCaixaOperador) override;
    bool gravarAnotacao(const QString& prCodCaixaOperador, const QString& prAnotacao, bool prFlagAutomatica) override;

private:
    TCaixaOperador m_caixa;
    NomeUsuarioFn m_nomeUsuario;
    AgoraFn m_agora;
};

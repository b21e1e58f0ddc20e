#pragma once
// Root of the programs' windows: the title "system name - form name", Esc to close (seen by
// the window before its controls), the optional close question, and the rights test of the
// logged profile when shown. It lives
// beside the terminal's windows, which derive from it, below the back-office screens.

#include "backoffice/framework/cadastro_mensagens.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class TQVFSecSistema;

class Tfrm_FormBase : public QDialog {
    Q_OBJECT

public:
    static inline const QString& kMsgFecharFormulario = MsgCadastro::kFecharFormulario;
    static inline const QString& kMsgTelaSemPermissao = MsgCadastro::kTelaSemPermissao;
    static inline const QString& kMsgSemPermissaoFuncao = MsgCadastro::kSemPermissaoFuncao;

    Tfrm_FormBase(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent = nullptr);

    bool ExibirMensagemFecharFormulario() const { return FExibirMensagemFecharFormulario; }
    void setExibirMensagemFecharFormulario(bool value) { FExibirMensagemFecharFormulario = value; }
    const QString& NomeFormulario() const { return FNomeFormulario; }
    // Also renews the title.
    void setNomeFormulario(const QString& value);
    const QString& nomeSistema() const { return FNomeSistema; }
    bool EditUpperCase() const { return FEditUpperCase; }
    void setEditUpperCase(bool value) { FEditUpperCase = value; }

    // Asks the close question when it is enabled; the window stays open on "No".
    virtual bool podeFechar();
    // An empty text becomes the default question.
    virtual void getMensagemFecharFormulario(QString& texto);
    virtual void atualizarTitulo();

protected:
    TQVFSecSistema& segSistema() const { return FSegSistema; }

    // The logged profile's right on a function of this screen; a refusal (or a failure to
    // read it) is told to the user.
    bool validarFuncao(const QString& siglaFuncao);
    // True once the rights test refused the window, until it has closed.
    bool fechandoSemPermissao() const { return FFecharSemPerguntar; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QString FSegNomeTela;
    QStringList FSegListaFuncoes;
    bool FSegValidarFuncoes = true;
    QString FSegNomeFuncaoVisualizar;

private:
    // Hands Esc typed into any control of the window to the window's keyPressEvent first.
    class PreviaEsc;

    // The test made when the window is shown; false when it must close again.
    bool acessoPermitido();
    void fecharSemPermissao();

    TQVFSecSistema& FSegSistema;
    QString FNomeSistema;
    bool FExibirMensagemFecharFormulario = false;
    QString FNomeFormulario;
    bool FEditUpperCase = false;
    bool FFecharSemPerguntar = false;
};

// The title of every window: system name, " - ", the form's name.
QString tituloJanela(const QString& nomeSistema, const QString& nomeFormulario);
// The same for a dialog owned by a framework window (`dono` or its window), or else by the
// framework window that is open, which knows the system name; the form's name alone when none is.
QString tituloJanela(const QWidget* dono, const QString& nomeFormulario);

// Places a top-level window in the middle of the screen it is on.
void centralizarNaTela(QWidget& janela);

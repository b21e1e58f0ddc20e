#pragma once
// The login dialog of both window programs: the installation's automatic login when it has
// one, otherwise user name and password typed until they are right or the user leaves.

#include "backoffice/framework/fm_FormBase.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TApp;

// One entry of the text log.
using TLogLogin = std::function<void(const QString&)>;

class Tfrm_login : public Tfrm_FormBase {
    Q_OBJECT

public:
    static inline const QString kArquivoLogo = QStringLiteral("logo-login.png");
    static inline const QString kMsgFalha = QStringLiteral(
        "Nome de usuário ou senha inválido!\rTente novamente e se o problema persistir contate o administrador "
        "do sistema.");

    // `pastaConf`: the folder of the logo and of the automatic-login file. `addLog` hears why
    // an automatic-login file was refused.
    Tfrm_login(TQVFSecSistema& segSistema, QString nomeSistema, QString pastaConf,
               TLogLogin addLog = {}, QWidget* parent = nullptr);

    // Whether a user is logged in afterwards: callers end the program when not.
    bool execute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void entrar();
    void carregarLogo();

    QString FPastaConf;
    TLogLogin FAddLog;
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QPushButton* btnEntrar;
    QPushButton* btnSair;
    QLabel* imgLogo;
};

// The main windows' login: the dialog over the program's image folder.
bool efetuarLogin(TApp& app, TQVFSecSistema& segSistema, TLogLogin addLog = {});

/*
 * Logs a user in, first with the stored automatic pair and, if that gives no session, through a
 * dialog asking for name and password. execute() drives both ways and takes its answer from
 * segSistema().logado(), not from the dialog's result code. entrar() runs on the button or on
 * Enter in the password field, and closes the dialog once the login is accepted. efetuarLogin()
 * ties this to the application's name and image folder.
 */
#include "terminal/fm_login.h"

#include "core/App.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "platform/ini/path_case.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_login::Tfrm_login(TQVFSecSistema& segSistema, QString nomeSistema, QString pastaConf,
                       TLogLogin addLog, QWidget* parent)
    : Tfrm_FormBase(segSistema, std::move(nomeSistema), parent),
      FPastaConf(std::move(pastaConf)),
      FAddLog(std::move(addLog)),
      edtUsuario(new QLineEdit(this)),
      edtSenha(new QLineEdit(this)),
      btnEntrar(new QPushButton(QStringLiteral("Entrar"), this)),
      btnSair(new QPushButton(QStringLiteral("Sair"), this)),
      imgLogo(new QLabel(this))
{
    // Nobody is logged in yet: there is no profile to test.
    FSegValidarFuncoes = false;
    setObjectName(QStringLiteral("frm_login"));
    // Without a frame there is no title bar to close the window by, so btnSair is the visible way
    // out.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);

    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", so the password shows as asterisks.
    edtSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    btnSair->setObjectName(QStringLiteral("btnSair"));
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    // Only the password field's Enter logs in; no button answers Enter elsewhere.
    btnEntrar->setAutoDefault(false);
    btnSair->setAutoDefault(false);

    auto* campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Usuário:"), this), 0, 0);
    campos->addWidget(edtUsuario, 0, 1);
    campos->addWidget(new QLabel(QStringLiteral("Senha:"), this), 1, 0);
    campos->addWidget(edtSenha, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnEntrar);
    botoes->addWidget(btnSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(imgLogo);
    layout->addLayout(campos);
    layout->addLayout(botoes);

    connect(btnEntrar, &QPushButton::clicked, this, &Tfrm_login::entrar);
    connect(edtSenha, &QLineEdit::returnPressed, this, &Tfrm_login::entrar);
    connect(btnSair, &QPushButton::clicked, this, &QWidget::close);
}

bool Tfrm_login::execute()
{
    // A refused automatic pair is silent: the dialog shows as without one.
    if (const auto automatico = TLoginAutomatico::ler(FPastaConf, FAddLog)) {
        // An accepted pair returns here without showing the dialog or loading the logo; otherwise
        // control falls through to the typed login.
        if (segSistema().login(automatico->usuario, automatico->senha)) return segSistema().logado();
    }
    carregarLogo();
    exec();
    return segSistema().logado();
}

void Tfrm_login::carregarLogo()
{
    // A missing or unreadable image gives a null pixmap; the label then stays empty and the login
    // goes on.
    const QPixmap logo(qv::ini::resolvePathCase(FPastaConf + QLatin1Char('/') + kArquivoLogo));
    if (!logo.isNull()) imgLogo->setPixmap(logo);
}

void Tfrm_login::showEvent(QShowEvent* event)
{
    Tfrm_FormBase::showEvent(event);
    centralizarNaTela(*this);
    edtUsuario->setFocus();
}

void Tfrm_login::entrar()
{
    // Both texts are trimmed, so spaces at either end do not count: " abc " is tried as "abc".
    if (segSistema().login(edtUsuario->text().trimmed(), edtSenha->text().trimmed())) {
        accept();
        return;
    }
    // The dialog stays open with both texts kept, so the user can correct one of them and try
    // again.
    TFuncoes::msgAvisoOK(kMsgFalha);
    edtUsuario->setFocus();
}

bool efetuarLogin(TApp& app, TQVFSecSistema& segSistema, TLogLogin addLog)
{
    Tfrm_login login(segSistema, app.NomeSistema(), app.AppImagePath(), std::move(addLog));
    return login.execute();
}

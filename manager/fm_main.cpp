#include "manager/fm_main.h"

#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/escpos/impressora.h"
#include "platform/ini/path_case.h"
#include "services/acs_smartcard/un_ACSSMARTCARD.h"

#include <QLabel>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>

#include <exception>

namespace qv::adm {

Tfrm_main::Tfrm_main(TDependenciasAdm dependencias, std::span<const TItemMenuAdm> menu, QWidget* parent)
    : Tfrm_FormMain(dependencias.ambiente, dependencias.funcoes, menu, parent),
      m_impressora(dependencias.impressora),
      imgLogo(new QLabel(this))
{
    setObjectName(QStringLiteral("frm_main"));
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    const QPixmap logo(qv::ini::resolvePathCase(funcoes().getPathConfApplication() + QStringLiteral("logo.jpg")));
    if (!logo.isNull()) {
        imgLogo->setPixmap(logo.scaled(480, 320, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        imgLogo->setText(nomeSistema());
        imgLogo->setStyleSheet(QStringLiteral("font-size: 28pt; color: #606060;"));
    }
    cxPageControl1->addTab(imgLogo, nomeSistema());
    cxPageControl1->tabBar()->hide();

    configurarImpressoraRecibo();
    m_leitora = iniciarLeitoraEstacao(dependencias.parametros, funcoes(), dependencias.criarLeitora);
    ambiente().leitor = m_leitora.get();
    ambiente().impressora = &m_impressora;
}

Tfrm_main::~Tfrm_main()
{
    if (m_leitora) {
        try {
            m_leitora->finalizar();
        } catch (const std::exception&) {
            // The reader is going away with the window either way.
        }
    }
    m_impressora.desativar();
}

void Tfrm_main::configurarImpressoraRecibo()
{
    try {
        FConfigImpressora = configurarImpressora(funcoes(), m_impressora);
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

}  // namespace qv::adm

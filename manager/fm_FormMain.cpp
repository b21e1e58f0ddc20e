#include "manager/fm_FormMain.h"

#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/ui/qt/form_helpers.h"
#include "services/cash_prompts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace qv::adm {

namespace {
const QString kSeparador = QStringLiteral(" > ");
}

QString msgErroInicializacao()
{
    return QStringLiteral("Ocorre algum erro durante a inicialização do sistema.\r") + TFuncoes::getMsgContateSuporte();
}

bool verificarInicializacao(bool conectado)
{
    if (!conectado) TFuncoes::msgErroOK(msgErroInicializacao());
    return conectado;
}

Tfrm_FormMain::Tfrm_FormMain(TAmbienteCadastro ambiente, TFuncoes& funcoes, std::span<const TItemMenuAdm> menu,
                             QWidget* parent)
    : Tfrm_FormBase(ambiente.seguranca, ambiente.nomeSistema, parent),
      dxBarManager1(new QMenuBar(this)),
      cxPageControl1(new QTabWidget(this)),
      FAmbiente(std::move(ambiente)),
      FFuncoes(funcoes)
{
    // The main window has no screen code of its own: each screen tests its rights.
    FSegValidarFuncoes = false;
    setObjectName(QStringLiteral("frm_FormMain"));
    setWindowFlags(Qt::Window);
    dxBarManager1->setObjectName(QStringLiteral("dxBarManager1"));
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(dxBarManager1);
    layout->addWidget(cxPageControl1);
    montarMenu(menu);
    qv::ui::maximizarJanela(*this);
}

void Tfrm_FormMain::montarMenu(std::span<const TItemMenuAdm> menu)
{
    for (const TItemMenuAdm& item : menu) {
        const QStringList partes = QString::fromUtf8(item.caminho).split(kSeparador);
        QMenu* pai = nullptr;
        for (qsizetype i = 0; i + 1 < partes.size(); ++i) {
            const QList<QAction*> irmaos = pai ? pai->actions() : dxBarManager1->actions();
            QMenu* sub = nullptr;
            for (QAction* a : irmaos)
                if (a->menu() && a->text() == partes[i]) sub = a->menu();
            if (!sub) sub = pai ? pai->addMenu(partes[i]) : dxBarManager1->addMenu(partes[i]);
            pai = sub;
        }
        if (!pai) continue;
        if (item.oculto) pai->menuAction()->setVisible(false);
        QAction* acao = pai->addAction(partes.last());
        if (item.dica) {
            acao->setToolTip(QString::fromUtf8(item.dica));
            acao->setStatusTip(acao->toolTip());
        }
        acao->setEnabled(item.lancador != nullptr);
        if (item.lancador) connect(acao, &QAction::triggered, this, [this, l = item.lancador] { executar(l); });
    }
}

QAction* Tfrm_FormMain::acao(const QString& caminho) const
{
    const QStringList partes = caminho.split(kSeparador);
    QList<QAction*> nivel = dxBarManager1->actions();
    QAction* achada = nullptr;
    for (const QString& parte : partes) {
        achada = nullptr;
        for (QAction* a : nivel)
            if (a->text() == parte) achada = a;
        if (!achada) return nullptr;
        nivel = achada->menu() ? achada->menu()->actions() : QList<QAction*>{};
    }
    return achada;
}

void Tfrm_FormMain::executar(TLancadorMenuAdm lancador)
{
    try {
        TContextoMenuAdm contexto{FAmbiente, FFuncoes, *this};
        lancador(contexto);
    } catch (const qv::EAbortoSilencioso&) {
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
}

}  // namespace qv::adm

#include "backoffice/framework/fm_FormBase.h"

#include "backoffice/framework/cadastro_ambiente.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>


namespace {

// The window of the chain a widget belongs to: the nearest one up to its own window.
const Tfrm_FormBase* formularioDe(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (const auto* f = qobject_cast<const Tfrm_FormBase*>(w)) return f;
        if (w->isWindow()) return nullptr;
    }
    return nullptr;
}

}  // namespace

class Tfrm_FormBase::PreviaEsc final : public QObject {
public:
    explicit PreviaEsc(Tfrm_FormBase& janela) : QObject(&janela), FJanela(janela) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::KeyPress || objeto == &FJanela || !objeto->isWidgetType()) return false;
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() != Qt::Key_Escape || formularioDe(static_cast<QWidget*>(objeto)) != &FJanela) return false;
        tecla->accept();
        FJanela.keyPressEvent(tecla);
        return tecla->isAccepted();
    }

private:
    Tfrm_FormBase& FJanela;
};

Tfrm_FormBase::Tfrm_FormBase(TQVFSecSistema& segSistema, QString nomeSistema, QWidget* parent)
    : QDialog(parent), FSegSistema(segSistema), FNomeSistema(std::move(nomeSistema))
{
    atualizarTitulo();
    // Whatever control holds the focus (the one a closed message box gave it back to, say),
    // Esc is the window's.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new PreviaEsc(*this));
}

void Tfrm_FormBase::setNomeFormulario(const QString& value)
{
    FNomeFormulario = value;
    atualizarTitulo();
}

bool Tfrm_FormBase::podeFechar()
{
    if (!FExibirMensagemFecharFormulario) return true;
    QString texto;
    getMensagemFecharFormulario(texto);
    return TFuncoes::msgConfirmacaoSimNao(texto) == 0;
}

void Tfrm_FormBase::getMensagemFecharFormulario(QString& texto)
{
    if (texto.isEmpty()) texto = kMsgFecharFormulario;
}

void Tfrm_FormBase::atualizarTitulo()
{
    setWindowTitle(tituloJanela(FNomeSistema, FNomeFormulario));
}

bool Tfrm_FormBase::validarFuncao(const QString& siglaFuncao)
{
    return validarFuncaoTela(FSegSistema, FSegNomeTela, siglaFuncao);
}

bool Tfrm_FormBase::acessoPermitido()
{
    if (FSegNomeTela.trimmed().isEmpty() && FSegListaFuncoes.join(QString()).trimmed().isEmpty()) {
        TFuncoes::msgAvisoOK(comSuporte(kMsgTelaSemPermissao));
        return false;
    }
    return validarFuncao(FSegNomeFuncaoVisualizar);
}

void Tfrm_FormBase::fecharSemPermissao()
{
    // Closed once it has appeared, without the close question.
    FFecharSemPerguntar = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void Tfrm_FormBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FSegValidarFuncoes && !acessoPermitido()) fecharSemPermissao();
}

void Tfrm_FormBase::closeEvent(QCloseEvent* event)
{
    if (!FFecharSemPerguntar && !podeFechar()) {
        event->ignore();
        return;
    }
    FFecharSemPerguntar = false;
    QDialog::closeEvent(event);
}

void Tfrm_FormBase::keyPressEvent(QKeyEvent* event)
{
    // Esc goes through the close question like any other close.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    // Enter presses the button that has the focus; elsewhere the window's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* botao = qobject_cast<QPushButton*>(focusWidget());
        if (botao && botao->isVisible() && botao->isEnabled()) {
            botao->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

QString tituloJanela(const QString& nomeSistema, const QString& nomeFormulario)
{
    return nomeSistema + QStringLiteral(" - ") + nomeFormulario;
}

QString tituloJanela(const QWidget* dono, const QString& nomeFormulario)
{
    const auto* base = dono ? qobject_cast<const Tfrm_FormBase*>(dono->window()) : nullptr;
    // Without an owner, any window of the framework that is open (the main window) knows it.
    for (const QWidget* janela : QApplication::topLevelWidgets()) {
        if (base) break;
        base = qobject_cast<const Tfrm_FormBase*>(janela);
    }
    return base ? tituloJanela(base->nomeSistema(), nomeFormulario) : nomeFormulario;
}

void centralizarNaTela(QWidget& janela)
{
    const QScreen* tela = janela.screen();
    if (!tela) return;
    QRect area = janela.frameGeometry();
    area.moveCenter(tela->availableGeometry().center());
    janela.move(area.topLeft());
}

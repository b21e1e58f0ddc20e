/*
 * Drives one record through an engine object that the window owns, keeping editors and buttons in
 * line with the engine's state. Buttons and function keys call the same virtual operations; one
 * that reaches the engine then calls depoisMudarRegistro, which reloads the editors and chooses
 * the buttons anew, whether the engine accepted or not. Saving first moves the typed values into
 * the engine, and a refused value stops it there. Methods that take a key load that row before
 * acting on it, and visualizar runs the window modally.
 */
#include "backoffice/framework/fm_FormBasicoEdicao.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "core/un_falha_banco.h"
#include "platform/fb/error.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Puts the focus on a field, bringing the tab pages that hold it to the front first.
void focarCampo(QWidget* campo)
{
    // A page's parent is the tab widget's inner stack, so the tab widget is the grandparent. The
    // climb goes on to the window, which brings forward the pages of nested tab widgets too.
    for (QWidget* w = campo; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget* pilha = w->parentWidget();
        if (auto* abas = pilha ? qobject_cast<QTabWidget*>(pilha->parentWidget()) : nullptr; abas && abas->indexOf(w) >= 0)
            abas->setCurrentWidget(w);
    }
    // Comes last because a field on a page still hidden cannot take the keyboard yet.
    campo->setFocus();
}

}  // namespace

// `registro` must not be null: FCampos is bound to the object before its ownership moves to
// FRegistro. In the body only FRegistro may be used, as the parameter is empty by then.
Tfrm_FormBasicoEdicao::Tfrm_FormBasicoEdicao(TAmbienteCadastro& ambiente, std::unique_ptr<TRegistroCadastro> registro,
                                             QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FCampos(*registro),
      pnlCampos(new QWidget(pnlConteudo)),
      FAmbiente(ambiente),
      FRegistro(std::move(registro))
{
    const TDescricaoCadastro& d = FRegistro->descricao();
    // The base reads these names in its rights test when the window is shown, so they must be set
    // before that; with the screen name and the whole list blank it warns and closes.
    FSegNomeTela = d.segNomeTela;
    FSegNomeFuncaoVisualizar = d.funcoes.visualizar;
    for (const QString& f : {d.funcoes.visualizar, d.funcoes.novo, d.funcoes.alterar, d.funcoes.excluir})
        FSegListaFuncoes.append(f);
    setNomeFormulario(d.nomeFormulario);

    pnlCampos->setObjectName(QStringLiteral("pnlCampos"));
    auto* conteudo = new QVBoxLayout(pnlConteudo);
    conteudo->setContentsMargins(8, 8, 8, 8);
    conteudo->addWidget(pnlCampos, 1);

    btnPesquisar = adicionarBotaoTop(QStringLiteral("btnPesquisar"), QStringLiteral("Pesqusar"), QStringLiteral("F5"));
    btnNovo = adicionarBotaoTop(QStringLiteral("btnNovo"), QStringLiteral("Novo"), QStringLiteral("F10"));
    btnAlterar = adicionarBotaoTop(QStringLiteral("btnAlterar"), QStringLiteral("Alterar"), QStringLiteral("F11"));
    btnExcluir = adicionarBotaoTop(QStringLiteral("btnExcluir"), QStringLiteral("Excluir"), QStringLiteral("F7"));
    btnSalvar = adicionarBotaoTop(QStringLiteral("btnSalvar"), QStringLiteral("Salvar"), QStringLiteral("F6"));
    btnCancelar = adicionarBotaoTop(QStringLiteral("btnCancelar"), QStringLiteral("Cancelar"), QStringLiteral("F8"));
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { Pesquisar(); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { Novo(); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { alterar(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { Excluir(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { Gravar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });

    // The keys work whether or not their button is shown.
    const std::pair<Qt::Key, void (Tfrm_FormBasicoEdicao::*)()> teclas[] = {
        {Qt::Key_F5, &Tfrm_FormBasicoEdicao::Pesquisar},
    };
    for (const auto& [tecla, acao] : teclas) {
        auto* atalho = new QShortcut(QKeySequence(tecla), this);
        connect(atalho, &QShortcut::activated, this, acao);
    }
    const std::pair<Qt::Key, bool (Tfrm_FormBasicoEdicao::*)()> operacoes[] = {
        {Qt::Key_F6, &Tfrm_FormBasicoEdicao::Gravar},   {Qt::Key_F7, &Tfrm_FormBasicoEdicao::Excluir},
        {Qt::Key_F8, &Tfrm_FormBasicoEdicao::Cancelar}, {Qt::Key_F10, &Tfrm_FormBasicoEdicao::Novo},
        {Qt::Key_F11, &Tfrm_FormBasicoEdicao::alterar},
    };
    // The member pointers call the virtual methods, so a screen's override runs from the key as it
    // does from the button. As keys also work while a button is hidden, an operation has to refuse
    // a wrong state itself.
    for (const auto& [tecla, operacao] : operacoes) {
        auto* atalho = new QShortcut(QKeySequence(tecla), this);
        connect(atalho, &QShortcut::activated, this, [this, op = operacao] { (this->*op)(); });
    }
    FCampos.setAoDigitar([this] { return digitarParaAlterar(); });
}

Tfrm_FormBasicoEdicao::~Tfrm_FormBasicoEdicao() = default;

// Editors are loaded first, then the buttons and the editors' enabled state are set from the same
// engine state.
void Tfrm_FormBasicoEdicao::depoisMudarRegistro()
{
    FCampos.carregar();
    atualizarBotoes();
}

bool Tfrm_FormBasicoEdicao::transferirCampos()
{
    try {
        FCampos.descarregar();
        return true;
    } catch (const TCampoRecusado& recusa) {
        // Told at its field, which keeps the focus with the text as typed.
        TFuncoes::msgAvisoOK(recusa.text());
        // The focus is set after the message box has closed, since closing it gives the focus back
        // to the earlier control.
        if (QWidget* campo = FCampos.editor(recusa.objeto())) {
            focarCampo(campo);
            if (auto* linha = qobject_cast<QLineEdit*>(campo)) linha->selectAll();
        }
        // On false, Gravar stops before depoisMudarRegistro, whose reload would replace the text
        // just typed.
        return false;
    } catch (const qv::fb::Error& erro) {
        // A database failure names no field, so it is only told and the focus stays where it was.
        TFuncoes::msgErroOK(msgVerificarFuncao(qv::textoFalha(erro), QStringLiteral("Gravar")));
        return false;
    }
}

void Tfrm_FormBasicoEdicao::focarCampoComErro()
{
    // When no editor matches the field named by the engine, the focus is left alone.
    if (QWidget* campo = FCampos.editor(FRegistro->campoComErro())) focarCampo(campo);
}

bool Tfrm_FormBasicoEdicao::GetSQL(const QString& prCod)
{
    const bool ok = FRegistro->GetSQL(prCod);
    depoisMudarRegistro();
    return ok;
}

bool Tfrm_FormBasicoEdicao::Novo()
{
    const bool ok = FRegistro->Novo();
    depoisMudarRegistro();
    // Wherever the focus was (a page's tab, a grid), the new row is typed from its first field.
    if (ok) FCampos.focarPrimeiro();
    return ok;
}

bool Tfrm_FormBasicoEdicao::NovoExibir(bool prExibir)
{
    if (!Novo()) return false;
    return prExibir ? visualizar() : false;
}

bool Tfrm_FormBasicoEdicao::alterar()
{
    const bool ok = FRegistro->alterar();
    depoisMudarRegistro();
    return ok;
}

bool Tfrm_FormBasicoEdicao::digitarParaAlterar()
{
    if (!digitarIniciaEdicao()) return false;
    const QString chave = FRegistro->chave();
    // A row refused once is not asked about at each further key. If "12" is refused, typing in it
    // again returns false in silence; after a refusal on "13", which takes its place here, "12"
    // would be asked again. F11 and the button call alterar directly and skip this memory.
    if (chave == FEdicaoRecusada) return false;
    if (alterar()) return true;
    FEdicaoRecusada = chave;
    return false;
}

bool Tfrm_FormBasicoEdicao::AlterarCod(const QString& prCod)
{
    return GetSQL(prCod) && alterar();
}

bool Tfrm_FormBasicoEdicao::AlterarExibir(const QString& prCod, bool prExibir)
{
    const bool ok = AlterarCod(prCod);
    // When the window is shown, its outcome replaces that of alterar, so an edit begun and then
    // cancelled gives false.
    return ok && prExibir ? visualizar() : ok;
}

bool Tfrm_FormBasicoEdicao::Gravar()
{
    // F6 also arrives outside an edit, when there is nothing to save.
    if (!FRegistro->emEdicao()) return false;
    if (!transferirCampos()) return false;
    const bool ok = FRegistro->Gravar();
    // The values are already in the engine at this point, so the reload that follows a failed save
    // shows what the engine holds.
    if (!ok) focarCampoComErro();
    depoisMudarRegistro();
    return ok;
}

bool Tfrm_FormBasicoEdicao::Cancelar()
{
    const bool ok = FRegistro->Cancelar();
    depoisMudarRegistro();
    return ok;
}

bool Tfrm_FormBasicoEdicao::Excluir()
{
    const bool ok = FRegistro->Excluir();
    depoisMudarRegistro();
    return ok;
}

bool Tfrm_FormBasicoEdicao::ExcluirCod(const QString& prCod)
{
    // Excluir takes no key and acts on the row the engine holds, so it must not run when the load
    // failed.
    return GetSQL(prCod) && Excluir();
}

bool Tfrm_FormBasicoEdicao::visualizar()
{
    if (!FRegistro->podeVisualizar()) return false;
    bool resultado = false;
    if (FRegistro->temRegistro()) {
        antesVisualizar();
        exec();
        depoisVisualizar();
        // The dialog code returned by exec is ignored; the engine's record of a cancelled
        // operation decides. Without a row the window does not open and the result is false.
        resultado = !FRegistro->operacaoCancelada();
    }
    atualizarBotoes();
    return resultado;
}

bool Tfrm_FormBasicoEdicao::VisualizarCod(const QString& prCod)
{
    return GetSQL(prCod) && visualizar();
}

bool Tfrm_FormBasicoEdicao::execute()
{
    exec();
    // True says only that the window was run, not that something was saved.
    return true;
}

void Tfrm_FormBasicoEdicao::atualizarBotoes()
{
    // Starting from all hidden and disabled, each state only has to name its own buttons. A loaded
    // row that may be altered but not deleted ends with Alterar, Novo and Pesquisar; a row in edit
    // has just Cancelar and Salvar.
    for (QPushButton* b : {btnPesquisar, btnNovo, btnAlterar, btnExcluir, btnSalvar, btnCancelar}) {
        b->hide();
        b->setEnabled(false);
    }
    const auto mostrar = [](QPushButton* b) {
        b->show();
        b->setEnabled(true);
    };
    const bool editando = FRegistro->emEdicao();
    if (!editando) {
        if (FRegistro->permiteExcluir()) mostrar(btnExcluir);
        if (FRegistro->permiteAlterar()) mostrar(btnAlterar);
        mostrar(btnNovo);
        mostrar(btnPesquisar);
    } else {
        mostrar(btnCancelar);
        mostrar(btnSalvar);
    }
    FCampos.habilitar();
}

void Tfrm_FormBasicoEdicao::showEvent(QShowEvent* event)
{
    Tfrm_FormBasicoBotoes::showEvent(event);
    atualizarBotoes();
}

void Tfrm_FormBasicoEdicao::closeEvent(QCloseEvent* event)
{
    // The base goes first because a "No" to the close question ignores the event, and the pending
    // row must then stay in edit.
    Tfrm_FormBasicoBotoes::closeEvent(event);
    // Leaving with a row pending abandons it, as Cancelar does.
    if (event->isAccepted() && FRegistro->emEdicao()) Cancelar();
}

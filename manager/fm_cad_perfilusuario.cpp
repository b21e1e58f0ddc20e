/*
 * Edits a user profile and shows its permissions in three linked trees: systems, screens and
 * functions. A change of record reloads the systems; a ticked current system fills the screens,
 * and a ticked current screen fills the functions, with FPermissoes supplying the rows for the
 * loaded profile. Each step first clears the trees that depend on it and hides the function panel.
 * Ticks just steer what is listed; what gets written from the trees is a function's situation,
 * through gravarFuncao, and that needs a stored profile.
 */
#include "manager/fm_cad_perfilusuario.h"

#include "core/un_QVFSegSistema.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/error/error_text.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace qv::adm {

namespace {

// Columns of tvFuncao. The order must match both the header labels given in the constructor and
// the texts built in aoMudarTela. The other two trees keep their id in column 1, which is cfSigla
// here, so these names don't fit them.
enum ColunaFuncao { cfNome = 0, cfSigla = 1, cfId = 2, cfSituacao = 3, cfDescricao = 4 };

QTreeWidget* arvore(const char* nome, const QStringList& colunas, QWidget* pai)
{
    auto* t = new QTreeWidget(pai);
    t->setObjectName(QLatin1String(nome));
    t->setHeaderLabels(colunas);
    // Systems and screens are flat lists and need no expand arrows; the constructor turns them
    // back on for tvFuncao, whose functions sit under groups.
    t->setRootIsDecorated(false);
    t->setAlternatingRowColors(true);
    t->header()->setStretchLastSection(true);
    return t;
}

// A system or screen row: tick and name, id, code.
void preencher(QTreeWidget& t, const std::vector<TItemPermissao>& itens)
{
    for (const TItemPermissao& i : itens) {
        auto* item = new QTreeWidgetItem(&t, {i.nome, QString::number(i.id), i.sigla});
        // The item is already in the tree at this point, so setting its flags and tick raises
        // itemChanged, just as a click would.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, i.marcado ? Qt::Checked : Qt::Unchecked);
    }
    t.resizeColumnToContents(0);
}

// No current row counts as unticked, so callers can pass currentItem() unchecked and the dependent
// tree stays empty.
bool marcado(const QTreeWidgetItem* item) { return item && item->checkState(0) == Qt::Checked; }

}  // namespace

Tfrm_cad_perfilusuario::Tfrm_cad_perfilusuario(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent)
    : Tfrm_FormBasicoEdicao3(ambiente, prTipoForm, std::make_unique<TRegistroPerfilUsuario>(ambiente), parent),
      FPermissoes(ambiente.db, ambiente.seguranca)
{
    setObjectName(QStringLiteral("frm_cad_perfilusuario"));
    auto* layout = new QVBoxLayout(pnlCampos);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* campos = new QFormLayout;
    FCampos.montar(registro().descricao().campos, {}, campos, pnlCampos);
    layout->addLayout(campos);

    auto* paginas = new QTabWidget(pnlCampos);
    paginas->setObjectName(QStringLiteral("pgcPerfil"));
    auto* permissoes = new QWidget(paginas);
    permissoes->setObjectName(QStringLiteral("tabPermissoes"));
    paginas->addTab(permissoes, QStringLiteral("Permissões"));
    layout->addWidget(paginas, 1);

    tvSistema = arvore("tvSistema", {QStringLiteral("Sistema"), QStringLiteral("Id"), QStringLiteral("Sigla")}, permissoes);
    tvTela = arvore("tvTela", {QStringLiteral("Telas"), QStringLiteral("Id"), QStringLiteral("Sigla")}, permissoes);
    tvFuncao = arvore("tvFuncao",
                      {QStringLiteral("Funções"), QStringLiteral("Sigla"), QStringLiteral("Id"), QStringLiteral("Situação"),
                       QStringLiteral("Descrição")},
                      permissoes);
    tvFuncao->setRootIsDecorated(true);

    pnlFuncao = new QWidget(permissoes);
    pnlFuncao->setObjectName(QStringLiteral("pnlFuncao"));
    auto* painel = new QFormLayout(pnlFuncao);
    cbxSituacao = new QComboBox(pnlFuncao);
    cbxSituacao->setObjectName(QStringLiteral("cbxSituacao"));
    memDescricaoFuncao = new QPlainTextEdit(pnlFuncao);
    memDescricaoFuncao->setObjectName(QStringLiteral("memDescricaoFuncao"));
    memDescricaoFuncao->setReadOnly(true);
    memDescricaoFuncao->setMaximumHeight(90);
    btnGravarFuncao = new QPushButton(QStringLiteral("Gravar"), pnlFuncao);
    btnGravarFuncao->setObjectName(QStringLiteral("btnGravarFuncao"));
    btnGravarFuncao->setAutoDefault(false);
    painel->addRow(QStringLiteral("Situação"), cbxSituacao);
    painel->addRow(QStringLiteral("Descrição"), memDescricaoFuncao);
    auto* linhaBotao = new QHBoxLayout;
    linhaBotao->addStretch(1);
    linhaBotao->addWidget(btnGravarFuncao);
    btnGravarFuncao->setMinimumWidth(140);
    painel->addRow(QString(), linhaBotao);

    auto* arvores = new QHBoxLayout;
    arvores->addWidget(tvSistema, 2);
    arvores->addWidget(tvTela, 3);
    arvores->addWidget(tvFuncao, 4);
    auto* pagina = new QVBoxLayout(permissoes);
    pagina->addLayout(arvores, 1);
    pagina->addWidget(pnlFuncao);

    try {
        // Only situations 5 and 6 can be chosen. The id is stored as each item's data, which is
        // what findData matches later and what the Gravar button passes on.
        const auto situacoes = registro().abrirLista(QStringLiteral("select * from gen_situacao where id in (5, 6)"));
        for (situacoes->first(); !situacoes->eof(); situacoes->next())
            cbxSituacao->addItem(situacoes->fieldByName(QStringLiteral("NM_SITUACAO")).asString().trimmed(),
                                 QVariant::fromValue(situacoes->fieldByName(QStringLiteral("ID")).asInt64()));
    } catch (const std::exception& e) {
        // A failed query is reported and the window still opens, with whatever situations were
        // added before it.
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }

    connect(tvSistema, &QTreeWidget::currentItemChanged, this, [this] { aoMudarSistema(); });
    connect(tvTela, &QTreeWidget::currentItemChanged, this, [this] { aoMudarTela(); });
    connect(tvFuncao, &QTreeWidget::currentItemChanged, this, [this] { aoMudarFuncao(); });
    // Ticking a row chooses it; a tick is never written.
    connect(tvSistema, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        // Rows being filled raise itemChanged too; while FCarregando is set those signals are not
        // taken for a user's tick.
        if (FCarregando) return;
        // Choosing the row that is already current raises no currentItemChanged, so the reload is
        // called directly. For another row, making it current starts the reload through that
        // signal; calling it here as well would load twice.
        if (tvSistema->currentItem() == item) aoMudarSistema();
        else tvSistema->setCurrentItem(item);
    });
    connect(tvTela, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (FCarregando) return;
        if (tvTela->currentItem() == item) aoMudarTela();
        else tvTela->setCurrentItem(item);
    });
    connect(btnGravarFuncao, &QPushButton::clicked, this,
            [this] { gravarFuncao(cbxSituacao->currentData().toLongLong()); });
    esconderPainel();
    resize(980, 620);
}

// The loaded profile's ID, or 0 when there is no record or the ID is null. The const_cast is there
// because registro() is not const; the method itself changes nothing.
std::int64_t Tfrm_cad_perfilusuario::perfil() const
{
    auto& r = const_cast<Tfrm_cad_perfilusuario*>(this)->registro();
    if (!r.temRegistro()) return 0;
    const qv::fb::Value id = r.valor(QStringLiteral("ID"));
    return id.isNull() ? 0 : id.asInt64();
}

// True for a record that exists, is not being inserted and has an ID above 0. Both the function
// panel and gravarFuncao depend on it.
bool Tfrm_cad_perfilusuario::perfilGravado() const
{
    auto& r = const_cast<Tfrm_cad_perfilusuario*>(this)->registro();
    return r.temRegistro() && !r.inserindo() && perfil() > 0;
}

void Tfrm_cad_perfilusuario::depoisMudarRegistro()
{
    Tfrm_FormBasicoEdicao3::depoisMudarRegistro();
    carregarSistemas();
}

void Tfrm_cad_perfilusuario::atualizarBotoes()
{
    // A button refresh also closes the function panel; aoMudarFuncao opens it again when another
    // function becomes current.
    Tfrm_FormBasicoEdicao3::atualizarBotoes();
    esconderPainel();
}

void Tfrm_cad_perfilusuario::Pesquisar()
{
    const QString cod = pesquisarPerfil(ambiente(), this);
    if (!cod.isEmpty()) GetSQL(cod);
}

void Tfrm_cad_perfilusuario::esconderPainel()
{
    pnlFuncao->hide();
    // Index -1 leaves the combo without a choice, so the last function's situation doesn't linger.
    cbxSituacao->setCurrentIndex(-1);
    memDescricaoFuncao->clear();
}

// Shared frame of the three loads: empties the given trees, hides the panel and runs carregar. The
// caller must list every tree that depends on the changed one, or it would keep rows of the
// previous choice. An exception ends here as a message, so it doesn't escape into Qt's signal
// handling, and the flag is still reset afterwards.
void Tfrm_cad_perfilusuario::recarregar(std::initializer_list<QTreeWidget*> arvores, const std::function<void()>& carregar)
{
    FCarregando = true;
    for (QTreeWidget* arvore : arvores) arvore->clear();
    esconderPainel();
    try {
        carregar();
    } catch (const std::exception& e) {
        TFuncoes::msgErroOK(qv::textoFalha(e));
    }
    FCarregando = false;
}

void Tfrm_cad_perfilusuario::carregarSistemas()
{
    recarregar({tvFuncao, tvTela, tvSistema}, [this] {
        // Without a record all three trees stay empty.
        if (registro().temRegistro()) preencher(*tvSistema, FPermissoes.sistemas(perfil()));
    });
}

void Tfrm_cad_perfilusuario::aoMudarSistema()
{
    recarregar({tvFuncao, tvTela}, [this] {
        const QTreeWidgetItem* sistema = tvSistema->currentItem();
        // Column 1 holds the system's id as text: a ticked row with "3" there asks for the screens
        // of system 3. An unticked row leaves screens and functions empty.
        if (marcado(sistema)) preencher(*tvTela, FPermissoes.telas(perfil(), sistema->text(1).toLongLong()));
    });
}

void Tfrm_cad_perfilusuario::aoMudarTela()
{
    recarregar({tvFuncao}, [this] {
        const QTreeWidgetItem* tela = tvTela->currentItem();
        if (marcado(tela)) {
            for (const TGrupoPermissao& g : FPermissoes.funcoes(perfil(), tela->text(1).toLongLong())) {
                // Groups are top-level rows with just a name, and functions are their children.
                // aoMudarFuncao and gravarFuncao tell them apart by the parent.
                auto* grupo = new QTreeWidgetItem(tvFuncao, {g.nome});
                for (const TFuncaoPermissao& f : g.funcoes) {
                    auto* item = new QTreeWidgetItem(grupo, {f.nome, f.sigla, QString::number(f.id), QString(), f.descricao});
                    // The numeric situation is kept under UserRole because the visible text may be
                    // a name, which can't be turned back into the id.
                    item->setData(cfSituacao, Qt::UserRole, QVariant::fromValue(f.situacao));
                    const int i = cbxSituacao->findData(QVariant::fromValue(f.situacao));
                    // A situation the combo doesn't offer shows its number: for 7, findData gives
                    // -1 and the cell reads "7".
                    item->setText(cfSituacao, i >= 0 ? cbxSituacao->itemText(i) : QString::number(f.situacao));
                }
            }
            // Expanded before the columns are sized, since Qt measures the visible rows and would
            // miss the functions of closed groups.
            tvFuncao->expandAll();
            tvFuncao->resizeColumnToContents(cfNome);
            tvFuncao->resizeColumnToContents(cfSigla);
        }
    });
}

void Tfrm_cad_perfilusuario::aoMudarFuncao()
{
    esconderPainel();
    const QTreeWidgetItem* item = tvFuncao->currentItem();
    // Group rows have no situation, so the panel stays hidden for them. The parent test also
    // catches a group without functions, which the child count alone would let through.
    if (!item || item->childCount() > 0 || !item->parent()) return;
    cbxSituacao->setCurrentIndex(cbxSituacao->findData(item->data(cfSituacao, Qt::UserRole)));
    memDescricaoFuncao->setPlainText(item->text(cfDescricao));
    // Grants belong to a stored profile.
    pnlFuncao->setEnabled(perfilGravado());
    pnlFuncao->show();
}

void Tfrm_cad_perfilusuario::escolherSistema(int linha) { tvSistema->setCurrentItem(tvSistema->topLevelItem(linha)); }

void Tfrm_cad_perfilusuario::escolherTela(int linha) { tvTela->setCurrentItem(tvTela->topLevelItem(linha)); }

// Both numbers count from zero: (1, 2) chooses the third function of the second group, and a
// negative funcao, as in (1, -1), the group row itself.
void Tfrm_cad_perfilusuario::escolherFuncao(int grupo, int funcao)
{
    QTreeWidgetItem* g = tvFuncao->topLevelItem(grupo);
    tvFuncao->setCurrentItem(g && funcao >= 0 ? g->child(funcao) : g);
}

// Sets the tick as a click would, so in tvSistema and tvTela the itemChanged handlers follow and
// may reload the dependent trees. A row that doesn't exist is ignored.
void Tfrm_cad_perfilusuario::marcar(QTreeWidget* arvoreMarcada, int linha, bool valor)
{
    if (QTreeWidgetItem* item = arvoreMarcada->topLevelItem(linha)) item->setCheckState(0, valor ? Qt::Checked : Qt::Unchecked);
}

// Writes one function's situation for the current system and screen. Answers false without writing
// when the profile isn't stored, a group row is current or one of the three choices is missing,
// and also when FPermissoes refuses.
bool Tfrm_cad_perfilusuario::gravarFuncao(std::int64_t situacao)
{
    QTreeWidgetItem* funcao = tvFuncao->currentItem();
    const QTreeWidgetItem* sistema = tvSistema->currentItem();
    const QTreeWidgetItem* tela = tvTela->currentItem();
    if (!perfilGravado() || !funcao || !funcao->parent() || !sistema || !tela) return false;
    if (!FPermissoes.gravar(perfil(), sistema->text(1).toLongLong(), tela->text(1).toLongLong(),
                            funcao->text(cfId).toLongLong(), situacao))
        return false;
    // After a successful write the row is updated in place, both the stored number and its text,
    // so the tree keeps its current function. No itemChanged handler is connected to tvFuncao, so
    // this starts no reload.
    funcao->setData(cfSituacao, Qt::UserRole, QVariant::fromValue(situacao));
    const int i = cbxSituacao->findData(QVariant::fromValue(situacao));
    funcao->setText(cfSituacao, i >= 0 ? cbxSituacao->itemText(i) : QString::number(situacao));
    return true;
}

Tfrm_pesq_perfilusuario::Tfrm_pesq_perfilusuario(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, descricaoPesquisaPerfil(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_perfilusuario"));
    setNomeFormulario(QStringLiteral("Pesquisa de Perfil de usuário"));
}

void executarCadastroPerfil(TContextoMenuAdm& contexto)
{
    Tfrm_cad_perfilusuario janela(contexto.ambiente, tfEdicaoNormal, &contexto.janela);
    janela.execute();
}

QString pesquisarPerfil(TAmbienteCadastro& ambiente, QWidget* parent)
{
    Tfrm_pesq_perfilusuario janela(ambiente, parent);
    // Stays empty unless the search fills in a key, which Pesquisar reads as nothing chosen.
    QString cod;
    janela.pesquisar(cod);
    return cod;
}

}  // namespace qv::adm

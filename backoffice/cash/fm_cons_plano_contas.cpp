/*
 * Shows the accounts as a tree and opens the account dialog for the selected one. carregar reads
 * the accounts in one query, builds the items and then links them by parent ID. Each item keeps
 * its account ID as hidden data, which is what the buttons and the double click pass to the
 * dialogs in FTelas. When a dialog reports a change the whole tree is rebuilt, and the selection
 * is restored by ID.
 */
#include "backoffice/cash/fm_cons_plano_contas.h"

#include "backoffice/cash/fm_cad_plano_conta.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_falha_banco.h"
#include "core/un_funcoes.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "services/un_LeituraCampo.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>

namespace {

struct Conta {
    QString id;
    QString pai;
    QString numero;
    QString descricao;
};

// Reads into plain structs, so the read-only transaction lasts no longer than this function and is
// not held while the user works on the tree.
std::vector<Conta> lerContas(TDBFuncoesFIB& db)
{
    qv::fb::TransactionOptions leitura;
    leitura.readOnly = true;
    qv::fb::Transaction trans(*db.getDatabase(), leitura);
    // This order becomes the order of the siblings in the tree; ID settles equal numbers. The
    // filter can drop a parent and keep its child, which carregar has to allow for.
    qv::fb::Statement st(trans, QStringLiteral("select ID, FIN_PLCONTA_ID, NU_PLCONTA, DE_PLCONTA from FIN_PLCONTA "
                                               "where GEN_SITUACAO_ID = 1 order by NU_PLCONTA, ID"));
    st.open();
    std::vector<Conta> contas;
    while (st.fetch()) {
        contas.push_back({st.field(0).asString().trimmed(), qv::textoCampo(st.field(1)),
                          st.field(2).asString().trimmed(), st.field(3).asString().trimmed()});
    }
    return contas;
}

}  // namespace

Tfrm_cons_plano_contas::Tfrm_cons_plano_contas(TAmbienteCadastro& ambiente, TTelasPlanoContas telas, QWidget* parent)
    : Tfrm_FormBasicoBotoes(ambiente.seguranca, ambiente.nomeSistema, parent),
      FAmbiente(ambiente),
      FTelas(std::move(telas)),
      tlPlanoContas(new QTreeWidget(pnlConteudo))
{
    setObjectName(QStringLiteral("frm_cons_plano_contas"));
    FSegNomeTela = QStringLiteral("FRM_CAD_FINPLANOCONTA");
    FSegNomeFuncaoVisualizar = QStringLiteral("FN_CAD_FINPLANOCONTA_VISUALIZAR");
    FSegListaFuncoes = {FSegNomeFuncaoVisualizar};
    setNomeFormulario(QStringLiteral("Consulta de plano de contas"));
    // Slots left empty by the caller get the real account dialogs, so the handlers can call them
    // without a test.
    if (!FTelas.novo) FTelas.novo = &fm_cad_plano_conta::Novo;
    if (!FTelas.alterar) FTelas.alterar = &fm_cad_plano_conta::Alterar;
    if (!FTelas.excluir) FTelas.excluir = &fm_cad_plano_conta::Excluir;

    btnNovo = adicionarBotaoTop(QStringLiteral("btnNovo"), QStringLiteral("Novo"));
    btnExcluir = adicionarBotaoTop(QStringLiteral("btnExcluir"), QStringLiteral("Excluir"));
    tlPlanoContas->setObjectName(QStringLiteral("tlPlanoContas"));
    tlPlanoContas->setHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descrição")});
    tlPlanoContas->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tlPlanoContas->setAlternatingRowColors(true);
    auto* layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(tlPlanoContas);

    connect(btnNovo, &QPushButton::clicked, this, &Tfrm_cons_plano_contas::novo);
    connect(btnExcluir, &QPushButton::clicked, this, &Tfrm_cons_plano_contas::excluir);
    connect(tlPlanoContas, &QTreeWidget::itemDoubleClicked, this, &Tfrm_cons_plano_contas::alterar);
    resize(640, 520);
}

bool Tfrm_cons_plano_contas::execute()
{
    // Loaded before exec, so the window opens already filled. The result is true however the
    // window is closed.
    carregar();
    exec();
    return true;
}

void Tfrm_cons_plano_contas::carregar()
{
    // Must be read before clear, which deletes the items and the selection with them.
    const QString selecionada = contaSelecionada();
    tlPlanoContas->clear();
    std::vector<Conta> contas;
    try {
        contas = lerContas(FAmbiente.db);
    } catch (const std::exception& erro) {
        TFuncoes::msgErroOK(qv::textoFalha(erro));
        // After a failed read the tree stays empty, and the handlers then do nothing because no
        // account is selected.
        return;
    }
    // Linking takes two passes because a child may come before its parent in number order; the
    // first pass creates the items, so the second can find any parent that was read.
    std::map<QString, QTreeWidgetItem*> itens;
    for (const Conta& c : contas) {
        auto* item = new QTreeWidgetItem({c.numero, c.descricao});
        item->setData(0, Qt::UserRole, c.id);
        itens[c.id] = item;
    }
    for (const Conta& c : contas) {
        // Cannot miss, as the first pass stored an item for each account in the same vector.
        QTreeWidgetItem* item = itens.at(c.id);
        const auto pai = itens.find(c.pai);
        // An account whose parent is no longer active still shows, at the top.
        if (c.pai.isEmpty() || pai == itens.end() || pai->second == item)
            tlPlanoContas->addTopLevelItem(item);
        else
            pai->second->addChild(item);
    }
    tlPlanoContas->expandAll();
    // A selected account that is gone, for instance just deleted, gives way to the first one at
    // the top.
    if (const auto it = itens.find(selecionada); it != itens.end()) tlPlanoContas->setCurrentItem(it->second);
    else if (tlPlanoContas->topLevelItemCount() > 0) tlPlanoContas->setCurrentItem(tlPlanoContas->topLevelItem(0));
}

QString Tfrm_cons_plano_contas::contaSelecionada() const
{
    const QTreeWidgetItem* item = tlPlanoContas->currentItem();
    // The ID sits in column 0 under Qt::UserRole, where carregar put it. An empty string means no
    // current item.
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void Tfrm_cons_plano_contas::novo()
{
    // The selected account becomes the parent of the new one, so nothing opens without a
    // selection.
    const QString conta = contaSelecionada();
    if (conta.isEmpty()) return;
    if (FTelas.novo(FAmbiente, conta)) carregar();
}

void Tfrm_cons_plano_contas::excluir()
{
    const QString conta = contaSelecionada();
    if (conta.isEmpty()) return;
    // Reloading only on true keeps the tree as it was, with its selection, when the dialog changed
    // nothing.
    if (FTelas.excluir(FAmbiente, conta)) carregar();
}

void Tfrm_cons_plano_contas::alterar()
{
    const QString conta = contaSelecionada();
    if (conta.isEmpty()) return;
    if (FTelas.alterar(FAmbiente, conta)) carregar();
}

namespace fm_cons_plano_contas {

bool execute(TAmbienteCadastro& ambiente)
{
    Tfrm_cons_plano_contas tela(ambiente);
    return tela.execute();
}

}  // namespace fm_cons_plano_contas

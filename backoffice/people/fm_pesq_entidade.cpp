/*
 * Person search in which a combo picks the key, a text box takes its value and three check boxes
 * narrow by kind. Enter in the text box or a click on a kind calls abreDataSet; changing the combo
 * alone starts nothing here. getSQLPesquisa reads the widgets into a TFiltroEntidade, which
 * montarPesquisaEntidade turns into SQL.
 */
#include "backoffice/people/fm_pesq_entidade.h"

#include "backoffice/framework/cadastro_lancadores.h"
#include "backoffice/people/descricoes_cadastro.h"
#include "backoffice/people/registros_cadastro.h"
#include "core/un_parametro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Reads one system parameter through a member pointer, trimmed; without a parameters object the
// result is empty.
QString parametro(TAmbienteCadastro& a, QString (TParametros::*getter)() const)
{
    return a.parametros ? (a.parametros->*getter)().trimmed() : QString();
}

}  // namespace

Tfrm_pesq_entidade::Tfrm_pesq_entidade(TAmbienteCadastro& ambiente, QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaEntidade(), parent),
      FAmbiente(ambiente),
      cbxChave(new QComboBox(pnlFiltros)),
      edtValor(new QLineEdit(pnlFiltros)),
      cxCbxCliente(new QCheckBox(QStringLiteral("Cliente"), pnlFiltros)),
      cxCbxFornecedor(new QCheckBox(QStringLiteral("Fornecedor"), pnlFiltros)),
      cxCbxFuncionario(new QCheckBox(QStringLiteral("Funcionário"), pnlFiltros))
{
    setObjectName(QStringLiteral("frm_pesq_entidade"));
    // Opened on "Todos": every active person of the site.
    lerPorPaginas();
    cbxChave->setObjectName(QStringLiteral("cbxChave"));
    edtValor->setObjectName(QStringLiteral("edtValor"));
    cxCbxCliente->setObjectName(QStringLiteral("cxCbxCliente"));
    cxCbxFornecedor->setObjectName(QStringLiteral("cxCbxFornecedor"));
    cxCbxFuncionario->setObjectName(QStringLiteral("cxCbxFuncionario"));
    // getSQLPesquisa casts the position to TFiltroEntidade::Chave, so this order must follow the
    // enumerators. The optional employee number comes last, so its absence shifts no other
    // position.
    cbxChave->addItems({QStringLiteral("Todos"), QStringLiteral("Nome"), QStringLiteral("CPF/CNPJ"),
                        QStringLiteral("Telefone"), QStringLiteral("Bairro")});
    // The employee number lives in a table that not every database has.
    if (existeRelacao(ambiente.db, QStringLiteral("ENTIDADEFISICARH"))) cbxChave->addItem(QStringLiteral("Matricula Funcionário"));
    int posicao = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{new QLabel(QStringLiteral("Chave para pesquisa"), pnlFiltros), cbxChave,
                                                      new QLabel(QStringLiteral("Valor para pesquisa"), pnlFiltros), edtValor,
                                                      new QLabel(QStringLiteral("Tipo de entidade"), pnlFiltros), cxCbxCliente,
                                                      cxCbxFornecedor, cxCbxFuncionario})
        layoutFiltros->insertWidget(posicao++, w);
    edtValor->setMinimumWidth(180);
    connect(edtValor, &QLineEdit::returnPressed, this, [this] { abreDataSet(); });
    // clicked fires on the user's action, not on setChecked, so ticking a box from code does not
    // start a search.
    for (QCheckBox* caixa : {cxCbxCliente, cxCbxFornecedor, cxCbxFuncionario})
        connect(caixa, &QCheckBox::clicked, this, [this] { abreDataSet(); });
    resize(900, 520);
}

TConsultaPesquisa Tfrm_pesq_entidade::getSQLPesquisa()
{
    TFiltroEntidade filtro;
    filtro.chave = static_cast<TFiltroEntidade::Chave>(std::max(0, cbxChave->currentIndex()));
    filtro.valor = edtValor->text();
    // Filled by position: the values must stay in the order in which the kinds are declared.
    filtro.tipos = {cxCbxCliente->isChecked(), cxCbxFornecedor->isChecked(), cxCbxFuncionario->isChecked()};
    // The codes of the kinds are read again for each query, and are passed even when their boxes
    // are not ticked.
    return montarPesquisaEntidade(filtro, parametro(FAmbiente, &TParametros::getParamTipoEntidadeCliente),
                                  parametro(FAmbiente, &TParametros::getParamTipoEntidadeFornecedor),
                                  parametro(FAmbiente, &TParametros::getParamTipoEntidadeFuncionario));
}

namespace fm_pesq_entidade {
QString pesquisar(TAmbienteCadastro& a) { return lancarPesquisa<Tfrm_pesq_entidade>(a); }
}

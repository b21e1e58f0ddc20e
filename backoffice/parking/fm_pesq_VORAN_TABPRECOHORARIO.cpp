/*
 * Lists the hour bands of the price tables in a search window that borrows its caller's rights.
 * The shared description holds just the title, the select and the key; the constructor then puts
 * the caller's codes on the window itself.
 */
#include "backoffice/parking/fm_pesq_VORAN_TABPRECOHORARIO.h"

namespace {

const TDescricaoPesquisa& pesquisaFaixas()
{
    static const TDescricaoPesquisa p = [] {
        TDescricaoPesquisa p;
        p.titulo = QStringLiteral("Pesquisa de Faixa de horário tabela de preço");
        p.sqlBase = QStringLiteral("select * from VORAN_TABPRECOHORARIO");
        p.campoChave = QStringLiteral("HANDLE25");
        return p;
    }();
    return p;
}

}  // namespace

Tfrm_pesq_VORAN_TABPRECOHORARIO::Tfrm_pesq_VORAN_TABPRECOHORARIO(TAmbienteCadastro& ambiente,
                                                                 const QString& segNomeTela, const QString& segFuncao,
                                                                 QWidget* parent)
    : Tfrm_FormBasicoPesquisa(ambiente, pesquisaFaixas(), parent)
{
    setObjectName(QStringLiteral("frm_pesq_VORAN_TABPRECOHORARIO"));
    // Set on this window and not in the description, which is static and shared by callers with
    // different codes.
    FSegNomeTela = segNomeTela;
    FSegNomeFuncaoVisualizar = segFuncao;
    FSegListaFuncoes.clear();
    // An empty right leaves the list empty instead of adding an empty code.
    if (!segFuncao.isEmpty()) FSegListaFuncoes.append(segFuncao);
}

namespace fm_pesq_VORAN_TABPRECOHORARIO {

QString pesquisar(TAmbienteCadastro& ambiente, const QString& segNomeTela, const QString& segFuncao)
{
    Tfrm_pesq_VORAN_TABPRECOHORARIO janela(ambiente, segNomeTela, segFuncao);
    QString chave;
    janela.pesquisar(chave);
    return chave;
}

}  // namespace fm_pesq_VORAN_TABPRECOHORARIO

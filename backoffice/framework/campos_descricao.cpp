/*
 * Builds the field entries a screen puts in its description. The masked, check box and list
 * builders start from the plain one and then add what their editor kind needs. The component name
 * comes from the column, so column NOME gives "edtNOME"; check boxes and lists replace that prefix
 * with "chk" and "cbx".
 */
#include "backoffice/framework/campos_descricao.h"

namespace descricao {

TCampoTela campo(const QString& coluna, const QString& rotulo, TTipoEditor editor, const QString& tabela)
{
    TCampoTela c;
    c.coluna = coluna;
    c.rotulo = rotulo;
    c.objeto = QStringLiteral("edt") + coluna;
    c.editor = editor;
    c.tabela = tabela;
    return c;
}

TCampoTela mascara(const QString& coluna, const QString& rotulo, const QString& mascaraQt, const QString& tabela)
{
    TCampoTela c = campo(coluna, rotulo, TTipoEditor::Mascara, tabela);
    c.mascara = mascaraQt;
    return c;
}

TCampoTela marcado(const QString& coluna, const QString& rotulo, const qv::fb::Value& sim, const qv::fb::Value& nao,
                   const QString& tabela)
{
    TCampoTela c = campo(coluna, rotulo, TTipoEditor::Marcado, tabela);
    c.objeto = QStringLiteral("chk") + coluna;
    c.valorMarcado = sim;
    c.valorDesmarcado = nao;
    return c;
}

TCampoTela lista(const QString& coluna, const QString& rotulo, const QString& sql, const QString& chave,
                 const QString& exibicao, const QString& tabela)
{
    TCampoTela c = campo(coluna, rotulo, TTipoEditor::Lista, tabela);
    c.objeto = QStringLiteral("cbx") + coluna;
    c.sqlLista = sql;
    c.chaveLista = chave;
    c.exibicaoLista = exibicao;
    return c;
}

// Takes and returns the field by value, so it can be wrapped around the result of any other
// builder.
TCampoTela somenteLeitura(TCampoTela c)
{
    c.somenteLeitura = true;
    return c;
}

}  // namespace descricao

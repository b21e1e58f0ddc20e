#pragma once
// The launcher pattern: create the window, run one public method, free it, answer the
// method's result. Each screen unit offers its launchers as plain functions built on these.

#include "backoffice/framework/cadastro_ambiente.h"
#include "backoffice/framework/cadastro_tipos.h"

#include <QString>

template <class Form>
bool lancarExecute(TAmbienteCadastro& ambiente)
{
    Form form(ambiente, tfEdicaoNormal);
    return form.execute();
}

template <class Form>
bool lancarNovo(TAmbienteCadastro& ambiente, TTipoForm tipo = tfEdicaoSimples)
{
    Form form(ambiente, tipo);
    return form._Novo();
}

// A new row of record `prCodPai`.
template <class Form, class Chave>
bool lancarNovoDe(TAmbienteCadastro& ambiente, const Chave& prCodPai, TTipoForm tipo = tfEdicaoSimples)
{
    Form form(ambiente, tipo);
    return form._Novo(prCodPai);
}

template <class Form>
bool lancarAlterar(TAmbienteCadastro& ambiente, const QString& prCod, TTipoForm tipo = tfEdicaoSimples)
{
    Form form(ambiente, tipo);
    return form._Alterar(prCod);
}

template <class Form>
bool lancarExcluir(TAmbienteCadastro& ambiente, const QString& prCod, TTipoForm tipo = tfEdicaoSimples)
{
    Form form(ambiente, tipo);
    return form._Excluir(prCod);
}

template <class Form>
bool lancarVisualizar(TAmbienteCadastro& ambiente, const QString& prCod, TTipoForm tipo = tfEdicaoSimples)
{
    Form form(ambiente, tipo);
    return form._Visualizar(prCod);
}

// A search window: the chosen key, empty when none.
template <class Pesquisa>
QString lancarPesquisa(TAmbienteCadastro& ambiente)
{
    Pesquisa janela(ambiente);
    QString chave;
    janela.pesquisar(chave);
    return chave;
}

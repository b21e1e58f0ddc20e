#pragma once
// Builders of the fields of a registration's description: a plain field, a masked one, a check
// box with its two values and a list over a SELECT.

#include "backoffice/framework/cadastro_tipos.h"

namespace descricao {

TCampoTela campo(const QString& coluna, const QString& rotulo, TTipoEditor editor = TTipoEditor::Texto,
                 const QString& tabela = {});
TCampoTela mascara(const QString& coluna, const QString& rotulo, const QString& mascaraQt, const QString& tabela = {});
TCampoTela marcado(const QString& coluna, const QString& rotulo, const qv::fb::Value& sim, const qv::fb::Value& nao,
                   const QString& tabela = {});
TCampoTela lista(const QString& coluna, const QString& rotulo, const QString& sql, const QString& chave,
                 const QString& exibicao, const QString& tabela = {});
TCampoTela somenteLeitura(TCampoTela c);

}  // namespace descricao

#pragma once
// The descriptions of the people registrations and their searches: people with their addresses,
// e-mails, phones, contacts and notes, the company and the users.

#include "backoffice/framework/cadastro_tipos.h"

const TDescricaoCadastro& descricaoEntidade();
const TDescricaoCadastro& descricaoEnderecoEntidade();
const TDescricaoCadastro& descricaoEmailEntidade();
const TDescricaoCadastro& descricaoTelefoneEntidade();
const TDescricaoCadastro& descricaoContatoEntidade();
const TDescricaoCadastro& descricaoHistoricoEntidade();
const TDescricaoCadastro& descricaoEmpresa();
const TDescricaoCadastro& descricaoUsuario();

// Searches with their own statement (built elsewhere) carry no SELECT here.
const TDescricaoPesquisa& pesquisaEntidade();
const TDescricaoPesquisa& pesquisaUsuario();
const TDescricaoPesquisa& pesquisaEmpresa();
const TDescricaoPesquisa& pesquisaEmailEntidade();
const TDescricaoPesquisa& pesquisaContatoEntidade();
const TDescricaoPesquisa& pesquisaHistoricoEntidade();
const TDescricaoPesquisa& pesquisaTelefoneEntidade();

// Names of the person window's dependents and lists.
namespace DepEntidade {
inline const QString kFisica = QStringLiteral("ENTIDADEFISICA");
inline const QString kJuridica = QStringLiteral("ENTIDADEJURIDICA");
inline const QString kConjuge = QStringLiteral("ENTIDADECONJUGE");
inline const QString kTrabalho = QStringLiteral("LOCALTRABALHOENTIDADE");
inline const QString kContatos = QStringLiteral("CONTATOENTIDADE");
inline const QString kTipos = QStringLiteral("ENTIDADETIPO");
inline const QString kTelefones = QStringLiteral("TELEFONES");
inline const QString kHistorico = QStringLiteral("HISTORICO");
inline const QString kEmails = QStringLiteral("EMAILS");
inline const QString kEnderecos = QStringLiteral("ENDERECOS");
}  // namespace DepEntidade

#pragma once
// The descriptions of the parking registrations: vehicle blocks and their search, access cards,
// and the monthly-customer contract with its vehicle and card dialogs.

#include "backoffice/framework/cadastro_tipos.h"

const TDescricaoCadastro& descricaoBloqueio();
const TDescricaoPesquisa& pesquisaBloqueio();

const TDescricaoCadastro& descricaoCartao();

// The monthly-customer contract (its parking part, credentialed person and lists), its vehicle
// and card dialogs.
const TDescricaoCadastro& descricaoContrato();
const TDescricaoCadastro& descricaoContratoVeiculo();
const TDescricaoCadastro& descricaoContratoCartao();

// Names of the contract window's dependents and lists.
namespace DepContrato {
inline const QString kVoranContrato = QStringLiteral("VORAN_CONTRATO");
inline const QString kCredenciado = QStringLiteral("ACS_CREDENCIADO");
inline const QString kVeiculos = QStringLiteral("VEICULOS");
inline const QString kCartoes = QStringLiteral("CARTOES");
inline const QString kFaturamento = QStringLiteral("FATURAMENTO");
}  // namespace DepContrato

#pragma once
// The texts the registration and search screens show, as the users know them.

#include "core/un_funcoes.h"

#include <QString>

namespace MsgCadastro {

inline const QString kFecharFormulario = QStringLiteral("Deseja fecha o formulário?");
inline const QString kTelaSemPermissao = QStringLiteral("Tela sem permissão de acesso.");
inline const QString kSemPermissaoFuncao = QStringLiteral("Sem permissão para essa função.");
inline const QString kConfirmaExclusao = QStringLiteral("Confirma a exclusão do registro selecionado?");
inline const QString kExcluirDesabilitado = QStringLiteral("A opção de excluir está desabilitada neste formulário.");
inline const QString kAlterarDesabilitado = QStringLiteral("A opção de alterar está desabilitada neste formulário.");
inline const QString kErroNovo = QStringLiteral("Ocorreu algum erro durante a inclusão de um novo registro.");
inline const QString kTentarNovamente = QStringLiteral("Deseja tentas novamente?");
inline const QString kStatusNaoLocalizado = QStringLiteral("Campo status do registro não localizado.");
inline const QString kReiniciarFormulario = QStringLiteral("Reincie o formulário e tente novamente.");
inline const QString kSemCampoStatus =
    QStringLiteral("Não foi localizado o campo de controle de status neste formulário.+");
inline const QString kTrocaSituacao = QStringLiteral("Confirma a troca da situação INATIVO");
inline const QString kRegistroRemovido =
    QStringLiteral("Este registro foi excluído em outra estação. Os dados do formulário foram recarregados.");
inline const QString kPreencherCampo = QStringLiteral("É necessário preencher o campo ");
inline const QString kNumeroInvalido = QStringLiteral("Número inválido no campo \"%1\": %2.");
inline const QString kNumeroForaDaFaixa = QStringLiteral("O campo \"%1\" aceita números de %2 a %3.");

}  // namespace MsgCadastro

// The text, a line break and the support sentence.
inline QString comSuporte(const QString& texto)
{
    return texto + QLatin1Char('\n') + TFuncoes::getMsgContateSuporte();
}

// "É necessário preencher o campo "Rótulo"" with the support sentence.
inline QString msgPreencherCampo(const QString& rotulo)
{
    return comSuporte(MsgCadastro::kPreencherCampo + QLatin1Char('"') + rotulo + QLatin1Char('"'));
}

// The error's text, a line break and "Verificar a função <operação>.".
inline QString msgVerificarFuncao(const QString& erro, const QString& operacao)
{
    return erro + QStringLiteral("\nVerificar a função ") + operacao + QLatin1Char('.');
}

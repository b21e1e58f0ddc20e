/*
 * Adds defaults, checks and a follow-up write to the framework's record engine for two records,
 * the vehicle block and the access card. A card number goes through numeroValido twice: when it is
 * typed, through definirNumero, and again in validarDados, which also covers a number that another
 * card has taken in the meantime.
 */
#include "backoffice/parking/registros_estacionamento.h"

#include "backoffice/framework/cadastro_mensagens.h"
#include "backoffice/parking/descricoes_estacionamento.h"
#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "platform/fb/statement.h"

namespace {

// Compares with '0' to '9' because QChar::isDigit also accepts the digits of other scripts. Empty
// text is refused.
bool soDigitos(const QString& texto)
{
    if (texto.isEmpty()) return false;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

}  // namespace

// Vehicle block -------------------------------------------------------------------------------

TRegistroBloqueio::TRegistroBloqueio(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoBloqueio()) {}

void TRegistroBloqueio::novoRegistro()
{
    definirValor(QStringLiteral("FL_ATIVO"), 0);
    definirValor(QStringLiteral("DH_BLOQUEIO"), ambiente().db.getDataHoraServidor());
}

// Access card ---------------------------------------------------------------------------------

TRegistroCartao::TRegistroCartao(TAmbienteCadastro& ambiente) : TRegistroCadastro(ambiente, descricaoCartao()) {}

void TRegistroCartao::novoRegistro()
{
    definirValor(QStringLiteral("GEN_SITUACAO_ID"), kSituacaoAtivo);
}

std::optional<std::int64_t> TRegistroCartao::cartaoDoNumero(const QString& numero)
{
    const auto id = primeiroValor(ambiente().db, QStringLiteral("select first 1 ID from ACS_SMARTCARD where NU_SMARTCARD = :NUMERO"),
                        {{QStringLiteral("NUMERO"), numero}});
    if (!id) return std::nullopt;
    return id->asInt64();
}

bool TRegistroCartao::numeroValido(const QString& numero)
{
    // Ten digits such as 0123456789 pass; an eleventh is refused before the database is asked.
    if (!soDigitos(numero) || numero.size() > 10) {
        TFuncoes::msgAvisoOK(comSuporte(kNumeroInvalido));
        apontarCampo(QStringLiteral("edtNumCartao"));
        return false;
    }
    // The record's own ID is left out, or an existing card with an unchanged number would be
    // refused as its own duplicate.
    const auto outro = primeiroValor(ambiente().db,
                           QStringLiteral("select first 1 ID from ACS_SMARTCARD where NU_SMARTCARD = :NUMERO and ID <> :ID"),
                           {{QStringLiteral("NUMERO"), numero}, {QStringLiteral("ID"), valor(QStringLiteral("ID")).asInt64()}});
    if (outro) {
        TFuncoes::msgAvisoOK(kJaCadastrado);
        apontarCampo(QStringLiteral("edtNumCartao"));
        return false;
    }
    return true;
}

bool TRegistroCartao::definirNumero(const QString& texto)
{
    const QString numero = texto.trimmed();
    // True means only that nothing was refused: with empty text or outside editing the record
    // keeps the number it had, and validarDados catches a missing one.
    if (numero.isEmpty() || !emEdicao()) return true;
    if (!numeroValido(numero)) return false;
    definirValor(QStringLiteral("NU_SMARTCARD"), numero);
    return true;
}

bool TRegistroCartao::validarDados()
{
    const QString numero = valor(QStringLiteral("NU_SMARTCARD")).asString().trimmed();
    if (numero.isEmpty()) {
        TFuncoes::msgAvisoOK(msgPreencherCampo(QStringLiteral("Número cartão")));
        apontarCampo(QStringLiteral("edtNumCartao"));
        return false;
    }
    return numeroValido(numero);
}

void TRegistroCartao::depoisExcluir()
{
    // Runs in the record's transaction, so the links change or roll back together with the other
    // work done in it. Links that are not in situation 1 keep their DH_ALTERADO.
    qv::fb::Statement links(transacao(),
                            QStringLiteral("update ACS_CRED_SMARTCARD set GEN_SITUACAO_ID = 2, DH_ALTERADO = current_timestamp"
                                           " where ACS_SMARTCARD_ID = :ID and GEN_SITUACAO_ID = 1"));
    links.setParam(QStringLiteral("ID"), valor(QStringLiteral("ID")).asInt64());
    links.execute();
}

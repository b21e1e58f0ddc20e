#include "core/un_falha_banco.h"

#include "core/ZTK_Conn.h"
#include "core/un_funcoes.h"
#include "platform/error/error_text.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <mutex>
#include <utility>

namespace {

void caixaFalhaEscapada(const QString& texto)
{
    TFuncoes::msgErroOK(texto + QLatin1Char('\r') + TFuncoes::getMsgContateSuporte());
}

std::mutex& emVigorMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<TFalhaBanco>& emVigor()
{
    static std::shared_ptr<TFalhaBanco> falha;
    return falha;
}

std::shared_ptr<TFalhaBanco> atual()
{
    std::lock_guard lock(emVigorMutex());
    return emVigor();
}

const qv::fb::Error* erroBanco(const std::exception& erro)
{
    return dynamic_cast<const qv::fb::Error*>(&erro);
}

// The Portuguese text of a refused value; none for a failure of another kind.
std::optional<QString> traduzirDados(const std::exception& erro, const qv::TContextoFalha& contexto)
{
    const qv::fb::Error* banco = erroBanco(erro);
    if (!banco) return std::nullopt;
    if (banco->isNotNullViolation()) {
        const qv::fb::Error::ColumnName coluna = banco->violatedColumn();
        QString rotulo = contexto.rotulo && !coluna.field.isEmpty() ? contexto.rotulo(coluna.relation, coluna.field)
                                                                    : QString();
        if (rotulo.isEmpty()) rotulo = coluna.field.isEmpty() ? contexto.campo : coluna.field;
        return rotulo.isEmpty() ? qv::kMsgCamposVazios : qv::kMsgCampoVazio.arg(rotulo);
    }
    if (banco->isTransliterationFailure())
        return contexto.campo.isEmpty() ? qv::kMsgTextoCaracteres : qv::kMsgCampoCaracteres.arg(contexto.campo);
    if (banco->isStringTruncation())
        return contexto.campo.isEmpty() ? qv::kMsgTextoMaior : qv::kMsgCampoMaior.arg(contexto.campo);
    return std::nullopt;
}

}  // namespace

TFalhaBanco::TFalhaBanco(TZTK_Conn& conn, Log log) : m_conn(conn), m_log(std::move(log)) {}

bool TFalhaBanco::reconectar()
{
    return m_conn.connect();
}

bool TFalhaBanco::reconectarAposQueda(const std::exception& erro)
{
    m_log(QStringLiteral("Conexão com o banco de dados perdida: ") + qv::errorText(erro));
    if (reconectar()) {
        m_log(QStringLiteral("Conexão com o banco de dados restabelecida."));
        return true;
    }
    m_log(QStringLiteral("Não foi possível conectar novamente ao banco de dados."));
    return false;
}

std::optional<QString> TFalhaBanco::textoDados(const std::exception& erro, const qv::TContextoFalha& contexto)
{
    std::optional<QString> texto = traduzirDados(erro, contexto);
    if (texto) m_log(*texto + QLatin1Char(' ') + qv::errorText(erro));
    return texto;
}

QString TFalhaBanco::texto(const std::exception& erro, const qv::TContextoFalha& contexto)
{
    if (auto dados = textoDados(erro, contexto)) return *dados;
    const qv::fb::Error* banco = erroBanco(erro);
    if (banco && banco->isConnectionLost()) {
        if (!reconectarAposQueda(erro)) return kMsgBancoInacessivel;
        return dynamic_cast<const qv::fb::CommitOutcomeUnknown*>(&erro) ? kMsgOperacaoIncerta : kMsgConexaoRestabelecida;
    }
    if (banco && banco->isLockConflict()) {
        m_log(kMsgRegistroOcupado + QLatin1Char(' ') + banco->text());
        return kMsgRegistroOcupado;
    }
    return qv::errorText(erro);
}

TDesfechoFalha TFalhaBanco::desfecho(const std::exception& erro, const std::function<bool()>& gravada)
{
    if (!dynamic_cast<const qv::fb::CommitOutcomeUnknown*>(&erro)) return {false, texto(erro)};
    if (!reconectarAposQueda(erro)) return {false, kMsgBancoInacessivel};
    try {
        if (gravada()) {
            m_log(QStringLiteral("A resposta da gravação foi perdida; a operação está gravada."));
            return {true, kMsgOperacaoGravada};
        }
        m_log(QStringLiteral("A resposta da gravação foi perdida; a operação não foi gravada."));
        return {false, kMsgConexaoRestabelecida};
    } catch (const std::exception& outro) {
        m_log(QStringLiteral("Não foi possível verificar se a operação foi gravada: ") + qv::errorText(outro));
    }
    return {false, kMsgOperacaoIncerta};
}

void TFalhaBanco::semOperador(const std::exception& erro, TAvisoRepetido& aviso)
{
    const qv::fb::Error* banco = erroBanco(erro);
    if (banco && banco->isConnectionLost()) {
        // Logged once, whatever the server answers at each later attempt.
        if (aviso.falhou(kMsgBancoInacessivel)) m_log(kMsgBancoInacessivel + QLatin1Char(' ') + banco->text());
        reconectar();
        return;
    }
    const QString texto = qv::errorText(erro);
    if (aviso.falhou(texto)) m_log(texto);
}

void TFalhaBanco::escapou(const std::exception_ptr& falha)
{
    m_log(qv::errorText(falha));
    QString mostrado = qv::errorText(falha);
    try {
        if (falha) std::rethrow_exception(falha);
    } catch (const std::exception& erro) {
        mostrado = texto(erro);
    } catch (...) {
    }
    caixaFalhaEscapada(mostrado);
}

namespace qv {

TFalhaBancoEmVigor::TFalhaBancoEmVigor(std::shared_ptr<TFalhaBanco> falha)
{
    std::lock_guard lock(emVigorMutex());
    m_anterior = std::exchange(emVigor(), std::move(falha));
}

TFalhaBancoEmVigor::~TFalhaBancoEmVigor()
{
    std::lock_guard lock(emVigorMutex());
    emVigor() = std::move(m_anterior);
}

QString textoFalha(const std::exception& erro, const TContextoFalha& contexto)
{
    if (const auto falha = atual()) return falha->texto(erro, contexto);
    if (auto dados = traduzirDados(erro, contexto)) return *dados;
    if (const qv::fb::Error* banco = erroBanco(erro)) {
        if (banco->isConnectionLost()) return TFalhaBanco::kMsgBancoInacessivel;
        if (banco->isLockConflict()) return TFalhaBanco::kMsgRegistroOcupado;
    }
    return errorText(erro);
}

std::optional<QString> textoFalhaDados(const std::exception& erro, const TContextoFalha& contexto)
{
    if (const auto falha = atual()) return falha->textoDados(erro, contexto);
    return traduzirDados(erro, contexto);
}

QString textoFalha(const std::exception_ptr& falha)
{
    if (!falha) return {};
    try {
        std::rethrow_exception(falha);
    } catch (const std::exception& erro) {
        return textoFalha(erro);
    } catch (...) {
        return errorText(falha);
    }
}

TDesfechoFalha desfechoFalha(const std::exception& erro, const std::function<bool()>& gravada)
{
    if (const auto falha = atual()) return falha->desfecho(erro, gravada);
    return {false, textoFalha(erro)};
}

bool commitVerificado(qv::fb::Transaction& trans, const std::function<bool()>& gravada)
{
    try {
        trans.commit();
        return false;
    } catch (const qv::fb::CommitOutcomeUnknown& erro) {
        if (!atual()) throw;
        const TDesfechoFalha d = desfechoFalha(erro, gravada);
        if (d.gravada) return true;
        throw TextError(d.texto);
    }
}

bool linhaGravada(qv::fb::Database& db, const QString& sql, const qv::fb::Params& params)
{
    qv::fb::Transaction trans(db, qv::fb::TransactionOptions::readCommittedSettled(kEsperaLinhaGravadaSegundos));
    const bool achou = qv::fb::firstRow(trans, sql, params).has_value();
    trans.rollback();
    return achou;
}

void falhaSemOperador(const std::exception& erro, TAvisoRepetido& aviso)
{
    if (const auto falha = atual()) falha->semOperador(erro, aviso);
}

void relatarFalhaEscapada(const std::exception_ptr& falha)
{
    if (const auto emUso = atual()) {
        emUso->escapou(falha);
        return;
    }
    caixaFalhaEscapada(textoFalha(falha));
}

}  // namespace qv

#include "core/un_lote_esquema.h"

#include "core/un_catalogo_lido.h"

#include "platform/error/error_text.h"
#include "platform/fb/database.h"
#include "platform/fb/error.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

namespace {

// The name of the table a CREATE TABLE statement makes; empty for any other statement.
QString tabelaCriada(const QString& sql)
{
    static const QRegularExpression criacao(QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\"?([A-Z0-9_$]+)\"?"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch encontrada = criacao.match(sql);
    return encontrada.hasMatch() ? encontrada.captured(1).toUpper() : QString();
}

void desfazerQuieto(qv::fb::Transaction& transacao)
{
    try {
        if (transacao.isActive()) transacao.rollback();
    } catch (...) {
        // The attachment is gone; the server drops the work with it.
    }
}

thread_local int tRecusasEmUso = 0;

bool objetoEmUso(const std::exception& e)
{
    const auto* banco = dynamic_cast<const qv::fb::Error*>(&e);
    return banco && banco->isObjectInUse();
}

}  // namespace

namespace qv::esquema {

void comObjetoLivre(const std::function<void()>& fazer)
{
    QElapsedTimer espera;
    espera.start();
    for (;;) {
        try {
            fazer();
            return;
        } catch (const std::exception& e) {
            if (!objetoEmUso(e)) throw;
            if (espera.elapsed() >= kEsperaObjetoEmUsoMs) {
                ++tRecusasEmUso;
                throw;
            }
        }
        QThread::msleep(200);
    }
}

int recusasPorObjetoEmUso()
{
    return tRecusasEmUso;
}

}  // namespace qv::esquema

TLoteEsquema::TLoteEsquema(qv::fb::Database& banco, std::function<void()> aoConfirmar)
    : FBanco(banco), FAoConfirmar(std::move(aoConfirmar)), FTransacao(banco)
{
}

TLoteEsquema::~TLoteEsquema()
{
    try {
        encerrar();
    } catch (...) {
        // What could not be committed is rolled back with the transaction.
    }
}

bool TLoteEsquema::executar(const QString& sql, const qv::fb::Params& params, const RecusaFn& recusa)
{
    TComando comando{sql, params, recusa};
    const bool ddl = TCatalogoLido::mudaEsquema(sql);
    // Rows are never read or written in the transaction that changed a table's form: the
    // server would meet them in a form it has not settled yet.
    if (!ddl) confirmarEsquema();
    try {
        qv::fb::Statement statement(FTransacao, sql);
        statement.setParams(params);
        statement.run();
    } catch (const std::exception& e) {
        // The statement's own savepoint has undone it. With nothing written before it, it
        // met the database as it would alone.
        if (FPendentes.empty() && !objetoEmUso(e)) {
            if (recusa) recusa(qv::errorText(e));
            return false;
        }
        // It may only have been refused because of what the batch holds uncommitted (a table
        // or column made in it): alone, after the batch, it meets the database as without one.
        confirmar();
        return sozinho(comando);
    }
    if (const QString tabela = tabelaCriada(sql); !tabela.isEmpty()) FTabelasCriadas.push_back(tabela);
    FEsquemaPendente = FEsquemaPendente || ddl;
    FPendentes.push_back(std::move(comando));
    return true;
}

bool TLoteEsquema::criouTabela(const QString& tabela) const
{
    return std::find(FTabelasCriadas.begin(), FTabelasCriadas.end(), tabela.toUpper()) != FTabelasCriadas.end();
}

qv::fb::Statement& TLoteEsquema::leitura(const QString& sql)
{
    std::unique_ptr<qv::fb::Statement>& statement = FLeituras[sql];
    if (!statement) statement = std::make_unique<qv::fb::Statement>(FTransacao, sql);
    return *statement;
}

bool TLoteEsquema::temLinha(const QString& sql, const qv::fb::Params& params)
{
    qv::fb::Statement& statement = leitura(sql);
    statement.setParams(params);
    statement.execute();
    const bool encontrou = !statement.eof();
    statement.close();
    return encontrou;
}

bool TLoteEsquema::temCampoEmTabelaComID(const QString& tabela, const QString& campo)
{
    const qv::fb::Params params{{QStringLiteral("TABELA"), tabela.toUpper()}, {QStringLiteral("CAMPO"), campo.toUpper()}};
    try {
        return temLinha(QStringLiteral("select 0 from RDB$RELATION_FIELDS i join RDB$RELATION_FIELDS c"
                                       " on c.RDB$RELATION_NAME = i.RDB$RELATION_NAME"
                                       " where i.RDB$RELATION_NAME = :TABELA and i.RDB$FIELD_NAME = 'ID'"
                                       " and c.RDB$FIELD_NAME = :CAMPO"),
                        params);
    } catch (...) {
        return false;
    }
}

bool TLoteEsquema::encontra(const QString& sql, const qv::fb::Params& params)
{
    confirmarEsquema();
    // Not kept prepared: a prepared statement on a table would hold it against the batch's
    // own changes to it.
    qv::fb::Statement statement(FTransacao, sql);
    statement.setParams(params);
    statement.execute();
    return !statement.eof();
}

void TLoteEsquema::confirmarEsquema()
{
    if (FEsquemaPendente) confirmar();
}

QDateTime TLoteEsquema::agora()
{
    qv::fb::Statement& statement = leitura(QStringLiteral("select current_timestamp from RDB$DATABASE"));
    statement.execute();
    const QDateTime agora = statement.field(0).asDateTime();
    statement.close();
    return agora;
}

void TLoteEsquema::encerrar()
{
    confirmar();
    if (!FTransacao.isActive()) return;
    for (auto& [sql, leitura] : FLeituras) leitura->close();
    FTransacao.commit();
}

std::vector<TLoteEsquema::TComando> TLoteEsquema::esvaziar()
{
    FTabelasCriadas.clear();
    FEsquemaPendente = false;
    std::vector<TComando> pendentes = std::move(FPendentes);
    FPendentes.clear();
    return pendentes;
}

void TLoteEsquema::confirmar()
{
    if (FPendentes.empty() || !FTransacao.isActive()) {
        esvaziar();
        return;
    }
    gravar(esvaziar());
}

void TLoteEsquema::gravar(const std::vector<TComando>& pendentes)
{
    try {
        FTransacao.commit();
    } catch (...) {
        desfazerQuieto(FTransacao);
        for (const TComando& comando : pendentes) sozinho(comando);
        return;
    }
    // Rows alone leave what the catalogue vouches for as it was.
    const bool mudouEsquema = std::any_of(pendentes.begin(), pendentes.end(),
                                          [](const TComando& c) { return TCatalogoLido::mudaEsquema(c.sql); });
    if (mudouEsquema && FAoConfirmar) FAoConfirmar();
}

bool TLoteEsquema::sozinho(const TComando& comando)
{
    try {
        qv::esquema::comObjetoLivre([&] {
            qv::fb::Transaction transacao(FBanco);
            qv::fb::Statement statement(transacao, comando.sql);
            statement.setParams(comando.params);
            statement.run();
            transacao.commit();
        });
        if (FAoConfirmar && TCatalogoLido::mudaEsquema(comando.sql)) FAoConfirmar();
        return true;
    } catch (const std::exception& e) {
        if (comando.recusa) comando.recusa(qv::errorText(e));
        return false;  // the transaction rolls back with it
    }
}

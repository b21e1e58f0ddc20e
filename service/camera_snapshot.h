#pragma once
// The picture of an IP camera's snapshot address, taken when a vehicle enters: one bounded
// HTTP GET whose body is kept only when the camera really answered with a picture.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace qv::service {

struct OpcoesSnapshot {
    std::chrono::milliseconds tempoConexao{std::chrono::seconds(2)};
    // The whole request; the gate waits for it.
    std::chrono::milliseconds tempoTotal{std::chrono::seconds(4)};
    qsizetype maxBytes = 8 * 1024 * 1024;
};

struct ResultadoSnapshot {
    // Set only for a 2xx answer whose type is an image and whose body is not empty.
    std::optional<QByteArray> imagem;
    // Why there is no picture; never holds the address's user, password or query.
    QString erro;
};

// HTTP and HTTPS only; redirections are not followed. Safe to call from several threads.
ResultadoSnapshot obterSnapshot(const QString& url, const OpcoesSnapshot& opcoes = {});

// The address as it may be written to a log: scheme, host, port and path, without the user,
// the password or the query (cameras take credentials in either).
QString urlParaLog(const QString& url);

}  // namespace qv::service

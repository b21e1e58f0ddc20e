#include "service/camera_snapshot.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace qv::service {

namespace {

struct LiberaCurl {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Curl = std::unique_ptr<CURL, LiberaCurl>;

// libcurl's global set-up is not safe against a first call from two threads at once.
bool iniciarCurl()
{
    static std::once_flag uma;
    static CURLcode resultado = CURLE_FAILED_INIT;
    std::call_once(uma, [] { resultado = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return resultado == CURLE_OK;
}

struct Corpo {
    QByteArray bytes;
    qsizetype max = 0;
    bool excedeu = false;
};

size_t receber(char* dados, size_t tamanho, size_t quantidade, void* destino)
{
    auto* corpo = static_cast<Corpo*>(destino);
    const size_t total = tamanho * quantidade;
    if (corpo->bytes.size() + static_cast<qsizetype>(total) > corpo->max) {
        corpo->excedeu = true;
        return 0;  // ends the transfer with a write error
    }
    corpo->bytes.append(dados, static_cast<qsizetype>(total));
    return total;
}

ResultadoSnapshot falha(const QString& erro)
{
    return {std::nullopt, erro};
}

}  // namespace

QString urlParaLog(const QString& url)
{
    const QUrl u(url.trimmed());
    if (!u.isValid() || u.host().isEmpty()) return QStringLiteral("(endereço inválido)");
    return u.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

ResultadoSnapshot obterSnapshot(const QString& url, const OpcoesSnapshot& opcoes)
{
    const QString onde = urlParaLog(url);
    if (!iniciarCurl()) return falha(QStringLiteral("HTTP indisponível para a câmera ") + onde);
    const Curl curl(curl_easy_init());
    if (!curl) return falha(QStringLiteral("HTTP indisponível para a câmera ") + onde);

    const QByteArray endereco = url.trimmed().toUtf8();
    Corpo corpo;
    corpo.max = opcoes.maxBytes;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, endereco.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Threads of the service must not be interrupted by signals of the resolver.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opcoes.tempoConexao.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(opcoes.tempoTotal.count()));
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &receber);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);

    const CURLcode resultado = curl_easy_perform(c);
    if (corpo.excedeu) {
        return falha(QStringLiteral("Imagem da câmera %1 maior que %2 bytes").arg(onde).arg(opcoes.maxBytes));
    }
    if (resultado != CURLE_OK) {
        // The library's own text may repeat the address; its code's text does not.
        return falha(QStringLiteral("Falha ao obter a imagem da câmera %1: %2")
                         .arg(onde, QString::fromUtf8(curl_easy_strerror(resultado))));
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        return falha(QStringLiteral("A câmera %1 respondeu HTTP %2").arg(onde).arg(status));
    }
    const char* tipo = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
    const QString tipoTexto = tipo ? QString::fromLatin1(tipo).trimmed() : QString();
    if (!tipoTexto.startsWith(QStringLiteral("image/"), Qt::CaseInsensitive)) {
        return falha(QStringLiteral("A câmera %1 não respondeu com uma imagem (tipo \"%2\")").arg(onde, tipoTexto));
    }
    if (corpo.bytes.isEmpty()) return falha(QStringLiteral("A câmera %1 respondeu sem imagem").arg(onde));
    return {std::move(corpo.bytes), {}};
}

}  // namespace qv::service

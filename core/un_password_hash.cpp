#include "core/un_password_hash.h"

#include <sodium.h>

#include <QByteArray>

#include <mutex>
#include <stdexcept>

namespace {

const QString kPrefixoHash = QStringLiteral("$argon2id$");

void iniciarSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
    });
}

// Typed passwords live in memory only as long as the call needs them.
class SenhaUtf8 {
public:
    explicit SenhaUtf8(const QString& senha) : m_bytes(senha.toUtf8()) {}
    ~SenhaUtf8() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    SenhaUtf8(const SenhaUtf8&) = delete;
    SenhaUtf8& operator=(const SenhaUtf8&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

}  // namespace

QString hashSenha(const QString& senha)
{
    iniciarSodium();
    const SenhaUtf8 bytes(senha);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0) {
        throw std::runtime_error("password hash could not be made");
    }
    return QString::fromLatin1(out);
}

bool ehSenhaHash(const QString& stored)
{
    return stored.startsWith(kPrefixoHash);
}

bool senhaConfere(const QString& stored, const QString& typed)
{
    if (!ehSenhaHash(stored)) return stored == typed;
    iniciarSodium();
    const QByteArray hash = stored.toLatin1();
    const SenhaUtf8 bytes(typed);
    return crypto_pwhash_str_verify(hash.constData(), bytes.data(), bytes.size()) == 0;
}

QString sortearSenha(int tamanho)
{
    iniciarSodium();
    static constexpr char kAlfabeto[] = "abcdefghjkmnpqrstuvwxyz23456789";
    constexpr auto kLetras = static_cast<uint32_t>(sizeof(kAlfabeto) - 1);
    QString senha;
    senha.reserve(tamanho);
    for (int i = 0; i < tamanho; ++i) senha.append(QLatin1Char(kAlfabeto[randombytes_uniform(kLetras)]));
    return senha;
}

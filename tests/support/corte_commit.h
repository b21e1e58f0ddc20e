#pragma once
// Cuts a program's link through a ProxyTcp while the server holds the commit of the program's
// next write to a table: the commit is then carried out with only its answer lost
// (DepoisDoCommit), or never takes effect (AntesDoCommit: the server sees the link go and the
// commit is refused), or is carried out only when this object goes (Retido). Triggers added to the test's database hold the commit until the link is
// cut, so no timing is guessed. One cut per object. The server loads a database's commit
// triggers at attach: the program attaches after this object is made.

#include "tests/support/proxy_tcp.h"

#include <QString>

#include <atomic>
#include <thread>

namespace qv::test {

class CorteNoCommit {
public:
    // Retido: the answer is lost and the server stays inside the commit until this object
    // goes, so that a check of the rows cannot decide within its bounded wait.
    enum class Momento { AntesDoCommit, DepoisDoCommit, Retido };

    // `alvo`: the database as "host/port:file", reached directly (not through the proxy).
    CorteNoCommit(const QString& alvo, ProxyTcp& proxy, const QString& tabela, Momento momento);
    ~CorteNoCommit();
    CorteNoCommit(const CorteNoCommit&) = delete;
    CorteNoCommit& operator=(const CorteNoCommit&) = delete;

    // The write reached the held moment and the link was cut.
    bool cortou() const { return m_cortou; }

private:
    void vigiar();

    QString m_alvo;
    QString m_gatilhoLinha;
    ProxyTcp& m_proxy;
    Momento m_momento;
    std::atomic<bool> m_parar{false};
    std::atomic<bool> m_cortou{false};
    std::thread m_vigia;
};

// Both moments of a cut, with what the operator is told after each.
struct CasoCorte {
    const char* nome;
    CorteNoCommit::Momento momento;
    const char* texto;
};
inline constexpr CasoCorte kCasosCorte[] = {
    {"commit reached the server", CorteNoCommit::Momento::DepoisDoCommit,
     "A conexão com o banco de dados foi perdida e foi restabelecida. A operação foi gravada."},
    {"the commit never took effect", CorteNoCommit::Momento::AntesDoCommit,
     "A conexão com o banco de dados foi perdida e foi restabelecida. Repita a operação."},
};
inline constexpr const char* kTextoCorteIncerto =
    "A conexão com o banco de dados foi perdida e foi restabelecida, mas não foi possível confirmar se a operação "
    "foi gravada. Consulte o registro antes de repeti-la.";

}  // namespace qv::test

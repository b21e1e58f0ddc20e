#pragma once
// What a database holds, read at once: its tables with their columns, constraints, indexes,
// generators and the recorded version steps. The schema builders test for their objects
// against it instead of asking the server once per object. It only ever vouches that an
// object exists; what it does not hold is asked of the server as before. Any change of the
// schema made afterwards leaves it stale, and a stale one vouches for nothing.

#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace qv::fb {
class Database;
}

class TCatalogoLido {
public:
    // Reads it in one read-only transaction. Throws qv::fb::Error.
    static std::shared_ptr<TCatalogoLido> ler(qv::fb::Database& database);

    // False once the schema may have changed since the read.
    bool valido() const { return FValido; }
    void invalidar() { FValido = false; }
    // No table of the application's own besides `exceto` (names upper-case).
    bool semTabelas(const QSet<QString>& exceto = {}) const;

    // Each true only while valid and when the read found the object. Names upper-case.
    bool temTabela(const QString& nome) const;
    bool temCampo(const QString& tabela, const QString& campo) const;
    bool temChavePrimaria(const QString& tabela) const;
    bool temRestricao(const QString& nome) const;
    bool temIndice(const QString& nome) const;
    bool temGerador(const QString& nome) const;
    bool temVersao(const QString& versao) const;
    // A step recorded by this program since the read.
    void anotarVersao(const QString& versao);

    // Whether the statement may change the schema (DDL), by its first word.
    static bool mudaEsquema(const QString& sql);

private:
    struct TTabela {
        QSet<QString> campos;
        bool chavePrimaria = false;
    };

    bool FValido = true;
    std::map<QString, TTabela> FTabelas;
    QSet<QString> FRestricoes;
    QSet<QString> FIndices;
    QSet<QString> FGeradores;
    std::optional<QSet<QString>> FVersoes;
};

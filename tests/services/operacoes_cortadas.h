#pragma once
// Drives service operations through a link cut at both moments of their commit: found stored,
// the operation says so; not stored, it reads as the lost connection and doing it again
// writes it once.

#include "core/un_falha_banco.h"
#include "tests/support/corte_commit.h"
#include "tests/support/proxy_tcp.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

namespace qv::test {

// The row an operation works on, prepared by the test; the operation, answering whether it
// found its rows stored after a lost answer; the rows it writes, counted.
struct OperacaoCortada {
    const char* nome;
    const char* tabela;  // the table of its last write
    std::function<std::int64_t()> preparar;
    std::function<bool(std::int64_t)> fazer;
    std::function<qint64(std::int64_t)> contar;
};

inline void cortarCadaOperacao(const QString& alvo, ProxyTcp& proxy, ProgramaPelaPorta& programa,
                               std::initializer_list<OperacaoCortada> operacoes)
{
    for (const OperacaoCortada& op : operacoes) {
        for (const CasoCorte& caso : kCasosCorte) {
            SCOPED_TRACE(std::string(op.nome) + ", " + caso.nome);
            const std::int64_t id = op.preparar();
            {
                const CorteNoCommit corte(alvo, proxy, QLatin1String(op.tabela), caso.momento);
                programa.reconectar();
                try {
                    EXPECT_TRUE(op.fazer(id));
                    EXPECT_EQ(caso.momento, CorteNoCommit::Momento::DepoisDoCommit);
                } catch (const std::exception& erro) {
                    EXPECT_EQ(caso.momento, CorteNoCommit::Momento::AntesDoCommit);
                    EXPECT_EQ(qv::textoFalha(erro), QString::fromUtf8(caso.texto));
                    EXPECT_EQ(op.contar(id), 0);
                    EXPECT_FALSE(op.fazer(id));
                }
                EXPECT_TRUE(corte.cortou());
            }
            EXPECT_EQ(op.contar(id), 1);
        }
    }
}

}  // namespace qv::test

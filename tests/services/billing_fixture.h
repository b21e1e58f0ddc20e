#pragma once
// A database of its own with the whole schema (seeded situations, payment methods, first
// accounts, products and parameters), an installation whose CONFIG.INI the settings getters
// read, and scripted cash prompts.

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/currency/currency.h"
#include "platform/fb/value.h"
#include "services/cash_prompts.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/instalacao_teste.h"
#include "tests/support/schema_model.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace qv::fb {
// Readable values in failure messages of the tests that compare rows.
inline void PrintTo(const Value& v, std::ostream* os)
{
    *os << (v.isNull() ? std::string("<null>") : v.asString().toStdString());
}
}  // namespace qv::fb

namespace qv {
inline void PrintTo(const Currency& c, std::ostream* os)
{
    *os << c.toString(4);
}
}  // namespace qv

namespace qv::test {

// Answers queued in advance; every question and screen asked for is kept.
class ScriptedCaixaPrompts : public TCaixaPrompts {
public:
    bool confirmar(const QString& prPergunta) override;
    void avisar(const QString& prMensagem) override;
    QString abrirCaixaOperador(std::int64_t prCodOperador) override;
    bool novaAnotacao(const QString& prCodCaixaOperador) override;
    bool gravarAnotacao(const QString& prCodCaixaOperador, const QString& prAnotacao, bool prFlagAutomatica) override;

    std::deque<bool> respostas;           // confirmar, in order; No once empty
    QString caixaAberto;                  // what the opening screen answers
    bool anotacaoSalva = true;            // what the note screens answer
    std::vector<QString> perguntas;
    std::vector<QString> avisos;
    std::vector<std::int64_t> aberturas;  // users the opening screen ran for
    std::vector<QString> anotacoes;       // "register|text|automatic" per note screen
};

class BillingTest : public ::testing::Test {
protected:
    using Params = qv::fb::Params;

    BillingTest();

    // Reads and writes of the test itself, each in a transaction of its own.
    qv::fb::Value valor(const QString& sql, const Params& params = {});
    std::vector<std::vector<qv::fb::Value>> linhas(const QString& sql, const Params& params = {});
    void executar(const QString& sql, const Params& params = {});

    void setParametroFlag(const char* nome, bool valor);
    void setCidadeNFS(const QString& cidade);
    std::int64_t novoUsuario(const QString& login);
    std::int64_t novoCaixaGeral(const QDateTime& abertura, std::int64_t usuario);
    std::int64_t novoCaixaOperador(std::int64_t caixaGeral, std::int64_t usuario);
    // An active product on the second account.
    std::int64_t novoProduto(const QString& nome);
    // A contract of a customer of its own with its active credentialed person of that form of
    // control and balance of accesses, both from `inicio`.
    std::int64_t novoContratoComCredenciado(std::int64_t produto, int forma, const QDate& inicio, int diaVenc,
                                            qv::Currency valor, std::int64_t saldo);
    // A helper on an attachment of its own, for work on another thread.
    std::unique_ptr<TDBFuncoesFIB> novoHelper();

    BancoComSchema banco;
    TDBFuncoesFIB helper;
    InstalacaoTeste instalacao;
    TFuncoes* const funcoes = &instalacao.funcoes();
    std::optional<TParametros> parametros;
    ScriptedCaixaPrompts prompts;
};

}  // namespace qv::test

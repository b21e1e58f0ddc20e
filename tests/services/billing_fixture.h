#pragma once
// A fresh database with the cash, financial and billing tables as the whole schema leaves
// them (final columns, keys, seeded situations, payment methods and first accounts), an
// installation whose CONFIG.INI the settings getters read, and scripted cash prompts.
//
// The DDL lives in billing_fixture.cpp alone, so that it can give way to the real schema
// builders once they build these tables.

#include "core/un_dbfuncoesFIB.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "platform/fb/value.h"
#include "services/cash_prompts.h"
#include "tests/platform/ini/qstring_print.h"
#include "tests/support/test_database.h"

#include <QDateTime>
#include <QTemporaryDir>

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

namespace qv::test {

// Creates the tables, generators and seeded rows on the attached database.
void criarTabelasFinanceiras(qv::fb::Database& db);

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
    using Params = std::vector<std::pair<QString, qv::fb::Value>>;

    BillingTest();
    ~BillingTest() override;

    // Reads and writes of the test itself, each in a transaction of its own.
    qv::fb::Value valor(const QString& sql, const Params& params = {});
    std::vector<std::vector<qv::fb::Value>> linhas(const QString& sql, const Params& params = {});
    void executar(const QString& sql, const Params& params = {});

    void setParametroFlag(const char* nome, bool valor);
    void setCidadeNFS(const QString& cidade);
    std::int64_t novoUsuario(const QString& login);
    std::int64_t novoCaixaGeral(const QDateTime& abertura, std::int64_t usuario);
    std::int64_t novoCaixaOperador(std::int64_t caixaGeral, std::int64_t usuario);
    // A helper on an attachment of its own, for work on another thread.
    std::unique_ptr<TDBFuncoesFIB> novoHelper();

    TempDatabase tdb;
    TDBFuncoesFIB helper;
    QTemporaryDir instalacao;
    QByteArray pathSalvo;
    std::optional<TFuncoes> funcoes;
    std::optional<TParametros> parametros;
    ScriptedCaixaPrompts prompts;
};

}  // namespace qv::test

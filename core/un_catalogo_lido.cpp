#include "core/un_catalogo_lido.h"

#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <functional>

namespace {

// Each read's rows, first columns trimmed.
void lerLinhas(qv::fb::Transaction& transaction, const QString& sql,
               const std::function<void(const qv::fb::Statement&)>& linha)
{
    qv::fb::Statement statement(transaction, sql);
    statement.open();
    while (statement.fetch()) linha(statement);
    statement.close();
}

QString texto(const qv::fb::Statement& statement, int coluna)
{
    return statement.field(coluna).asString().trimmed();
}

}  // namespace

std::shared_ptr<TCatalogoLido> TCatalogoLido::ler(qv::fb::Database& database)
{
    auto catalogo = std::make_shared<TCatalogoLido>();
    qv::fb::TransactionOptions leitura = qv::fb::TransactionOptions::snapshot();
    leitura.readOnly = true;
    qv::fb::Transaction transaction(database, leitura);
    transaction.start();
    lerLinhas(transaction,
              QStringLiteral("select r.RDB$RELATION_NAME, f.RDB$FIELD_NAME from RDB$RELATIONS r"
                             " left join RDB$RELATION_FIELDS f on f.RDB$RELATION_NAME = r.RDB$RELATION_NAME"
                             " where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0"),
              [&](const qv::fb::Statement& s) {
                  TTabela& tabela = catalogo->FTabelas[texto(s, 0)];
                  if (!s.field(1).isNull()) tabela.campos.insert(texto(s, 1));
              });
    lerLinhas(transaction,
              QStringLiteral("select RDB$CONSTRAINT_NAME, RDB$RELATION_NAME, RDB$CONSTRAINT_TYPE from RDB$RELATION_CONSTRAINTS"),
              [&](const qv::fb::Statement& s) {
                  catalogo->FRestricoes.insert(texto(s, 0));
                  if (texto(s, 2) == QLatin1String("PRIMARY KEY")) {
                      const auto tabela = catalogo->FTabelas.find(texto(s, 1));
                      if (tabela != catalogo->FTabelas.end()) tabela->second.chavePrimaria = true;
                  }
              });
    lerLinhas(transaction, QStringLiteral("select RDB$INDEX_NAME from RDB$INDICES"),
              [&](const qv::fb::Statement& s) { catalogo->FIndices.insert(texto(s, 0)); });
    lerLinhas(transaction, QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS"),
              [&](const qv::fb::Statement& s) { catalogo->FGeradores.insert(texto(s, 0)); });
    const auto versaoDB = catalogo->FTabelas.find(QStringLiteral("VERSAODB"));
    if (versaoDB != catalogo->FTabelas.end() && versaoDB->second.campos.contains(QStringLiteral("NU_VERSAODB"))) {
        QSet<QString> versoes;
        lerLinhas(transaction, QStringLiteral("select NU_VERSAODB from VERSAODB"),
                  [&](const qv::fb::Statement& s) { versoes.insert(texto(s, 0)); });
        catalogo->FVersoes = std::move(versoes);
    }
    transaction.commit();
    return catalogo;
}

bool TCatalogoLido::semTabelas(const QSet<QString>& exceto) const
{
    for (const auto& [nome, tabela] : FTabelas) {
        if (!exceto.contains(nome)) return false;
    }
    return true;
}

bool TCatalogoLido::temTabela(const QString& nome) const
{
    return FValido && FTabelas.contains(nome.toUpper());
}

bool TCatalogoLido::temCampo(const QString& tabela, const QString& campo) const
{
    if (!FValido) return false;
    const auto encontrada = FTabelas.find(tabela.toUpper());
    return encontrada != FTabelas.end() && encontrada->second.campos.contains(campo.toUpper());
}

bool TCatalogoLido::temChavePrimaria(const QString& tabela) const
{
    if (!FValido) return false;
    const auto encontrada = FTabelas.find(tabela.toUpper());
    return encontrada != FTabelas.end() && encontrada->second.chavePrimaria;
}

bool TCatalogoLido::temRestricao(const QString& nome) const
{
    return FValido && FRestricoes.contains(nome.toUpper());
}

bool TCatalogoLido::temIndice(const QString& nome) const
{
    return FValido && FIndices.contains(nome.toUpper());
}

bool TCatalogoLido::temGerador(const QString& nome) const
{
    return FValido && FGeradores.contains(nome.toUpper());
}

bool TCatalogoLido::temVersao(const QString& versao) const
{
    return FValido && FVersoes && FVersoes->contains(versao.trimmed());
}

void TCatalogoLido::anotarVersao(const QString& versao)
{
    if (FVersoes) FVersoes->insert(versao.trimmed());
}

bool TCatalogoLido::mudaEsquema(const QString& sql)
{
    const QString primeira = sql.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0).toUpper();
    static const QSet<QString> kDDL{QStringLiteral("CREATE"),  QStringLiteral("ALTER"),   QStringLiteral("DROP"),
                                    QStringLiteral("RECREATE"), QStringLiteral("SET"),     QStringLiteral("COMMENT"),
                                    QStringLiteral("GRANT"),   QStringLiteral("REVOKE"),  QStringLiteral("DECLARE"),
                                    QStringLiteral("EXECUTE")};
    return kDDL.contains(primeira);
}

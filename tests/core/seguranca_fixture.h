#pragma once
// A fresh database with the security tables as the version steps leave them (keys,
// references, the widened password column), the common situations and the four profiles,
// and a database helper on an attachment of its own. For the test programs that do not
// link the schema builders.

#include "core/un_dbfuncoesFIB.h"
#include "core/un_password_hash.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "tests/support/test_database.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>

namespace qv::test {

class SegurancaDatabase {
public:
    SegurancaDatabase()
        : m_helper([this](const QString& text) {
                       const std::lock_guard lock(m_mutex);
                       m_log.append(text);
                   },
                   [] { return QStringLiteral("100000000000000"); })
    {
        for (const QString& sql : ddl()) exec(sql);
        m_helper.setDatabase(std::shared_ptr<qv::fb::Database>(m_temp.attachAnother()));
    }

    TDBFuncoesFIB& db() { return m_helper; }

    void exec(const QString& sql, const TZTK_Conn::Params& params = {})
    {
        qv::fb::Transaction transaction(m_temp.database());
        qv::fb::Statement statement(transaction, sql);
        statement.setParams(params);
        statement.execute();
        transaction.commit();
    }

    qv::fb::Value scalar(const QString& sql, const TZTK_Conn::Params& params = {})
    {
        qv::fb::Transaction transaction(m_temp.database());
        qv::fb::Statement statement(transaction, sql);
        statement.setParams(params);
        statement.execute();
        return statement.eof() ? qv::fb::Value() : statement.field(0);
    }

    // A user row holding `deSenha` as stored, whatever its form.
    std::int64_t criarUsuario(const QString& login, const QString& deSenha, std::int64_t perfil,
                              std::int64_t situacao = 1)
    {
        const std::int64_t id =
            scalar(QStringLiteral("select gen_id(GEN_SEG_USUARIO_ID, 1) from RDB$DATABASE")).asInt64();
        exec(QStringLiteral("insert into SEG_USUARIO (ID, SEG_PERFIL_ID, NM_LOGIN, DE_SENHA, GEN_SITUACAO_ID)"
                            " values (:ID, :PERFIL, :LOGIN, :SENHA, :SITUACAO)"),
             {{QStringLiteral("ID"), id},
              {QStringLiteral("PERFIL"), perfil},
              {QStringLiteral("LOGIN"), login},
              {QStringLiteral("SENHA"), deSenha},
              {QStringLiteral("SITUACAO"), situacao}});
        return id;
    }

    QString senhaGuardada(std::int64_t usuario)
    {
        return scalar(QStringLiteral("select DE_SENHA from SEG_USUARIO where ID = :ID"),
                      {{QStringLiteral("ID"), usuario}})
            .asString();
    }

    void concederSistema(std::int64_t perfil, std::int64_t sistema)
    {
        exec(QStringLiteral("insert into SEG_PERFIL_SISTEMA (ID, SEG_PERFIL_ID, SEG_SISTEMA_ID)"
                            " values (gen_id(GEN_SEG_PERFIL_SISTEMA_ID, 1), :PERFIL, :SISTEMA)"),
             {{QStringLiteral("PERFIL"), perfil}, {QStringLiteral("SISTEMA"), sistema}});
    }

    QStringList takeLog()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_log, {});
    }

private:
    static QStringList ddl()
    {
        // %1 and %2: the character set and the collation of every text column.
        const QStringList tabelas{
            QStringLiteral("create table GEN_SITUACAO (ID bigint not null primary key, NM_SITUACAO varchar(50)%1%2)"),
            QStringLiteral("create table SEG_SISTEMA (ID bigint not null primary key,"
                           " NM_SISTEMA varchar(100)%1 not null%2, NM_SIGLA_SISTEMA varchar(100)%1 not null%2)"),
            QStringLiteral("create table SEG_TELA (ID bigint not null primary key,"
                           " SEG_SISTEMA_ID bigint not null references SEG_SISTEMA (ID),"
                           " NM_TELA varchar(100)%1 not null%2, NM_SIGLA_TELA varchar(100)%1 not null%2)"),
            QStringLiteral("create table SEG_TELA_GRUPO_FUNCAO (ID bigint not null primary key,"
                           " NM_GRUPO varchar(50)%1 not null%2, NM_SIGLA_GRUPO varchar(100)%1 not null%2)"),
            QStringLiteral("create table SEG_TELA_FUNCAO (ID bigint not null primary key,"
                           " SEG_TELA_ID bigint not null references SEG_TELA (ID),"
                           " NM_FUNCAO varchar(100)%1 not null%2, NM_SIGLA_FUNCAO varchar(100)%1 not null%2,"
                           " TX_DESCRICAO varchar(1000)%1%2,"
                           " SEG_TELA_GRUPO_FUNCAO_ID bigint not null references SEG_TELA_GRUPO_FUNCAO (ID))"),
            QStringLiteral("create table SEG_MENU (ID bigint not null primary key,"
                           " SEG_SISTEMA_ID bigint not null references SEG_SISTEMA (ID),"
                           " NM_MENU varchar(50)%1 not null%2, NM_SIGLA_MENU varchar(50)%1 not null%2)"),
            QStringLiteral("create table SEG_PERFIL (ID bigint not null primary key,"
                           " NM_PERFIL varchar(100)%1 not null%2,"
                           " GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID))"),
            QStringLiteral("create table SEG_PERFIL_SISTEMA (ID bigint not null primary key,"
                           " SEG_PERFIL_ID bigint not null references SEG_PERFIL (ID),"
                           " SEG_SISTEMA_ID bigint not null references SEG_SISTEMA (ID))"),
            QStringLiteral("create table SEG_PERFIL_TELA (ID bigint not null primary key,"
                           " SEG_PERFIL_ID bigint not null references SEG_PERFIL (ID),"
                           " SEG_TELA_ID bigint not null references SEG_TELA (ID))"),
            QStringLiteral("create table SEG_PERFIL_TELA_FUNCAO (ID bigint not null primary key,"
                           " SEG_PERFIL_ID bigint not null references SEG_PERFIL (ID),"
                           " SEG_TELA_FUNCAO_ID bigint not null references SEG_TELA_FUNCAO (ID),"
                           " GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID))"),
            QStringLiteral("create table SEG_USUARIO (ID bigint not null primary key,"
                           " SEG_PERFIL_ID bigint not null references SEG_PERFIL (ID),"
                           " NM_LOGIN varchar(100)%1 not null%2, DE_SENHA varchar(128)%1 not null%2,"
                           " GEN_SITUACAO_ID bigint not null references GEN_SITUACAO (ID))"),
        };
        QStringList sql;
        for (const QString& tabela : tabelas)
            sql.append(tabela.arg(QStringLiteral(" character set ISO8859_1"), QStringLiteral(" collate PT_BR")));
        for (const char* gen : {"GEN_SEG_PERFIL_ID", "GEN_SEG_PERFIL_SISTEMA_ID", "GEN_SEG_PERFIL_TELA_ID",
                                "GEN_SEG_PERFIL_TELA_FUNCAO_ID", "GEN_SEG_USUARIO_ID", "GEN_SEG_MENU_ID",
                                "GEN_SEG_TELA_ID", "GEN_SEG_TELA_FUNCAO_ID", "GEN_SEG_TELA_GRUPO_FUNCAO_ID"}) {
            sql.append(QStringLiteral("create generator ") + QLatin1String(gen));
        }
        int situacao = 0;
        for (const char* nome : {"ATIVO", "EXCLUIDO", "CANCELADO", "FECHADO", "BLOQUEADO", "LIBERADO"}) {
            sql.append(QStringLiteral("insert into GEN_SITUACAO (ID, NM_SITUACAO) values (%1, '%2')")
                           .arg(++situacao)
                           .arg(QLatin1String(nome)));
        }
        int perfil = 0;
        for (const char* nome : {"ADMINISTRADOR", "GERENTE", "SUPERVISOR", "OPERADOR"}) {
            sql.append(QStringLiteral("insert into SEG_PERFIL (ID, NM_PERFIL, GEN_SITUACAO_ID) values (%1, '%2', 1)")
                           .arg(++perfil)
                           .arg(QLatin1String(nome)));
        }
        sql.append(QStringLiteral("set generator GEN_SEG_PERFIL_ID to 4"));
        for (const char* sistema :
             {"1, 'Quadrivo - Caixa', 'QUADRIVO_E_CAIXA'", "2, 'Quadrivo - ADM', 'QUADRIVO_E_ADM'"}) {
            sql.append(QStringLiteral("insert into SEG_SISTEMA (ID, NM_SISTEMA, NM_SIGLA_SISTEMA) values (")
                       + QLatin1String(sistema) + QStringLiteral(")"));
        }
        return sql;
    }

    TempDatabase m_temp;
    std::mutex m_mutex;
    QStringList m_log;
    TDBFuncoesFIB m_helper;
};

}  // namespace qv::test

#pragma once
// A database with the whole schema for the registration screens, the security object with a
// user of the administrator profile logged in, the screens' environment over them and a
// scripted message presenter.

#include "backoffice/framework/cadastro_ambiente.h"
#include "core/un_QVFSegSistema.h"
#include "core/un_funcoes.h"
#include "core/un_parametro.h"
#include "core/un_password_hash.h"
#include "platform/ui/msgbox.h"
#include "tests/support/instalacao_teste.h"
#include "tests/support/schema_model.h"
#include "tests/support/textos_mostrados.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {

class CadastroTest : public ::testing::Test {
protected:
    CadastroTest()
    {
        banco().exec(QStringLiteral("insert into SEG_PERFIL_SISTEMA (ID, SEG_PERFIL_ID, SEG_SISTEMA_ID)"
                                    " values (gen_id(GEN_SEG_PERFIL_SISTEMA_ID, 1), 2, 1)"));
        logar(criarUsuario(QStringLiteral("admin.teste"), TQVFSecSistema::kPerfilAdministrador));
    }

    SchemaDatabase& banco() { return base.banco(); }

    std::int64_t criarUsuario(const QString& login, std::int64_t perfil)
    {
        const qint64 id = banco().scalar(QStringLiteral("select gen_id(GEN_SEG_USUARIO_ID, 1) from RDB$DATABASE"))->asInt64();
        banco().exec(QStringLiteral("insert into SEG_USUARIO (ID, SEG_PERFIL_ID, NM_LOGIN, DE_SENHA, GEN_SITUACAO_ID)"
                                    " values (%1, %2, '%3', '%4', 1)")
                         .arg(id)
                         .arg(perfil)
                         .arg(login, hashSenha(QStringLiteral("segredo"))));
        return id;
    }

    // The next value of that generator.
    std::int64_t gerar(const char* gerador)
    {
        return banco().scalar(QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(QLatin1String(gerador)))->asInt64();
    }

    // A general register and an operator register of the user, both open, the latter with no
    // opening balance.
    void abrirCaixas(std::int64_t usuario)
    {
        const std::int64_t geral = gerar("GEN_FIN_CAIXA_ID");
        banco().exec(QStringLiteral("insert into FIN_CAIXA (ID, SEG_USUARIO_ID_ABERTURA, DH_ABERTURA, GEN_SITUACAO_ID) "
                                    "values (%1, %2, current_timestamp, 1)").arg(geral).arg(usuario));
        banco().exec(QStringLiteral("insert into FIN_CAIXAOPERADOR (ID, FIN_CAIXA_ID, DH_ABERTURA, VL_ABERTURA, "
                                    "SEG_USUARIO_ID, GEN_SITUACAO_ID) values (%1, %2, current_timestamp, 0, %3, 1)")
                         .arg(gerar("GEN_FIN_CAIXAOPERADOR_ID")).arg(geral).arg(usuario));
    }

    // An active product on the second account; its ID.
    std::int64_t novoProduto(const char* nome)
    {
        const std::int64_t produto = gerar("GEN_FAT_PRODUTO_ID");
        banco().exec(QStringLiteral("insert into FAT_PRODUTO (ID, NM_PRODUTO, GEN_SITUACAO_ID, FIN_PLCONTA_ID) "
                                    "values (%1, '%2', 1, 2)").arg(produto).arg(QLatin1String(nome)));
        return produto;
    }

    // An active price table of that product, not an agreement's; its HANDLE25.
    QString novaTabelaPreco(const char* nome, std::int64_t produto)
    {
        const QString tabela = banco().db().getGenerator(QStringLiteral("VORAN_TABELAPRECO"));
        banco().exec(QStringLiteral("insert into VORAN_TABELAPRECO (HANDLE25, DE_TABELAPRECO, FL_STATUS, FL_CONVENIO, "
                                    "NU_CONVENIO, FAT_PRODUTO_ID, NU_VIASTICKETENTRADA, NU_VIASTICKETSAIDA) "
                                    "values ('%1', '%2', 0, 0, 0, %3, 1, 1)")
                         .arg(tabela, QLatin1String(nome)).arg(produto));
        return tabela;
    }

    void logar(std::int64_t usuario)
    {
        const QString login = banco().scalar(QStringLiteral("select NM_LOGIN from SEG_USUARIO where ID = %1").arg(usuario))->asString();
        seg.setSistemaID(1);
        ASSERT_TRUE(seg.login(login, QStringLiteral("segredo")));
        ASSERT_TRUE(seg.logado());
        idLogado = QString::number(usuario);
    }

    // Grants one function of a screen to a profile (situation "LIBERADO").
    void conceder(std::int64_t perfil, const QString& tela, const QString& funcao)
    {
        const std::int64_t idTela = seg.getIDTelaSistema(1, tela);
        seg.addFuncaoPerfil(perfil, seg.getIDFuncaoTela(idTela, funcao), TQVFSecSistema::kSituacaoLiberado);
    }

    QStringList textos() const { return textosMostrados(*presenter); }

    BancoComSchema base;
    TQVFSecSistema seg{banco().db()};
    QString idLogado;
    InstalacaoTeste instalacao{QStringLiteral("/base")};
    TParametros parametros{banco().db(), instalacao.funcoes()};
    TAmbienteCadastro ambiente{banco().db(), seg, QStringLiteral("Sistema para Gestão de Estacionamento"),
                               [this] { return idLogado; }, &parametros};
    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scoped{presenter};
};

}  // namespace qv::test

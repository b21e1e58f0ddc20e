#include "core/un_QVFSegSistema.h"
#include "core/un_password_hash.h"
#include "platform/fb/error.h"
#include "platform/ui/msgbox.h"
#include "tests/core/seguranca_fixture.h"
#include "tests/support/textos_mostrados.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using qv::test::SegurancaDatabase;
using qv::test::textosMostrados;

constexpr std::int64_t kCaixa = 1;
constexpr std::int64_t kADM = 2;
const QString kGrupoDeTeste =
    QStringLiteral("insert into SEG_TELA_GRUPO_FUNCAO (ID, NM_GRUPO, NM_SIGLA_GRUPO) values (1, 'Geral', 'GR_T')");
const QString kSemSistema = QStringLiteral("Usuário sem permissão de acesso ao sistema");

class SegurancaTest : public ::testing::Test {
protected:
    SegurancaTest()
    {
        base.concederSistema(TQVFSecSistema::kPerfilAdministrador, kCaixa);
        seg.setSistemaID(kCaixa);
    }

    SegurancaDatabase base;
    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scoped{presenter};
    TQVFSecSistema seg{base.db(), [this](const QString& t) { logLines.append(t); }};
    QStringList logLines;
};

TEST_F(SegurancaTest, LoginCases)
{
    const std::int64_t admin = base.criarUsuario(QStringLiteral("admin"), hashSenha(QStringLiteral("segredo")), 1);
    base.criarUsuario(QStringLiteral("excluido"), hashSenha(QStringLiteral("segredo")), 1, 2);
    base.criarUsuario(QStringLiteral("operador"), hashSenha(QStringLiteral("segredo")), 4);
    const std::int64_t antigo = base.criarUsuario(QStringLiteral("antigo"), QStringLiteral("velha"), 1);
    base.criarUsuario(QStringLiteral("semsenha"), QString(), 1);
    const std::int64_t maria = base.criarUsuario(QStringLiteral("Maria"), hashSenha(QStringLiteral("abc")), 1);

    struct Caso {
        const char* nome;
        QString usuario;
        QString senha;
        bool resposta;
        std::int64_t logadoComo;  // 0: nobody
        QString nomeLogado;
        bool avisoSemSistema;
    };
    const Caso casos[] = {
        {"senha certa", "admin", "segredo", true, admin, "admin", false},
        {"senha errada", "admin", "segred0", false, 0, "", false},
        {"senha de outro usuário", "admin", "velha", false, 0, "", false},
        {"senha com brancos em volta não é a senha", "admin", " segredo ", false, 0, "", false},
        {"usuário excluído (situação 2)", "excluido", "segredo", false, 0, "", false},
        {"perfil sem o sistema", "operador", "segredo", true, 0, "", true},
        {"senha antiga em claro", "antigo", "velha", true, antigo, "antigo", false},
        {"senha antiga, de novo, já protegida", "antigo", "velha", true, antigo, "antigo", false},
        {"usuário sem senha não entra com senha vazia", "semsenha", "", false, 0, "", false},
        {"login em outra caixa de letras", "MARIA", "abc", true, maria, "Maria", false},
        {"senha em outra caixa de letras", "Maria", "ABC", false, 0, "", false},
        {"usuário desconhecido", "ninguem", "segredo", false, 0, "", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        presenter->clear();
        EXPECT_EQ(seg.login(caso.usuario, caso.senha), caso.resposta);
        EXPECT_EQ(seg.logado(), caso.logadoComo != 0);
        EXPECT_EQ(seg.UsuarioID(), caso.logadoComo);
        EXPECT_EQ(seg.UsuarioNome(), caso.nomeLogado);
        EXPECT_EQ(seg.PerfilID(), caso.logadoComo != 0 ? 1 : 0);
        EXPECT_EQ(textosMostrados(*presenter), caso.avisoSemSistema ? QStringList{kSemSistema} : QStringList{});
    }
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join('\n').toStdString();
}

TEST_F(SegurancaTest, PlainPasswordIsStoredHashedOnlyAfterItVerified)
{
    const std::int64_t antigo = base.criarUsuario(QStringLiteral("antigo"), QStringLiteral("velha"), 1);
    const std::int64_t outro = base.criarUsuario(QStringLiteral("outro"), QStringLiteral("clara"), 4);

    EXPECT_FALSE(seg.login(QStringLiteral("antigo"), QStringLiteral("errada")));
    EXPECT_EQ(base.senhaGuardada(antigo), QStringLiteral("velha"));

    ASSERT_TRUE(seg.login(QStringLiteral("antigo"), QStringLiteral("velha")));
    const QString guardada = base.senhaGuardada(antigo);
    EXPECT_TRUE(ehSenhaHash(guardada));
    EXPECT_FALSE(guardada.contains(QStringLiteral("velha")));
    EXPECT_TRUE(senhaConfere(guardada, QStringLiteral("velha")));
    // The old clear text as such no longer opens the row: only the password does.
    EXPECT_FALSE(seg.login(QStringLiteral("antigo"), guardada));

    // A verified password is protected even when the profile lacks the system.
    EXPECT_TRUE(seg.login(QStringLiteral("outro"), QStringLiteral("clara")));
    EXPECT_FALSE(seg.logado());
    EXPECT_TRUE(ehSenhaHash(base.senhaGuardada(outro)));
}

TEST_F(SegurancaTest, FailedLoginLeavesNoRightsOfTheUserBefore)
{
    base.criarUsuario(QStringLiteral("admin"), hashSenha(QStringLiteral("segredo")), 1);
    seg.registarTela(kCaixa, QStringLiteral("Tela"), QStringLiteral("FRM_T"));
    base.exec(kGrupoDeTeste);
    seg.registarFuncao(kCaixa, QStringLiteral("FRM_T"), QStringLiteral("Incluir"), QStringLiteral("FN_T_NOVO"),
                       QStringLiteral("GR_T"), QString());

    ASSERT_TRUE(seg.login(QStringLiteral("admin"), QStringLiteral("segredo")));
    ASSERT_TRUE(seg.permiteFuncao(QStringLiteral("FRM_T"), QStringLiteral("FN_T_NOVO")));

    EXPECT_FALSE(seg.login(QStringLiteral("admin"), QStringLiteral("errada")));
    EXPECT_EQ(seg.PerfilID(), 0);
    EXPECT_FALSE(seg.permiteFuncao(QStringLiteral("FRM_T"), QStringLiteral("FN_T_NOVO")));

    ASSERT_TRUE(seg.login(QStringLiteral("admin"), QStringLiteral("segredo")));
    EXPECT_TRUE(seg.logoff());
    EXPECT_FALSE(seg.logado());
    EXPECT_EQ(seg.UsuarioNome(), QString());
    EXPECT_FALSE(seg.permiteFuncao(QStringLiteral("FRM_T"), QStringLiteral("FN_T_NOVO")));
}

TEST(SegurancaSemBanco, LoginWithoutDatabaseAnswersFalseAndRaisesNothing)
{
    QStringList log;
    TDBFuncoesFIB semBanco([](const QString&) {}, [] { return QString(); });
    TQVFSecSistema seg(semBanco, [&log](const QString& t) { log.append(t); });
    EXPECT_FALSE(seg.login(QStringLiteral("admin"), QStringLiteral("segredo")));
    EXPECT_FALSE(seg.logado());
    ASSERT_EQ(log.size(), 1);
    EXPECT_FALSE(log.front().contains(QStringLiteral("segredo")));
    // The rights operations raise instead.
    EXPECT_THROW(seg.getIDTelaSistema(1, QStringLiteral("FRM_T")), qv::fb::Error);
}

TEST_F(SegurancaTest, RightsOfTheLoggedProfile)
{
    base.exec(kGrupoDeTeste);
    seg.registarTela(kCaixa, QStringLiteral("Tela"), QStringLiteral("FRM_T"));
    seg.registarTela(kADM, QStringLiteral("Tela ADM"), QStringLiteral("FRM_SO_ADM"));
    for (const char* funcao : {"FN_T_NOVO", "FN_T_EXCLUIR"}) {
        seg.registarFuncao(kCaixa, QStringLiteral("FRM_T"), QStringLiteral("x"), QLatin1String(funcao),
                           QStringLiteral("GR_T"), QString());
    }
    seg.registarFuncao(kADM, QStringLiteral("FRM_SO_ADM"), QStringLiteral("x"), QStringLiteral("FN_SO_ADM_NOVO"),
                       QStringLiteral("GR_T"), QString());
    const std::int64_t tela = seg.getIDTelaSistema(kCaixa, QStringLiteral("FRM_T"));
    seg.atualizarSituacaoFuncaoPerfil(1, seg.getIDFuncaoTela(tela, QStringLiteral("FN_T_EXCLUIR")), 5);

    base.criarUsuario(QStringLiteral("admin"), hashSenha(QStringLiteral("segredo")), 1);
    ASSERT_TRUE(seg.login(QStringLiteral("admin"), QStringLiteral("segredo")));

    struct Caso {
        const char* nome;
        QString tela;
        QString funcao;
        bool permitido;
    };
    const Caso casos[] = {
        {"concedida (situação 6)", "FRM_T", "FN_T_NOVO", true},
        {"códigos com brancos em volta", "  FRM_T ", " FN_T_NOVO  ", true},
        {"recusada (situação 5)", "FRM_T", "FN_T_EXCLUIR", false},
        {"função desconhecida", "FRM_T", "FN_T_ALTERAR", false},
        {"tela desconhecida", "FRM_NADA", "FN_T_NOVO", false},
        {"tela só do outro sistema", "FRM_SO_ADM", "FN_SO_ADM_NOVO", false},
        {"códigos em branco", "", "", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(seg.permiteFuncao(caso.tela, caso.funcao), caso.permitido);
    }

    // Another profile that has the system but not the grants.
    base.concederSistema(4, kCaixa);
    base.criarUsuario(QStringLiteral("operador"), hashSenha(QStringLiteral("op")), 4);
    ASSERT_TRUE(seg.login(QStringLiteral("operador"), QStringLiteral("op")));
    ASSERT_TRUE(seg.logado());
    EXPECT_FALSE(seg.permiteFuncao(QStringLiteral("FRM_T"), QStringLiteral("FN_T_NOVO")));
}

TEST_F(SegurancaTest, RegistrationInsertsOnceWithItsGrant)
{
    base.exec(kGrupoDeTeste);
    for (int vez = 0; vez < 2; ++vez) {
        seg.registarTela(kCaixa, QStringLiteral("Tela"), QStringLiteral("FRM_T"));
        seg.registarFuncao(kCaixa, QStringLiteral("FRM_T"), QStringLiteral("Incluir"), QStringLiteral("FN_T_NOVO"),
                           QStringLiteral("GR_T"), QStringLiteral("Permite."));
        seg.registarMenu(kCaixa, QStringLiteral("Menu"), QStringLiteral("MN_T"), QStringLiteral("MN_PAI"));
    }
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from SEG_TELA")).asInt64(), 1);
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from SEG_PERFIL_TELA where SEG_PERFIL_ID = 1")).asInt64(), 1);
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from SEG_TELA_FUNCAO")).asInt64(), 1);
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from SEG_PERFIL_TELA_FUNCAO"
                                         " where SEG_PERFIL_ID = 1 and GEN_SITUACAO_ID = 6"))
                  .asInt64(),
              1);
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from SEG_MENU")).asInt64(), 1);

    // A function of an unknown screen is refused by the reference and nothing is left.
    EXPECT_THROW(seg.registarFuncao(kCaixa, QStringLiteral("FRM_NADA"), QStringLiteral("Incluir"),
                                    QStringLiteral("FN_NADA_NOVO"), QStringLiteral("GR_T"), QString()),
                 qv::fb::Error);
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from SEG_PERFIL_TELA_FUNCAO")).asInt64(), 1);

    // A system that cannot be inserted is logged, not raised, and leaves no grant behind.
    seg.registarSistema(kCaixa, QStringLiteral("Repetido"), QStringLiteral("OUTRA_SIGLA"));
    EXPECT_EQ(logLines.size(), 1);
    EXPECT_EQ(base.scalar(QStringLiteral("select count(*) from SEG_PERFIL_SISTEMA")).asInt64(), 1);
}

// Automatic login file ------------------------------------------------------------------------

TEST(LoginAutomaticoTest, ReadOnlyFromAPrivateFileWithBothKeys)
{
    struct Caso {
        const char* nome;
        QByteArray conteudo;  // nothing: no file
        mode_t modo;
        bool link;
        bool esperado;
        bool registrado;  // a refusal written to the log
    };
    const QByteArray completo = "[AUTOLOGIN]\r\nUSUARIO= caixa1 \r\nSENHA=s3nh@-longa\r\n";
    const Caso casos[] = {
        {"sem arquivo: desligado", QByteArray(), 0600, false, false, false},
        {"privado e completo", completo, 0600, false, true, false},
        {"somente leitura do dono", completo, 0400, false, true, false},
        {"legível pelo grupo", completo, 0640, false, false, true},
        {"legível por todos", completo, 0644, false, false, true},
        {"gravável por outros", completo, 0602, false, false, true},
        {"por um link simbólico", completo, 0600, true, false, false},
        {"sem senha", "[AUTOLOGIN]\nUSUARIO=caixa1\n", 0600, false, false, false},
        {"senha em branco", "[AUTOLOGIN]\nUSUARIO=caixa1\nSENHA=  \n", 0600, false, false, false},
        {"outra seção", "[USER]\nUSUARIO=caixa1\nSENHA=x\n", 0600, false, false, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        const QString destino = caso.link ? pasta.filePath(QStringLiteral("real.ini"))
                                          : pasta.filePath(TLoginAutomatico::kArquivo);
        if (!caso.conteudo.isNull()) {
            QFile arquivo(destino);
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
            arquivo.write(caso.conteudo);
            arquivo.close();
            ASSERT_EQ(::chmod(QFile::encodeName(destino).constData(), caso.modo), 0);
            if (caso.link) QFile::link(destino, pasta.filePath(TLoginAutomatico::kArquivo));
        }
        QStringList log;
        const auto par = TLoginAutomatico::ler(pasta.path(), [&log](const QString& t) { log.append(t); });
        ASSERT_EQ(par.has_value(), caso.esperado);
        if (par) {
            EXPECT_EQ(par->usuario, QStringLiteral("caixa1"));
            EXPECT_EQ(par->senha, QStringLiteral("s3nh@-longa"));
        }
        EXPECT_EQ(log.size(), caso.registrado ? 1 : 0);
        for (const QString& linha : log) EXPECT_FALSE(linha.contains(QStringLiteral("s3nh@")));
    }
}

}  // namespace

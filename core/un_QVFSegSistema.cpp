#include "core/un_QVFSegSistema.h"

#include "core/un_funcoes_helpers.h"
#include "core/un_password_hash.h"
#include "platform/error/error_text.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "platform/ini/ini_document.h"
#include "platform/ini/path_case.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

using Params = TZTK_Conn::Params;

const QString kSelUsuario = QStringLiteral(
    "select ID, SEG_PERFIL_ID, NM_LOGIN, DE_SENHA from SEG_USUARIO"
    " where NM_LOGIN = :NOME and GEN_SITUACAO_ID = :SITUACAO order by ID");
const QString kUpdSenha = QStringLiteral(
    "update SEG_USUARIO set DE_SENHA = :HASH where ID = :ID and DE_SENHA = :ANTIGA");

const QString kSelTela = QStringLiteral(
    "select ID from SEG_TELA where NM_SIGLA_TELA = :SIGLA and SEG_SISTEMA_ID = :SISTEMA order by ID");
const QString kSelFuncao = QStringLiteral(
    "select ID from SEG_TELA_FUNCAO where NM_SIGLA_FUNCAO = :SIGLA and SEG_TELA_ID = :TELA order by ID");
const QString kSelGrupo = QStringLiteral(
    "select ID from SEG_TELA_GRUPO_FUNCAO where NM_SIGLA_GRUPO = :SIGLA order by ID");
const QString kSelSistema = QStringLiteral("select ID from SEG_SISTEMA where NM_SIGLA_SISTEMA = :SIGLA");
const QString kSelMenu = QStringLiteral("select ID from SEG_MENU where NM_SIGLA_MENU = :SIGLA");

const QString kExisteSistemaPerfil = QStringLiteral(
    "select ID from SEG_PERFIL_SISTEMA where SEG_PERFIL_ID = :PERFIL and SEG_SISTEMA_ID = :SISTEMA");
const QString kExisteTelaPerfil = QStringLiteral(
    "select ID from SEG_PERFIL_TELA where SEG_PERFIL_ID = :PERFIL and SEG_TELA_ID = :TELA");
const QString kExisteFuncaoPerfil = QStringLiteral(
    "select ID from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = :PERFIL and SEG_TELA_FUNCAO_ID = :FUNCAO"
    " and GEN_SITUACAO_ID = :SITUACAO");

const QString kInsSistemaPerfil = QStringLiteral(
    "insert into SEG_PERFIL_SISTEMA (ID, SEG_SISTEMA_ID, SEG_PERFIL_ID)"
    " values (gen_id(GEN_SEG_PERFIL_SISTEMA_ID, 1), :SISTEMA, :PERFIL)");
const QString kInsTelaPerfil = QStringLiteral(
    "insert into SEG_PERFIL_TELA (ID, SEG_TELA_ID, SEG_PERFIL_ID)"
    " values (gen_id(GEN_SEG_PERFIL_TELA_ID, 1), :TELA, :PERFIL)");
const QString kInsFuncaoPerfil = QStringLiteral(
    "insert into SEG_PERFIL_TELA_FUNCAO (ID, SEG_TELA_FUNCAO_ID, SEG_PERFIL_ID, GEN_SITUACAO_ID)"
    " values (gen_id(GEN_SEG_PERFIL_TELA_FUNCAO_ID, 1), :FUNCAO, :PERFIL, :SITUACAO)");
const QString kUpdSituacaoFuncaoPerfil = QStringLiteral(
    "update SEG_PERFIL_TELA_FUNCAO set GEN_SITUACAO_ID = :SITUACAO"
    " where SEG_TELA_FUNCAO_ID = :FUNCAO and SEG_PERFIL_ID = :PERFIL");

const QString kInsSistema = QStringLiteral(
    "insert into SEG_SISTEMA (ID, NM_SISTEMA, NM_SIGLA_SISTEMA) values (:ID, :NOME, :SIGLA)");
const QString kInsTela = QStringLiteral(
    "insert into SEG_TELA (ID, SEG_SISTEMA_ID, NM_TELA, NM_SIGLA_TELA)"
    " values (gen_id(GEN_SEG_TELA_ID, 1), :SISTEMA, :NOME, :SIGLA) returning ID");
const QString kInsGrupo = QStringLiteral(
    "insert into SEG_TELA_GRUPO_FUNCAO (ID, NM_GRUPO, NM_SIGLA_GRUPO)"
    " values (gen_id(GEN_SEG_TELA_GRUPO_FUNCAO_ID, 1), :NOME, :SIGLA)");
const QString kInsFuncao = QStringLiteral(
    "insert into SEG_TELA_FUNCAO (ID, SEG_TELA_ID, NM_FUNCAO, NM_SIGLA_FUNCAO, SEG_TELA_GRUPO_FUNCAO_ID,"
    " TX_DESCRICAO) values (gen_id(GEN_SEG_TELA_FUNCAO_ID, 1), :TELA, :NOME, :SIGLA, :GRUPO, :DESCRICAO)"
    " returning ID");
const QString kInsMenu = QStringLiteral(
    "insert into SEG_MENU (ID, SEG_SISTEMA_ID, NM_MENU, NM_SIGLA_MENU)"
    " values (gen_id(GEN_SEG_MENU_ID, 1), :SISTEMA, :NOME, :SIGLA)");

const QString kMsgSemPermissao = QStringLiteral("Usuário sem permissão de acesso ao sistema");

// Runs one statement in the transaction; "returning ID" statements answer that ID.
std::int64_t executar(qv::fb::Transaction& transacao, const QString& sql, const Params& params)
{
    qv::fb::Statement statement(transacao, sql);
    statement.setParams(params);
    statement.execute();
    return statement.fieldIndex(QStringLiteral("ID")) >= 0 ? statement.fieldByName(QStringLiteral("ID")).asInt64()
                                                          : 0;
}

}  // namespace

TQVFSecSistema::TQVFSecSistema(TDBFuncoesFIB& db, TDBFuncoesFIB::LogFn addLog)
    : FDB(db), FAddLog(std::move(addLog))
{
}

// Login ---------------------------------------------------------------------------------------

bool TQVFSecSistema::login(const QString& prNome, const QString& prSenha)
{
    // The profile goes too, so that a failed login never leaves the rights of the one before.
    FUsuarioID = 0;
    FPerfilID = 0;
    FUsuarioNome.clear();
    bool existe = false;
    try {
        const std::optional<TUsuarioEncontrado> usuario = buscarUsuario(prNome, prSenha);
        if (!usuario) return false;
        existe = true;
        if (usuario->senhaEmClaro) guardarSenhaHash(*usuario, prSenha);
        if (!existeSistemaPerfil(usuario->perfilID, FSistemaID)) {
            TFuncoesHelpers::msgAvisoOK(kMsgSemPermissao);
            return true;
        }
        FUsuarioID = usuario->id;
        FUsuarioNome = usuario->nome;
        FPerfilID = usuario->perfilID;
    } catch (const std::exception& e) {
        log(QStringLiteral("Falha ao validar o usuário: ") + qv::errorText(e));
    }
    return existe;
}

std::optional<TQVFSecSistema::TUsuarioEncontrado> TQVFSecSistema::buscarUsuario(const QString& prNome,
                                                                                const QString& prSenha)
{
    // The server compares the login under the column's collation, as every text search does.
    auto usuarios = FDB.getNovoDataSetSelect(kSelUsuario);
    usuarios->setParam(QStringLiteral("NOME"), prNome);
    usuarios->setParam(QStringLiteral("SITUACAO"), kSituacaoAtivo);
    usuarios->open();
    for (usuarios->first(); !usuarios->eof(); usuarios->next()) {
        const QString guardada = usuarios->fieldByName(QStringLiteral("DE_SENHA")).asString();
        // A row without a password opens to nobody.
        if (guardada.isEmpty() || !senhaConfere(guardada, prSenha)) continue;
        return TUsuarioEncontrado{usuarios->fieldByName(QStringLiteral("ID")).asInt64(),
                                  usuarios->fieldByName(QStringLiteral("SEG_PERFIL_ID")).asInt64(),
                                  usuarios->fieldByName(QStringLiteral("NM_LOGIN")).asString(),
                                  !ehSenhaHash(guardada)};
    }
    return std::nullopt;
}

void TQVFSecSistema::guardarSenhaHash(const TUsuarioEncontrado& usuario, const QString& prSenha)
{
    // The login goes on when the row cannot be rewritten; the next login tries again.
    try {
        auto transacao = FDB.getNovaTransaction();
        executar(*transacao, kUpdSenha,
                 {{QStringLiteral("HASH"), hashSenha(prSenha)},
                  {QStringLiteral("ID"), usuario.id},
                  {QStringLiteral("ANTIGA"), prSenha}});
        transacao->commit();
    } catch (const std::exception& e) {
        log(QStringLiteral("Não foi possível proteger a senha do usuário ") + usuario.nome + QStringLiteral(": ")
            + qv::errorText(e));
    }
}

bool TQVFSecSistema::logoff()
{
    FUsuarioID = 0;
    FPerfilID = 0;
    FUsuarioNome.clear();
    return true;
}

// Rights --------------------------------------------------------------------------------------

std::int64_t TQVFSecSistema::lerID(const QString& sql, const Params& params)
{
    auto dataSet = FDB.getNovoDataSetSelect(sql);
    // Read-only read committed: started committed by the server, it writes nothing.
    qv::fb::TransactionOptions leitura = qv::fb::TransactionOptions::readCommitted();
    leitura.readOnly = true;
    dataSet->transaction().setOptions(leitura);
    dataSet->setParams(params);
    dataSet->open();
    if (dataSet->isEmpty()) return kNaoEncontrado;
    return dataSet->field(0).asInt64();
}

bool TQVFSecSistema::existeLinha(const QString& sql, const Params& params)
{
    return lerID(sql, params) != kNaoEncontrado;
}

std::int64_t TQVFSecSistema::getIDTelaSistema(std::int64_t prIDSistema, const QString& prSiglaTela)
{
    return lerID(kSelTela,
                 {{QStringLiteral("SIGLA"), prSiglaTela.trimmed()}, {QStringLiteral("SISTEMA"), prIDSistema}});
}

std::int64_t TQVFSecSistema::getIDFuncaoTela(std::int64_t prIDTela, const QString& prSiglaFuncao)
{
    return lerID(kSelFuncao, {{QStringLiteral("SIGLA"), prSiglaFuncao.trimmed()}, {QStringLiteral("TELA"), prIDTela}});
}

std::int64_t TQVFSecSistema::getIDGrupoFuncao(const QString& prSiglaGrupoFuncao)
{
    return lerID(kSelGrupo, {{QStringLiteral("SIGLA"), prSiglaGrupoFuncao.trimmed()}});
}

std::int64_t TQVFSecSistema::getIDSistema(const QString&) const
{
    return 0;
}

bool TQVFSecSistema::existeSistemaPerfil(std::int64_t prIDPerfil, std::int64_t prIDSistema)
{
    return existeLinha(kExisteSistemaPerfil,
                       {{QStringLiteral("PERFIL"), prIDPerfil}, {QStringLiteral("SISTEMA"), prIDSistema}});
}

bool TQVFSecSistema::existeTelaPerfil(std::int64_t prIDPerfil, std::int64_t prIDTela)
{
    return existeLinha(kExisteTelaPerfil, {{QStringLiteral("PERFIL"), prIDPerfil}, {QStringLiteral("TELA"), prIDTela}});
}

bool TQVFSecSistema::existeFuncaoPerfil(std::int64_t prIDPerfil, std::int64_t prIDFuncao)
{
    return existeLinha(kExisteFuncaoPerfil, {{QStringLiteral("PERFIL"), prIDPerfil},
                                             {QStringLiteral("FUNCAO"), prIDFuncao},
                                             {QStringLiteral("SITUACAO"), kSituacaoLiberado}});
}

bool TQVFSecSistema::permiteFuncao(const QString& prSiglaTela, const QString& prSiglaFuncao)
{
    if (!logado()) return false;
    const std::int64_t tela = getIDTelaSistema(FSistemaID, prSiglaTela);
    if (tela == kNaoEncontrado) return false;
    const std::int64_t funcao = getIDFuncaoTela(tela, prSiglaFuncao);
    return funcao != kNaoEncontrado && existeFuncaoPerfil(FPerfilID, funcao);
}

// Grants --------------------------------------------------------------------------------------

namespace {

void concederSistema(qv::fb::Transaction& t, std::int64_t perfil, std::int64_t sistema)
{
    executar(t, kInsSistemaPerfil, {{QStringLiteral("SISTEMA"), sistema}, {QStringLiteral("PERFIL"), perfil}});
}

void concederTela(qv::fb::Transaction& t, std::int64_t perfil, std::int64_t tela)
{
    executar(t, kInsTelaPerfil, {{QStringLiteral("TELA"), tela}, {QStringLiteral("PERFIL"), perfil}});
}

void concederFuncao(qv::fb::Transaction& t, std::int64_t perfil, std::int64_t funcao, std::int64_t situacao)
{
    executar(t, kInsFuncaoPerfil, {{QStringLiteral("FUNCAO"), funcao},
                                   {QStringLiteral("PERFIL"), perfil},
                                   {QStringLiteral("SITUACAO"), situacao}});
}

// One transaction for the work, committed when it ends without an error.
void emTransacao(TDBFuncoesFIB& db, const std::function<void(qv::fb::Transaction&)>& trabalho)
{
    auto transacao = db.getNovaTransaction();
    trabalho(*transacao);
    transacao->commit();
}

}  // namespace

bool TQVFSecSistema::addSistemaPerfil(std::int64_t prIDPerfil, std::int64_t prIDSistema)
{
    emTransacao(FDB, [&](qv::fb::Transaction& t) { concederSistema(t, prIDPerfil, prIDSistema); });
    return true;
}

bool TQVFSecSistema::addTelaPerfil(std::int64_t prIDPerfil, std::int64_t prIDTela)
{
    emTransacao(FDB, [&](qv::fb::Transaction& t) { concederTela(t, prIDPerfil, prIDTela); });
    return true;
}

bool TQVFSecSistema::addFuncaoPerfil(std::int64_t prIDPerfil, std::int64_t prIDFuncao, std::int64_t prIDSituacao)
{
    emTransacao(FDB, [&](qv::fb::Transaction& t) { concederFuncao(t, prIDPerfil, prIDFuncao, prIDSituacao); });
    return true;
}

bool TQVFSecSistema::atualizarSituacaoFuncaoPerfil(std::int64_t prIDPerfil, std::int64_t prIDFuncao,
                                                   std::int64_t prIDSituacao)
{
    emTransacao(FDB, [&](qv::fb::Transaction& t) {
        executar(t, kUpdSituacaoFuncaoPerfil, {{QStringLiteral("SITUACAO"), prIDSituacao},
                                               {QStringLiteral("FUNCAO"), prIDFuncao},
                                               {QStringLiteral("PERFIL"), prIDPerfil}});
    });
    return true;
}

// Profile editor ------------------------------------------------------------------------------

namespace {

const QString kSelPerfil = QStringLiteral("select ID from SEG_PERFIL where ID = :PERFIL");
const QString kSelLinkFuncao = QStringLiteral(
    "select ID from SEG_PERFIL_TELA_FUNCAO where SEG_PERFIL_ID = :PERFIL and SEG_TELA_FUNCAO_ID = :FUNCAO");
// Active users of an active profile that may log into the administration program and there
// view, search and change profiles.
const QString kSelAdministradores = QStringLiteral(
    "select count(*) from SEG_USUARIO u join SEG_PERFIL p on p.ID = u.SEG_PERFIL_ID"
    " where u.GEN_SITUACAO_ID = 1 and p.GEN_SITUACAO_ID = 1"
    " and exists (select 1 from SEG_PERFIL_SISTEMA ps where ps.SEG_PERFIL_ID = p.ID and ps.SEG_SISTEMA_ID = :SISTEMA)"
    " and (select count(distinct f.NM_SIGLA_FUNCAO) from SEG_PERFIL_TELA_FUNCAO pf"
    "      join SEG_TELA_FUNCAO f on f.ID = pf.SEG_TELA_FUNCAO_ID"
    "      join SEG_TELA t on t.ID = f.SEG_TELA_ID"
    "      where pf.SEG_PERFIL_ID = p.ID and pf.GEN_SITUACAO_ID = :LIBERADO and t.SEG_SISTEMA_ID = :SISTEMA"
    "      and t.NM_SIGLA_TELA = :TELA and f.NM_SIGLA_FUNCAO in (:VISUALIZAR, :PESQUISAR, :ALTERAR)) = 3");

}  // namespace

TQVFSecSistema::TResultadoPermissao TQVFSecSistema::gravarPermissaoFuncao(std::int64_t prIDPerfil,
                                                                          std::int64_t prIDSistema,
                                                                          std::int64_t prIDTela,
                                                                          std::int64_t prIDFuncao,
                                                                          std::int64_t prIDSituacao)
{
    if (!permiteFuncao(kTelaPerfil, QStringLiteral("FN_CAD_SEGPERFIL_ALTERAR"))) return TResultadoPermissao::SemDireito;
    if (prIDPerfil == FPerfilID) return TResultadoPermissao::PerfilProprio;
    auto transacao = FDB.getNovaTransaction();
    qv::fb::Transaction& t = *transacao;
    const Params perfil{{QStringLiteral("PERFIL"), prIDPerfil}};
    if (!qv::fb::firstRow(t, kSelPerfil, perfil)) return TResultadoPermissao::PerfilNaoGravado;
    if (!qv::fb::firstRow(t, kExisteSistemaPerfil, {{QStringLiteral("PERFIL"), prIDPerfil}, {QStringLiteral("SISTEMA"), prIDSistema}}))
        concederSistema(t, prIDPerfil, prIDSistema);
    if (!qv::fb::firstRow(t, kExisteTelaPerfil, {{QStringLiteral("PERFIL"), prIDPerfil}, {QStringLiteral("TELA"), prIDTela}}))
        concederTela(t, prIDPerfil, prIDTela);
    const Params funcao{{QStringLiteral("PERFIL"), prIDPerfil}, {QStringLiteral("FUNCAO"), prIDFuncao}};
    if (qv::fb::firstRow(t, kSelLinkFuncao, funcao)) {
        executar(t, kUpdSituacaoFuncaoPerfil, {{QStringLiteral("SITUACAO"), prIDSituacao},
                                               {QStringLiteral("FUNCAO"), prIDFuncao},
                                               {QStringLiteral("PERFIL"), prIDPerfil}});
    } else {
        concederFuncao(t, prIDPerfil, prIDFuncao, prIDSituacao);
    }
    const std::optional<qv::fb::Row> administradores =
        qv::fb::firstRow(t, kSelAdministradores, {{QStringLiteral("SISTEMA"), kSistemaAdministracao},
                                                {QStringLiteral("LIBERADO"), kSituacaoLiberado},
                                                {QStringLiteral("TELA"), kTelaPerfil},
                                                {QStringLiteral("VISUALIZAR"), QStringLiteral("FN_CAD_SEGPERFIL_VISUALIZAR")},
                                                {QStringLiteral("PESQUISAR"), QStringLiteral("FN_CAD_SEGPERFIL_PESQUISAR")},
                                                {QStringLiteral("ALTERAR"), QStringLiteral("FN_CAD_SEGPERFIL_ALTERAR")}});
    if (!administradores || (*administradores)[0].asInt64() == 0) return TResultadoPermissao::SemAdministrador;
    transacao->commit();
    return TResultadoPermissao::Gravada;
}

// Catalogue -----------------------------------------------------------------------------------
// A row and its grant go in one transaction: a row is never left behind without the grant
// that the next start would no longer make.

void TQVFSecSistema::registarSistema(std::int64_t prIDSistema, const QString& prNomeSistema,
                                     const QString& prSiglaSistema)
{
    try {
        if (existeLinha(kSelSistema, {{QStringLiteral("SIGLA"), prSiglaSistema}})) return;
        emTransacao(FDB, [&](qv::fb::Transaction& t) {
            executar(t, kInsSistema, {{QStringLiteral("ID"), prIDSistema},
                                      {QStringLiteral("NOME"), prNomeSistema},
                                      {QStringLiteral("SIGLA"), prSiglaSistema}});
            concederSistema(t, kPerfilAdministrador, prIDSistema);
        });
    } catch (const std::exception& e) {
        log(qv::errorText(e));
    }
}

void TQVFSecSistema::registarTela(std::int64_t prIDSistema, const QString& prNomeTela, const QString& prSiglaTela)
{
    if (getIDTelaSistema(prIDSistema, prSiglaTela) != kNaoEncontrado) return;
    emTransacao(FDB, [&](qv::fb::Transaction& t) {
        const std::int64_t tela = executar(t, kInsTela, {{QStringLiteral("SISTEMA"), prIDSistema},
                                                         {QStringLiteral("NOME"), prNomeTela},
                                                         {QStringLiteral("SIGLA"), prSiglaTela}});
        concederTela(t, kPerfilAdministrador, tela);
    });
}

void TQVFSecSistema::registarGrupoFuncao(const QString& prNomeGrupoFuncao, const QString& prSiglaGrupoFuncao)
{
    if (getIDGrupoFuncao(prSiglaGrupoFuncao) != kNaoEncontrado) return;
    emTransacao(FDB, [&](qv::fb::Transaction& t) {
        executar(t, kInsGrupo,
                 {{QStringLiteral("NOME"), prNomeGrupoFuncao}, {QStringLiteral("SIGLA"), prSiglaGrupoFuncao}});
    });
}

void TQVFSecSistema::registarFuncao(std::int64_t prIDSistema, const QString& prSiglaTela, const QString& prNomeFuncao,
                                    const QString& prSiglaFuncao, const QString& prSiglaGrupoFuncao,
                                    const QString& prDescricaoFuncao)
{
    const std::int64_t tela = getIDTelaSistema(prIDSistema, prSiglaTela);
    if (getIDFuncaoTela(tela, prSiglaFuncao) != kNaoEncontrado) return;
    const std::int64_t grupo = getIDGrupoFuncao(prSiglaGrupoFuncao);
    emTransacao(FDB, [&](qv::fb::Transaction& t) {
        const std::int64_t funcao = executar(t, kInsFuncao, {{QStringLiteral("TELA"), tela},
                                                             {QStringLiteral("NOME"), prNomeFuncao},
                                                             {QStringLiteral("SIGLA"), prSiglaFuncao},
                                                             {QStringLiteral("GRUPO"), grupo},
                                                             {QStringLiteral("DESCRICAO"), prDescricaoFuncao}});
        concederFuncao(t, kPerfilAdministrador, funcao, kSituacaoLiberado);
    });
}

void TQVFSecSistema::registarMenu(std::int64_t prIDSistema, const QString& prNomeMenu, const QString& prSiglaMenu,
                                  const QString&)
{
    if (existeLinha(kSelMenu, {{QStringLiteral("SIGLA"), prSiglaMenu}})) return;
    emTransacao(FDB, [&](qv::fb::Transaction& t) {
        executar(t, kInsMenu, {{QStringLiteral("SISTEMA"), prIDSistema},
                               {QStringLiteral("NOME"), prNomeMenu},
                               {QStringLiteral("SIGLA"), prSiglaMenu}});
    });
}

void TQVFSecSistema::log(const QString& texto) const
{
    if (!FAddLog) return;
    // Security answers must not depend on the log being writable.
    try {
        FAddLog(texto);
    } catch (...) {
    }
}

// Automatic login -----------------------------------------------------------------------------

std::optional<TLoginAutomatico> TLoginAutomatico::ler(const QString& pastaConf, const TDBFuncoesFIB::LogFn& addLog)
{
    const QString arquivo = qv::ini::resolvePathCase(pastaConf + QLatin1Char('/') + kArquivo);
    // Checked on the open handle, so that the file read is the file judged.
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    struct stat info {};
    const bool privado = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                         && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
    if (!privado) {
        if (addLog) {
            try {
                addLog(QStringLiteral("Login automático ignorado: o arquivo ") + arquivo
                       + QStringLiteral(" deve pertencer ao usuário do sistema e ter permissão 0600."));
            } catch (...) {
            }
        }
        return std::nullopt;
    }
    const qv::ini::IniDocument ini = qv::ini::IniDocument::parse(file.readAll());
    TLoginAutomatico par{ini.value(kSecao, kChaveUsuario).value_or(QString()).trimmed(),
                         ini.value(kSecao, kChaveSenha).value_or(QString()).trimmed()};
    if (par.usuario.isEmpty() || par.senha.isEmpty()) return std::nullopt;
    return par;
}

#pragma once
// Security of a window program: who is logged in, what that user's profile may do with the
// functions of a screen, the grants of profiles, and the registration of the catalogue of
// systems, screens, groups and functions with their grants to the owning profile.

#include "core/un_dbfuncoesFIB.h"

#include <QString>

#include <cstdint>
#include <optional>

class TQVFSecSistema {
public:
    // The profile that the catalogue grants everything it registers.
    static constexpr std::int64_t kPerfilAdministrador = 1;
    // Situations of a user and of a function grant (GEN_SITUACAO).
    static constexpr std::int64_t kSituacaoAtivo = 1;
    static constexpr std::int64_t kSituacaoLiberado = 6;
    // What an unknown screen, function or group looks up as.
    static constexpr std::int64_t kNaoEncontrado = -1;

    // All ids 0. `addLog` receives the database errors that the operations swallow; never
    // a password.
    explicit TQVFSecSistema(TDBFuncoesFIB& db, TDBFuncoesFIB::LogFn addLog = {});
    TQVFSecSistema(const TQVFSecSistema&) = delete;
    TQVFSecSistema& operator=(const TQVFSecSistema&) = delete;

    std::int64_t SistemaID() const { return FSistemaID; }
    void setSistemaID(std::int64_t value) { FSistemaID = value; }
    std::int64_t UsuarioID() const { return FUsuarioID; }
    std::int64_t PerfilID() const { return FPerfilID; }
    const QString& UsuarioNome() const { return FUsuarioNome; }

    // Answers whether an active user with that login and password exists; whether the user
    // is logged in afterwards is told by logado (a profile without this system is refused
    // with a message). A password still stored in the clear is stored hashed once it has
    // verified. Never raises: a database error answers what was found so far.
    bool login(const QString& prNome, const QString& prSenha);
    bool logado() const { return FUsuarioID > 0; }
    bool logoff();

    // Look-ups; codes are trimmed. Database errors are raised.
    std::int64_t getIDTelaSistema(std::int64_t prIDSistema, const QString& prSiglaTela);
    std::int64_t getIDFuncaoTela(std::int64_t prIDTela, const QString& prSiglaFuncao);
    std::int64_t getIDGrupoFuncao(const QString& prSiglaGrupoFuncao);
    // Systems are not looked up by code: always 0.
    std::int64_t getIDSistema(const QString& prSiglaSistema) const;
    bool existeSistemaPerfil(std::int64_t prIDPerfil, std::int64_t prIDSistema);
    bool existeTelaPerfil(std::int64_t prIDPerfil, std::int64_t prIDTela);
    // Only a grant in situation "LIBERADO" counts.
    bool existeFuncaoPerfil(std::int64_t prIDPerfil, std::int64_t prIDFuncao);
    // The screens' rights test: the logged profile's grant of the function of that screen
    // of this program's system. Unknown codes are never allowed.
    bool permiteFuncao(const QString& prSiglaTela, const QString& prSiglaFuncao);

    // Grants, each committed in a transaction of its own; errors are raised. Nothing checks
    // for an existing row: granting twice gives two rows.
    bool addSistemaPerfil(std::int64_t prIDPerfil, std::int64_t prIDSistema);
    bool addTelaPerfil(std::int64_t prIDPerfil, std::int64_t prIDTela);
    bool addFuncaoPerfil(std::int64_t prIDPerfil, std::int64_t prIDFuncao, std::int64_t prIDSituacao);
    bool atualizarSituacaoFuncaoPerfil(std::int64_t prIDPerfil, std::int64_t prIDFuncao, std::int64_t prIDSituacao);

    // The profile editor's save of one function's grant, answered as one of these.
    enum class TResultadoPermissao { Gravada, SemDireito, PerfilProprio, PerfilNaoGravado, SemAdministrador };
    // The administration program, where profiles are administered.
    static constexpr std::int64_t kSistemaAdministracao = 2;
    static inline const QString kTelaPerfil = QStringLiteral("FRM_CAD_SEGPERFIL");

    // Links the profile to the system and to the screen when it has no link yet, then sets
    // the situation of its link to the function (whatever situation that link had, so a
    // function keeps one row) or adds the link: all in one transaction. Refused, with nothing
    // written, unless the logged user may change profiles ("FN_CAD_SEGPERFIL_ALTERAR"), the
    // profile is stored, it is not the logged user's own, and afterwards some active user of
    // an active profile may still view, search and change profiles in the administration
    // program (checked inside the transaction). Database errors are raised, nothing written.
    TResultadoPermissao gravarPermissaoFuncao(std::int64_t prIDPerfil, std::int64_t prIDSistema, std::int64_t prIDTela,
                                              std::int64_t prIDFuncao, std::int64_t prIDSituacao);

    // Catalogue: each inserts its row only when missing, together with its grant to the
    // owning profile in the same transaction, so the catalogue can run at every start.
    // registarSistema logs and swallows its errors; the others raise them.
    void registarSistema(std::int64_t prIDSistema, const QString& prNomeSistema, const QString& prSiglaSistema);
    void registarTela(std::int64_t prIDSistema, const QString& prNomeTela, const QString& prSiglaTela);
    void registarGrupoFuncao(const QString& prNomeGrupoFuncao, const QString& prSiglaGrupoFuncao);
    void registarFuncao(std::int64_t prIDSistema, const QString& prSiglaTela, const QString& prNomeFuncao,
                        const QString& prSiglaFuncao, const QString& prSiglaGrupoFuncao,
                        const QString& prDescricaoFuncao);
    // The parent menu is not stored.
    void registarMenu(std::int64_t prIDSistema, const QString& prNomeMenu, const QString& prSiglaMenu,
                      const QString& prSiglaMenuPai);

private:
    struct TUsuarioEncontrado {
        std::int64_t id = 0;
        std::int64_t perfilID = 0;
        QString nome;
        bool senhaEmClaro = false;
    };

    std::optional<TUsuarioEncontrado> buscarUsuario(const QString& prNome, const QString& prSenha);
    void guardarSenhaHash(const TUsuarioEncontrado& usuario, const QString& prSenha);
    // First column of the first row of a select, or kNaoEncontrado.
    std::int64_t lerID(const QString& sql, const TZTK_Conn::Params& params);
    bool existeLinha(const QString& sql, const TZTK_Conn::Params& params);
    void log(const QString& texto) const;

    TDBFuncoesFIB& FDB;
    TDBFuncoesFIB::LogFn FAddLog;
    std::int64_t FSistemaID = 0;
    std::int64_t FUsuarioID = 0;
    std::int64_t FPerfilID = 0;
    QString FUsuarioNome;
};

// Automatic login: off unless the conf folder holds this file with both keys set, and the
// file is a regular file of the running user that nobody else may read or write.
struct TLoginAutomatico {
    static inline const QString kArquivo = QStringLiteral("autologin.ini");
    static inline const QString kSecao = QStringLiteral("AUTOLOGIN");
    static inline const QString kChaveUsuario = QStringLiteral("USUARIO");
    static inline const QString kChaveSenha = QStringLiteral("SENHA");

    QString usuario;
    QString senha;

    // The pair of the folder's file; nothing when the file is missing, incomplete or open to
    // others (that refusal is logged without the file's contents).
    static std::optional<TLoginAutomatico> ler(const QString& pastaConf,
                                               const TDBFuncoesFIB::LogFn& addLog = {});
};

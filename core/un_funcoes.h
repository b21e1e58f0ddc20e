#pragma once
// The installation's environment for the three programs: base folder, "CONFIG.INI" and the
// folders it names, the search path, the dialog texts, the text log, the installation's
// identity, the program version and file packing. Nothing is cached: every call reads the
// settings files again, so an edit takes effect at the next call.

#include "core/ZTK_FuncoesINI.h"
#include "core/un_funcoes_helpers.h"
#include "platform/registry/registry.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace qv {

// Who the program is; the lead fills it in main() from the application object.
struct AppIdentity {
    QString siglaEmpresa;   // company tag, "RQ57"
    QString siglaProjeto;   // project tag, "Quadrivo"
    QString programFolder;  // folder of the running program file
};

struct FileVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t release = 0;
    std::uint16_t build = 0;
};

// Exit code of a program stopped by an invalid identity in "CONFIG.INI".
inline constexpr int kExitInvalidIdentity = 2;

// Ends the process at once with the code, without running the destructors of objects that
// other threads may still be using. Settings and log writes are already on disk by then.
[[noreturn]] void endProgram(int exitCode);

// The folder a CONFIG.INI folder setting names, before case resolution: the value equal to
// its default (same case) lies under the base folder, any other value is taken as it stands.
QString folderOfSetting(const QString& baseFolder, const QString& value, const QString& defaultValue);

// The bytes of one log entry: "----", the time, "----", the text, "---", each line ended by
// CR LF (line breaks inside the text too), in Windows-1252.
QByteArray logEntryBytes(const QDateTime& when, const QString& text);

}  // namespace qv

class TFuncoes : public TFuncoesHelpers {
public:
    // Resolves the base folder, reads "CONFIG.INI" (reporting and creating it when missing)
    // and appends the library folder to PATH. Throws qv::ini::FileError when the settings
    // cannot be written.
    explicit TFuncoes(qv::AppIdentity identity);

    // Settings. The file operations behave as TZTK_FuncoesINI's, but a failed write raises.
    QString getINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                        const QString& prParam, const QString& prParamValue) const;
    void setINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                     const QString& prParam, const QString& prParamValue) const;
    void deleteINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                        const QString& prParam) const;
    QStringList getStringListOfArqINI(const QString& prNameArqINI, const QString& prGroupParam) const;
    void setStrinListToArqINI(const QString& prNameArqINI, const QString& prGroupParam,
                              const QStringList& prStringList) const;
    // The same read on "CONFIG.INI".
    QString getINIParam(const QString& prGroupParam, const QString& prParam,
                        const QString& prParamValue) const;
    static QString getINIFileName();
    // Blank value: prDefValue is written and answered. Registry errors raise qv::ini::FileError.
    static QString getRegParam(qv::registry::RootKey prRootKey, const QString& prKey,
                               const QString& prParam, const QString& prDefValue);
    static QString setRegParam(qv::registry::RootKey prRootKey, const QString& prKey,
                               const QString& prParam, const QString& prValue);

    // Folders: full paths ending with "/" unless told otherwise.
    QString getPathApplication() const;
    // "path.ini" beside the program, else the registry, else /opt/<company>/<project>;
    // no trailing "/".
    QString getRegFullPathBase() const;
    // The same for the company-wide folder /opt/<company>.
    QString getRegFullPathBaseTAVEK() const;
    QString getPathConfApplication() const;
    QString getFileNameConfApplication() const;
    QString getPathLogApplication() const;
    QString getPathImageApplication() const;
    QString getPathLibApplication() const;
    QString getPathApplicationTemp() const;
    QString getPathData() const;
    QString getPathUpDate() const;
    QString getPathUpDateSQL() const;
    QString getPathBackupApplication() const;
    QString getPathBin() const;
    QString getImageFileExt() const;
    QStringList getListBackupFile() const;
    // The program folder cut before its first "/BIN"; empty when it has none.
    QString getPathBase() const;
    QString getFullPathData() const;
    QString getFullPathBackupApplication() const;
    static QString getPathDataBase();
    static QString getNovoStringGUID();
    QString getNovoDirTemp() const;
    // Creates every missing level; the process's current folder is left alone.
    static bool createDir(const QString& prDir);
    // Deletes the folder that the path's folder part names, with its contents; refuses the
    // root and an empty name.
    static bool DeletaDir(const QString& prRootDir);
    // Folder ("/"-ended) of the file found last in a depth-first walk; empty when none.
    static QString findFilePath(const QString& prDir, const QString& prFileName);
    // Copies the matching files of sSource, and every file of its subfolders, into sDestination.
    static void CopyFiles(const QString& sSource, const QString& sDestination, const QString& sMask);
    static QStringList getDirList(const QString& Path);

    // Environment.
    void setVariaveisAmbiente() const;
    static void TraduzirMensagens();

    // Who the program is, as main() told it.
    const qv::AppIdentity& identidade() const { return m_identity; }

    // Identity. An invalid value shows its message and ends the program (endProgram).
    QString getIDGenerator() const;
    QString getIDEmpresa() const;
    QString getIDFilial() const;
    QString getIDUsuarioLogado() const;
    void setIDUsuarioLogado(const QString& prValue);
    QString getNomeUsuarioLogado() const;
    void setNomeUsuarioLogado(const QString& prValue);
    static QString getMsgContateSuporte();

    // Version compiled into the program.
    static qv::FileVersion GetFileVersion(const QString& prFileName);
    static QString getVersaoApplication();
    static int getNumVersaoMaior();
    static int getNumVersaoMenor();
    static int getNumVersaoRelease();
    static int getNumVersaoBuild();

    // Appends one entry to the text log; safe from any thread and beside other programs.
    // Throws qv::ini::FileError when the log cannot be written.
    void addLog(const QString& prLog) const;

    // Packed files: see un_funcoes.cpp for the layout. Both throw qv::ini::FileError;
    // unpacking refuses a stored name that is not a plain file name before writing anything.
    static void CompactarArquivos(const QStringList& prListArqCompact, const QString& prNomeArqCompact);
    static void DescompactarArquivo(const QString& prNomeArq, const QString& prPathDescompactar);

private:
    QString resolveBase(const QString& defaultBase, const QString& registryKey) const;
    QString settingFolder(const QString& section, const QString& key, const QString& defaultValue) const;
    QString checkedIdentity(const QString& key) const;

    qv::AppIdentity m_identity;
    TZTK_FuncoesINI m_ini{TZTK_FuncoesINI::WriteErrors::Raise};
    QString m_idUsuarioLogado;
    QString m_nomeUsuarioLogado;
};

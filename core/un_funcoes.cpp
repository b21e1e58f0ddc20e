#include "core/un_funcoes.h"

#include "platform/ini/file_io.h"
#include "platform/ini/path_case.h"
#include "platform/ini/win1252.h"
#include "platform/ui/dialog_texts.h"
#include "platform/ui/msgbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <zlib.h>

namespace qv {

void endProgram(int exitCode)
{
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

QString folderOfSetting(const QString& baseFolder, const QString& value, const QString& defaultValue)
{
    return value == defaultValue ? baseFolder + defaultValue : value;
}

QByteArray logEntryBytes(const QDateTime& when, const QString& text)
{
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    body.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    const QString entry = QStringLiteral("----\r\n%1\r\n----\r\n%2\r\n---\r\n")
                              .arg(when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")), body);
    return ini::encodeWindows1252(entry);
}

}  // namespace qv

namespace {

using qv::ini::FileError;

const QString kConfigFile = QStringLiteral("CONFIG.INI");
const QString kSectionUser = QStringLiteral("USER");

QString withSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

[[noreturn]] void failPack(const QString& message, const QString& file)
{
    throw FileError(message.arg(file).toStdString());
}

// Packed file, all numbers 32-bit little-endian: the count of entries, then per entry the
// name length in UTF-16 units, the name in UTF-16LE (no folder part), the content's length
// and one zlib stream of the content. The stream's own length is not stored: the reader
// inflates the content and goes on right after the stream's end.
struct PackedEntry {
    QString name;
    QByteArray content;
};

void putInt32(QByteArray& out, qint64 value)
{
    const auto v = static_cast<quint32>(static_cast<qint32>(value));
    for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

QByteArray deflateBest(const QByteArray& content)
{
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(content.constData()),
                             static_cast<uLong>(content.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK) throw FileError("Falha ao compactar os dados.");
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

class PackReader {
public:
    PackReader(const QByteArray& data, const QString& file) : m_data(data), m_file(file) {}

    std::vector<PackedEntry> entries()
    {
        const qint32 count = int32();
        if (count < 0) corrupt();
        std::vector<PackedEntry> list;
        for (qint32 i = 0; i < count; ++i) {
            PackedEntry entry;
            entry.name = name();
            const qint32 size = int32();
            if (size < 0) corrupt();
            entry.content = inflateExactly(size);
            list.push_back(std::move(entry));
        }
        return list;
    }

private:
    [[noreturn]] void corrupt() const
    {
        failPack(QStringLiteral("Arquivo compactado inválido: \"%1\"."), m_file);
    }

    qint32 int32()
    {
        if (m_data.size() - m_pos < 4) corrupt();
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) v |= quint32(quint8(m_data[m_pos + i])) << (8 * i);
        m_pos += 4;
        return static_cast<qint32>(v);
    }

    QString name()
    {
        const qint32 length = int32();
        if (length < 0 || (m_data.size() - m_pos) / 2 < length) corrupt();
        QString text(length, Qt::Uninitialized);
        for (qint32 i = 0; i < length; ++i) {
            const auto lo = quint8(m_data[m_pos + 2 * i]);
            const auto hi = quint8(m_data[m_pos + 2 * i + 1]);
            text[i] = QChar(char16_t(lo | (hi << 8)));
        }
        m_pos += 2 * qsizetype(length);
        return text;
    }

    // Grows the output as the stream yields it, so that a forged size allocates nothing.
    QByteArray inflateExactly(qint32 size)
    {
        z_stream zs{};
        if (inflateInit(&zs) != Z_OK) corrupt();
        QByteArray out;
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(m_data.constData() + m_pos));
        zs.avail_in = static_cast<uInt>(m_data.size() - m_pos);
        char chunk[65536];
        int rc = Z_OK;
        while (rc == Z_OK) {
            zs.next_out = reinterpret_cast<Bytef*>(chunk);
            zs.avail_out = sizeof chunk;
            rc = inflate(&zs, Z_NO_FLUSH);
            out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
            if (out.size() > size) break;
        }
        const auto consumed = qsizetype(zs.total_in);
        inflateEnd(&zs);
        if (rc != Z_STREAM_END || out.size() != size) corrupt();
        m_pos += consumed;
        return out;
    }

    const QByteArray& m_data;
    QString m_file;
    qsizetype m_pos = 0;
};

bool isPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
           && !name.contains(u'\\') && !name.contains(QChar(0));
}

// The walk of findFilePath: entries in the order the file system lists them; a match ends
// the folder's walk, and a later match (deeper or further on) replaces an earlier one.
void findIn(const QString& folder, const QString& wanted, QString& found)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isDir() && !info.isSymLink()) {
            findIn(info.filePath(), wanted, found);
        } else if (info.fileName().trimmed() == wanted) {
            found = withSlash(folder);
            return;
        }
    }
}

const qv::FileVersion& compiledVersion()
{
    static const qv::FileVersion version = [] {
        qv::FileVersion v;
        const QStringList parts = QStringLiteral(QV_VERSION).split(u'.');
        std::uint16_t* fields[] = {&v.major, &v.minor, &v.release, &v.build};
        for (qsizetype i = 0; i < parts.size() && i < 4; ++i) *fields[i] = parts[i].toUShort();
        return v;
    }();
    return version;
}

}  // namespace

TFuncoes::TFuncoes(qv::AppIdentity identity) : m_identity(std::move(identity))
{
    setVariaveisAmbiente();
}

// ---- settings --------------------------------------------------------------------------

QString TFuncoes::getINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                              const QString& prParam, const QString& prParamValue) const
{
    return m_ini.getINIParam(prNameArqINI, prGroupParam, prParam, prParamValue);
}

void TFuncoes::setINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                           const QString& prParam, const QString& prParamValue) const
{
    m_ini.setINIParam(prNameArqINI, prGroupParam, prParam, prParamValue);
}

void TFuncoes::deleteINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                              const QString& prParam) const
{
    m_ini.deleteINIParam(prNameArqINI, prGroupParam, prParam);
}

QStringList TFuncoes::getStringListOfArqINI(const QString& prNameArqINI, const QString& prGroupParam) const
{
    return m_ini.getStringListOfArqINI(prNameArqINI, prGroupParam);
}

void TFuncoes::setStrinListToArqINI(const QString& prNameArqINI, const QString& prGroupParam,
                                    const QStringList& prStringList) const
{
    m_ini.setStrinListToArqINI(prNameArqINI, prGroupParam, prStringList);
}

QString TFuncoes::getINIParam(const QString& prGroupParam, const QString& prParam,
                              const QString& prParamValue) const
{
    return m_ini.getINIParam(getFileNameConfApplication(), prGroupParam, prParam, prParamValue);
}

QString TFuncoes::getINIFileName()
{
    return kConfigFile;
}

QString TFuncoes::getRegParam(qv::registry::RootKey prRootKey, const QString& prKey,
                              const QString& prParam, const QString& prDefValue)
{
    const QString value = qv::registry::readString(prRootKey, prKey, prParam).value_or(QString());
    if (!value.trimmed().isEmpty()) return value;
    setRegParam(prRootKey, prKey, prParam, prDefValue);
    return prDefValue;
}

QString TFuncoes::setRegParam(qv::registry::RootKey prRootKey, const QString& prKey,
                              const QString& prParam, const QString& prValue)
{
    qv::registry::writeString(prRootKey, prKey, prParam, prValue);
    return {};
}

// ---- folders ---------------------------------------------------------------------------

QString TFuncoes::getPathApplication() const
{
    return withSlash(m_identity.programFolder);
}

QString TFuncoes::resolveBase(const QString& defaultBase, const QString& registryKey) const
{
    QString base;
    const QString pathIni = qv::ini::resolvePathCase(getPathApplication() + QStringLiteral("path.ini"));
    if (QFileInfo::exists(pathIni)) {
        try {
            base = getINIParam(pathIni, QStringLiteral("APLICATION"), QStringLiteral("FULLPATHTAVEK"),
                               defaultBase);
        } catch (const FileError&) {
            base.clear();  // a read-only path.ini still gives a base folder: the default
        }
    } else {
        try {
            base = getRegParam(qv::registry::RootKey::LocalMachine, registryKey, QStringLiteral("Path"),
                               defaultBase);
        } catch (const FileError&) {
            base.clear();
        }
    }
    if (base.trimmed().isEmpty()) base = defaultBase;
    if (base.size() > 1 && base.endsWith(u'/')) base.chop(1);
    return base;
}

QString TFuncoes::getRegFullPathBase() const
{
    const QString& company = m_identity.siglaEmpresa;
    const QString& project = m_identity.siglaProjeto;
    return resolveBase(QStringLiteral("/opt/%1/%2").arg(company, project),
                       QStringLiteral("\\SOFTWARE\\%1\\%2").arg(company, project));
}

QString TFuncoes::getRegFullPathBaseTAVEK() const
{
    const QString& company = m_identity.siglaEmpresa;
    return resolveBase(QStringLiteral("/opt/%1").arg(company), QStringLiteral("SOFTWARE\\%1").arg(company));
}

QString TFuncoes::getPathConfApplication() const
{
    const QString base = getRegFullPathBase();
    return withSlash(qv::ini::makeFolderCase(base + QStringLiteral("/CONF"), qv::ini::CreateLevels::All).path);
}

QString TFuncoes::getFileNameConfApplication() const
{
    const QString file = qv::ini::resolvePathCase(getPathConfApplication() + kConfigFile);
    if (!QFileInfo::exists(file)) {
        qv::ui::showMessage(qv::ui::MsgKind::Plain, qv::ui::MsgButtons::Ok,
                            QStringLiteral("Não foi localizado o arquivo de configuração do sistema!\n"
                                           "Será criado um arquivo com as configurações padrões do sistema.\n")
                                + getMsgContateSuporte());
        try {
            qv::ini::replaceFile(file, {});
        } catch (const FileError&) {
            // Reported by the write-back of the first key read from it.
        }
    }
    return file;
}

QString TFuncoes::settingFolder(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QString value = getINIParam(section, key, defaultValue);
    const QString folder = qv::folderOfSetting(getRegFullPathBase(), value, defaultValue);
    // One level only: a folder whose parent is missing is answered all the same.
    return withSlash(qv::ini::makeFolderCase(folder, qv::ini::CreateLevels::Last).path);
}

QString TFuncoes::getPathLogApplication() const
{
    return settingFolder(QStringLiteral("LOG"), QStringLiteral("NAMEPATHLOG"), QStringLiteral("/LOG"));
}

QString TFuncoes::getPathImageApplication() const
{
    return settingFolder(QStringLiteral("IMAGE"), QStringLiteral("NAMEPATHIMAGE"), QStringLiteral("/IMG"));
}

QString TFuncoes::getPathLibApplication() const
{
    return settingFolder(QStringLiteral("LIB"), QStringLiteral("NAMEPATHLIB"), QStringLiteral("/LIB"));
}

QString TFuncoes::getPathApplicationTemp() const
{
    return settingFolder(QStringLiteral("APPLICATION"), QStringLiteral("NAMEPATHTEMP"), QStringLiteral("/TEMP"));
}

QString TFuncoes::getPathData() const
{
    return settingFolder(QStringLiteral("DATA"), QStringLiteral("NAMEPATHDATA"), QStringLiteral("/DATA"));
}

QString TFuncoes::getPathUpDate() const
{
    return settingFolder(QStringLiteral("UPDATE"), QStringLiteral("NAMEPATHUPDATE"), QStringLiteral("/UPDATE"));
}

QString TFuncoes::getPathUpDateSQL() const
{
    return settingFolder(QStringLiteral("UPDATE"), QStringLiteral("NAMEPATHUPDATESQL"),
                         QStringLiteral("/UPDATE/SQL"));
}

QString TFuncoes::getPathBackupApplication() const
{
    return settingFolder(QStringLiteral("BACKUP"), QStringLiteral("NAMEPATHBACKUP"), QStringLiteral("/BACKUP"));
}

QString TFuncoes::getPathBin() const
{
    return settingFolder(QStringLiteral("BIN"), QStringLiteral("NAMEPATHBIN"), QStringLiteral("/BIN"));
}

QString TFuncoes::getImageFileExt() const
{
    return getINIParam(QStringLiteral("IMAGE"), QStringLiteral("NAMEEXTFLEIMAGE"), QStringLiteral(".JPG"));
}

QStringList TFuncoes::getListBackupFile() const
{
    const QString section = getINIParam(QStringLiteral("BACKUP"), QStringLiteral("BACKUPLISTFILE"),
                                        QStringLiteral("DEFBACKUPLISTFILE"));
    return getStringListOfArqINI(getFileNameConfApplication(), section);
}

QString TFuncoes::getPathBase() const
{
    const QString folder = getPathApplication();
    const qsizetype at = folder.indexOf(QStringLiteral("/BIN"), 0, Qt::CaseSensitive);
    return at < 0 ? QString() : folder.left(at);
}

QString TFuncoes::getFullPathData() const
{
    const QString value = getINIParam(QStringLiteral("DATA"), QStringLiteral("NAMEPATHDATA"), QStringLiteral("/DATA"));
    return withSlash(QFileInfo(qv::ini::resolvePathCase(value)).absoluteFilePath());
}

QString TFuncoes::getFullPathBackupApplication() const
{
    return withSlash(QFileInfo(getPathBackupApplication()).absoluteFilePath());
}

QString TFuncoes::getPathDataBase()
{
    return {};
}

QString TFuncoes::getNovoStringGUID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString TFuncoes::getNovoDirTemp() const
{
    const QString temp = getPathApplicationTemp();
    for (;;) {
        const QString folder = temp + getNovoStringGUID();
        if (QDir().mkdir(folder)) return withSlash(folder);
        if (!QFileInfo::exists(folder)) {
            throw FileError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(folder).toStdString());
        }
    }
}

bool TFuncoes::createDir(const QString& prDir)
{
    return qv::ini::makeFolderCase(prDir, qv::ini::CreateLevels::All).ok;
}

bool TFuncoes::DeletaDir(const QString& prRootDir)
{
    const qsizetype slash = prRootDir.lastIndexOf(u'/');
    const QString target = slash < 0 ? QString() : prRootDir.left(slash);
    if (target.trimmed().isEmpty()) return false;
    const QFileInfo info(target);
    if (!info.isDir() || info.canonicalFilePath() == u"/") return false;
    return QDir(target).removeRecursively();
}

QString TFuncoes::findFilePath(const QString& prDir, const QString& prFileName)
{
    QString found;
    findIn(prDir.trimmed(), prFileName.trimmed(), found);
    return found;
}

void TFuncoes::CopyFiles(const QString& sSource, const QString& sDestination, const QString& sMask)
{
    const QString source = withSlash(sSource);
    const QString destination = withSlash(sDestination);
    const QDir dir(source);
    for (const QString& name : dir.entryList({sMask}, QDir::Files | QDir::Hidden | QDir::System)) {
        const std::optional<QByteArray> bytes = qv::ini::readWholeFile(source + name);
        if (!bytes) throw FileError(QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(source + name).toStdString());
        qv::ini::replaceFile(destination + name, *bytes);
    }
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        CopyFiles(source + sub, destination, QStringLiteral("*"));
    }
}

QStringList TFuncoes::getDirList(const QString& Path)
{
    const QFileInfo pattern(Path);
    return QDir(pattern.path()).entryList({pattern.fileName()},
                                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// ---- environment -----------------------------------------------------------------------

void TFuncoes::setVariaveisAmbiente() const
{
    const QByteArray lib = QFile::encodeName(getPathLibApplication());
    const QByteArray current = qgetenv("PATH");
    // An empty entry would put the current folder on the search path.
    qputenv("PATH", current.isEmpty() ? lib : current + ':' + lib);
}

void TFuncoes::TraduzirMensagens()
{
    qv::ui::applyPortugueseDialogTexts();
}

// ---- identity --------------------------------------------------------------------------

QString TFuncoes::getIDGenerator() const
{
    const QString value = getINIParam(kSectionUser, QStringLiteral("IDGENERATOR"), QStringLiteral("100000000000000"));
    if (value.startsWith(u'0')) {
        qv::ui::showMessage(qv::ui::MsgKind::Plain, qv::ui::MsgButtons::Ok,
                            QStringLiteral("O ID Generator configurador não é valido. O Sistema será finalizado."));
        qv::endProgram(qv::kExitInvalidIdentity);
    }
    return value;
}

QString TFuncoes::checkedIdentity(const QString& key) const
{
    const QString value = getINIParam(kSectionUser, key, QStringLiteral("0000000000000000000000001"));
    if (value.trimmed().isEmpty()) {
        qv::ui::showMessage(qv::ui::MsgKind::Plain, qv::ui::MsgButtons::Ok,
                            QStringLiteral("Não foi configurado o código da filial no arquivo de parâmetros.\n"
                                           "A aplicação será finalizada. "));
        qv::endProgram(qv::kExitInvalidIdentity);
    }
    return value;
}

QString TFuncoes::getIDEmpresa() const
{
    return checkedIdentity(QStringLiteral("IDEMPRESA"));
}

QString TFuncoes::getIDFilial() const
{
    return checkedIdentity(QStringLiteral("IDFILIAL"));
}

QString TFuncoes::getIDUsuarioLogado() const
{
    const QString id = m_idUsuarioLogado.trimmed();
    return id.isEmpty() ? QStringLiteral("0000000000000000000000001") : id;
}

void TFuncoes::setIDUsuarioLogado(const QString& prValue)
{
    m_idUsuarioLogado = prValue;
}

QString TFuncoes::getNomeUsuarioLogado() const
{
    return m_nomeUsuarioLogado;
}

void TFuncoes::setNomeUsuarioLogado(const QString& prValue)
{
    m_nomeUsuarioLogado = prValue;
}

QString TFuncoes::getMsgContateSuporte()
{
    return QStringLiteral("Se o problema persistir, entre em contato com o suporte técnico da TAVEK Zarezarare.");
}

// ---- version ---------------------------------------------------------------------------

qv::FileVersion TFuncoes::GetFileVersion(const QString&)
{
    return compiledVersion();
}

QString TFuncoes::getVersaoApplication()
{
    const qv::FileVersion& v = compiledVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

int TFuncoes::getNumVersaoMaior() { return compiledVersion().major; }
int TFuncoes::getNumVersaoMenor() { return compiledVersion().minor; }
int TFuncoes::getNumVersaoRelease() { return compiledVersion().release; }
int TFuncoes::getNumVersaoBuild() { return compiledVersion().build; }

// ---- log -------------------------------------------------------------------------------

void TFuncoes::addLog(const QString& prLog) const
{
    const QString folder = getPathLogApplication();
    const QString name = getINIParam(QStringLiteral("LOG"), QStringLiteral("NAMEFILELOG"), QStringLiteral("LOG.TXT"));
    // The log tells addresses and errors: owner and group only.
    qv::ini::appendLines(qv::ini::resolvePathCase(folder + name),
                         qv::logEntryBytes(QDateTime::currentDateTime(), prLog), 0640);
}

// ---- packing ---------------------------------------------------------------------------

void TFuncoes::CompactarArquivos(const QStringList& prListArqCompact, const QString& prNomeArqCompact)
{
    QByteArray out;
    putInt32(out, prListArqCompact.size());
    for (const QString& path : prListArqCompact) {
        const std::optional<QByteArray> content = qv::ini::readWholeFile(path);
        if (!content || content->size() > std::numeric_limits<qint32>::max()) {
            failPack(QStringLiteral("Não foi possível ler o arquivo \"%1\"."), path);
        }
        const QString name = QFileInfo(path).fileName();
        putInt32(out, name.size());
        for (const QChar c : name) {
            out.append(static_cast<char>(c.unicode() & 0xFF));
            out.append(static_cast<char>(c.unicode() >> 8));
        }
        putInt32(out, content->size());
        out += deflateBest(*content);
    }
    qv::ini::replaceFile(prNomeArqCompact, out);
}

void TFuncoes::DescompactarArquivo(const QString& prNomeArq, const QString& prPathDescompactar)
{
    const std::optional<QByteArray> data = qv::ini::readWholeFile(prNomeArq);
    if (!data) failPack(QStringLiteral("Não foi possível ler o arquivo \"%1\"."), prNomeArq);
    // Everything is read and checked first: a bad entry leaves the target folder untouched.
    const std::vector<PackedEntry> entries = PackReader(*data, prNomeArq).entries();
    for (const PackedEntry& entry : entries) {
        if (!isPlainFileName(entry.name)) {
            failPack(QStringLiteral("Nome de arquivo inválido no arquivo compactado: \"%1\"."), entry.name);
        }
    }
    const QString folder = withSlash(qv::ini::resolvePathCase(prPathDescompactar));
    for (const PackedEntry& entry : entries) {
        qv::ini::replaceFile(qv::ini::resolvePathCase(folder + entry.name), entry.content);
    }
}

#include "core/ZTK_App.h"

#include "platform/ini/path_case.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
    return path;
}

}  // namespace

TZTK_App::TZTK_App(QString programFolder) : FProgramFolder(std::move(programFolder)) {}

QString TZTK_App::executableFolder()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return QDir::currentPath();
    return QString::fromStdString(exe.parent_path().string());
}

QString TZTK_App::programFolder() const
{
    return withoutTrailingSlash(FProgramFolder.isEmpty() ? executableFolder() : FProgramFolder);
}

QString TZTK_App::homeOf() const
{
    const QString program = programFolder();
    const QString home = QFileInfo(program).path();
    return home.isEmpty() ? QStringLiteral("/") : home;
}

QString TZTK_App::AppHome()
{
    if (FHomePath.isEmpty()) FHomePath = qv::ini::makeFolderCase(homeOf(), qv::ini::CreateLevels::All).path;
    return FHomePath;
}

QString TZTK_App::confPathPreview() const
{
    const QString home = qv::ini::resolvePathCase(homeOf());
    const QString joined = home.endsWith(u'/') ? home + QStringLiteral("conf") : home + QStringLiteral("/conf");
    return withoutTrailingSlash(qv::ini::resolvePathCase(joined));
}

QString TZTK_App::subFolder(const QString& sub)
{
    const QString home = AppHome();
    const QString joined = home.endsWith(u'/') ? home + sub : home + u'/' + sub;
    return withoutTrailingSlash(qv::ini::makeFolderCase(joined, qv::ini::CreateLevels::Last).path);
}

QString TZTK_App::AppPath()
{
    if (FAppPath.isEmpty()) FAppPath = subFolder(QStringLiteral("bin"));
    return FAppPath;
}

QString TZTK_App::AppConfPath()
{
    if (FAppConfPath.isEmpty()) FAppConfPath = subFolder(QStringLiteral("conf"));
    return FAppConfPath;
}

QString TZTK_App::AppLibPath()
{
    if (FAppLibPath.isEmpty()) FAppLibPath = subFolder(QStringLiteral("lib"));
    return FAppLibPath;
}

QString TZTK_App::AppImagePath()
{
    if (FAppConfPath.isEmpty()) FAppConfPath = subFolder(QStringLiteral("Image"));
    return FAppConfPath;
}

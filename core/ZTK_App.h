#pragma once
// What every program knows about itself: its system id and tags, and the folders of its
// installation around the program file (home, bin, conf, lib).

#include <QString>

#include <cstdint>

class TZTK_App {
public:
    // `programFolder`: the folder holding the program file; empty means the running
    // executable's own folder.
    explicit TZTK_App(QString programFolder = QString());
    virtual ~TZTK_App() = default;
    TZTK_App(const TZTK_App&) = delete;
    TZTK_App& operator=(const TZTK_App&) = delete;

    // The parent of the program file's folder, created when missing; no trailing "/".
    QString AppHome();
    QString AppPath();      // AppHome + "/bin"
    QString AppConfPath();  // AppHome + "/conf"
    QString AppLibPath();   // AppHome + "/lib"
    // Shares the conf folder's cache: once AppConfPath was asked, this is the conf folder.
    QString AppImagePath();

    const QString& SiglaEmpresa() const { return FSiglaEmpresa; }
    const QString& SiglaProjeto() const { return FSiglaProjeto; }
    std::uint16_t IDSistema() const { return FIDSistema; }
    const QString& NomeSistema() const { return FNomeSistema; }
    const QString& NomeLongoSistema() const { return FNomeLongoSistema; }
    const QString& DescricaoSistema() const { return FDescricaoSistema; }

    // The folder of the running executable.
    static QString executableFolder();
    // The program file's folder this object works from.
    QString programFolder() const;

protected:
    // The conf folder as AppConfPath will answer it, worked out without creating anything.
    QString confPathPreview() const;

    QString FProgramFolder;
    QString FHomePath;
    QString FAppPath;
    QString FAppConfPath;
    QString FAppLibPath;
    QString FSiglaProjeto;
    QString FSiglaEmpresa;
    std::uint16_t FIDSistema = 0;
    QString FNomeLongoSistema;
    QString FNomeSistema;
    QString FDescricaoSistema;

private:
    QString homeOf() const;
    // AppHome joined with `sub`, created when missing (case-insensitive lookup).
    QString subFolder(const QString& sub);
};

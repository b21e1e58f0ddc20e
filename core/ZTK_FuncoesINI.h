#pragma once
// Settings in INI files: a read of a missing or empty key writes the caller's default back,
// so that a first run leaves a complete file behind; lists are a counted run of numbered keys.

#include <QString>
#include <QStringList>

class TZTK_FuncoesINI {
public:
    // What a failed write does: the global helper swallows it, the utility class raises it.
    enum class WriteErrors { Swallow, Raise };

    explicit TZTK_FuncoesINI(WriteErrors onWriteError = WriteErrors::Swallow);

    // The value, or the default (written into the file) when the value read is empty.
    QString getINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                        const QString& prParam, const QString& prParamValue) const;
    // On disk before it returns. Throws qv::ini::FileError only with WriteErrors::Raise.
    void setINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                     const QString& prParam, const QString& prParamValue) const;
    void deleteINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                        const QString& prParam) const;

    // Key "CountParam" (default "-1", below 0 means no list), then keys "0".."n-1", each read
    // with an empty default. Throws std::invalid_argument when CountParam is no whole number.
    QStringList getStringListOfArqINI(const QString& prNameArqINI, const QString& prGroupParam) const;
    // Keys left over from a longer earlier list stay in the file.
    void setStrinListToArqINI(const QString& prNameArqINI, const QString& prGroupParam,
                              const QStringList& prStringList) const;

private:
    WriteErrors m_onWriteError;
};

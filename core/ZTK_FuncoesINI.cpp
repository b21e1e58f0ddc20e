#include "core/ZTK_FuncoesINI.h"

#include "platform/ini/file_io.h"
#include "platform/ini/ini_file.h"

#include <stdexcept>

namespace {

const QString kCountKey = QStringLiteral("CountParam");

}  // namespace

TZTK_FuncoesINI::TZTK_FuncoesINI(WriteErrors onWriteError) : m_onWriteError(onWriteError) {}

QString TZTK_FuncoesINI::getINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                                     const QString& prParam, const QString& prParamValue) const
{
    const QString value = qv::ini::readIniValue(prNameArqINI, prGroupParam, prParam).value_or(QString());
    if (!value.isEmpty()) return value;
    setINIParam(prNameArqINI, prGroupParam, prParam, prParamValue);
    return prParamValue;
}

void TZTK_FuncoesINI::setINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                                  const QString& prParam, const QString& prParamValue) const
{
    try {
        qv::ini::writeIniValue(prNameArqINI, prGroupParam, prParam, prParamValue);
    } catch (const qv::ini::FileError&) {
        if (m_onWriteError == WriteErrors::Raise) throw;
    }
}

void TZTK_FuncoesINI::deleteINIParam(const QString& prNameArqINI, const QString& prGroupParam,
                                     const QString& prParam) const
{
    try {
        qv::ini::removeIniValue(prNameArqINI, prGroupParam, prParam);
    } catch (const qv::ini::FileError&) {
        if (m_onWriteError == WriteErrors::Raise) throw;
    }
}

QStringList TZTK_FuncoesINI::getStringListOfArqINI(const QString& prNameArqINI,
                                                   const QString& prGroupParam) const
{
    const QString countText = getINIParam(prNameArqINI, prGroupParam, kCountKey, QStringLiteral("-1"));
    bool ok = false;
    const int count = countText.toInt(&ok);
    if (!ok) {
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(countText).toStdString());
    }
    QStringList list;
    for (int i = 0; i < count; ++i) {
        list.append(getINIParam(prNameArqINI, prGroupParam, QString::number(i), QString()));
    }
    return list;
}

void TZTK_FuncoesINI::setStrinListToArqINI(const QString& prNameArqINI, const QString& prGroupParam,
                                           const QStringList& prStringList) const
{
    setINIParam(prNameArqINI, prGroupParam, kCountKey, QString::number(prStringList.size()));
    for (qsizetype i = 0; i < prStringList.size(); ++i) {
        setINIParam(prNameArqINI, prGroupParam, QString::number(i), prStringList[i]);
    }
}

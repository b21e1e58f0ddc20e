#pragma once
// A throw-away installation for the utility class: <tmp>/base with the program in
// <tmp>/base/BIN, "path.ini" beside it pointing at the base, a private registry file, a
// scripted message presenter, and PATH restored afterwards.

#include "core/un_funcoes.h"
#include "platform/ini/file_io.h"
#include "platform/ui/msgbox.h"
#include "tests/platform/ini/qstring_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class InstallationTest : public ::testing::Test {
public:
    static void put(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    static QByteArray bytes(const QString& path)
    {
        return qv::ini::readWholeFile(path).value_or("<missing>");
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path();
        base = root + "/base";
        program = base + "/BIN";
        ASSERT_TRUE(QDir().mkpath(program));
        put(program + "/path.ini", "[APLICATION]\r\nFULLPATHTAVEK=" + base.toUtf8() + "\r\n");
        savedPath = qgetenv("PATH");
        qputenv("QUADRIVO_REGISTRY", QFile::encodeName(root + "/registry.ini"));
    }

    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qunsetenv("QUADRIVO_REGISTRY");
    }

    qv::AppIdentity identity() const { return {"RQ57", "Quadrivo", program}; }

    // CONFIG.INI present, so that building the utility object shows no message.
    void writeConfig(const QByteArray& text = {}) const
    {
        ASSERT_TRUE(QDir().mkpath(base + "/CONF"));
        put(base + "/CONF/CONFIG.INI", text);
    }

    QTemporaryDir tmp;
    QString root;
    QString base;
    QString program;
    QByteArray savedPath;
    std::shared_ptr<qv::ui::ScriptedPresenter> presenter = std::make_shared<qv::ui::ScriptedPresenter>();
    qv::ui::ScopedPresenter scopedPresenter{presenter};
};

#pragma once
// The window fixture of the registration-screen tests: the enabled top-bar buttons, counts and
// a list's choice by its text.

#include "tests/backoffice/cadastro_fixture.h"
#include "tests/support/widget_app.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv::test {

class TelasTest : public qv::test::CadastroTest {
protected:
    TelasTest() { qv::test::widgetApp(); }

    // Names of the top-bar operation buttons that are shown and enabled.
    static QStringList botoesAtivos(QWidget& janela)
    {
        QStringList nomes;
        for (const char* nome : {"btnPesquisar", "btnNovo", "btnAlterar", "btnExcluir", "btnSalvar", "btnCancelar", "btnSituacao"}) {
            auto* b = janela.findChild<QPushButton*>(QLatin1String(nome));
            if (b && b->isVisibleTo(&janela) && b->isEnabled()) nomes.append(QLatin1String(nome));
        }
        return nomes;
    }

    qint64 contar(const QString& sql) { return banco().count(sql); }

    // Chooses the list's item of that text; an empty text chooses nothing.
    static void escolher(QComboBox& lista, const QString& texto)
    {
        const int indice = texto.isEmpty() ? 0 : lista.findText(texto, Qt::MatchStartsWith);
        ASSERT_GE(indice, 0) << texto.toStdString();
        lista.setCurrentIndex(indice);
    }
};

}  // namespace qv::test

#pragma once
// The texts a scripted message presenter was asked to show, in order.

#include "platform/ui/msgbox.h"

#include <QStringList>

namespace qv::test {

inline QStringList textosMostrados(const qv::ui::ScriptedPresenter& presenter)
{
    QStringList lista;
    for (const auto& request : presenter.shown()) lista.append(request.text);
    return lista;
}

}  // namespace qv::test

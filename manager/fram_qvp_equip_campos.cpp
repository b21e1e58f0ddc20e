/*
 * Builds the named text boxes of the parameter frames; the parent widget owns them.
 */
#include "manager/fram_qvp_equip_campos.h"

#include <QLineEdit>

namespace qv::adm {

QLineEdit* campoTexto(const char* nome, const QString& inicial, QWidget* pai)
{
    auto* e = new QLineEdit(inicial, pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

}  // namespace qv::adm

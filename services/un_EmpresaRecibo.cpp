#include "services/un_EmpresaRecibo.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/dataset.h"
#include "platform/fb/transaction.h"
#include "services/un_LeituraCampo.h"

TEmpresaRecibo lerEmpresaRecibo(TDBFuncoesFIB& db, const QString& handle25)
{
    const auto ds = db.getNovoDataSetSelect(
        QStringLiteral("select e.*, uf.NM_SIGLA_UF from EMPRESA e left join UF uf on uf.HANDLE25 = e.FK_UF "
                       "where e.HANDLE25 = :HANDLE25"));
    ds->setParam(QStringLiteral("HANDLE25"), handle25);
    ds->open();
    TEmpresaRecibo e;
    if (!ds->isEmpty()) {
        const auto campo = [&ds](const char* nome) {
            const QString n = QLatin1String(nome);
            if (!ds->hasField(n)) return QString();
            return qv::textoCampo(ds->fieldByName(n));
        };
        e = {campo("NM_EMPRESA"), campo("NU_CNPJ"), campo("DE_LOGRADOURO"), campo("DE_BAIRRO"), campo("DE_CIDADE"),
             campo("NM_SIGLA_UF")};
    }
    ds->transaction().commit();
    return e;
}

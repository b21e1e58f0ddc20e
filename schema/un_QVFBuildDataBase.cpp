#include "schema/un_QVFBuildDataBase.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/dataset.h"
#include "schema/un_sessao_schema.h"
#include "schema/un_up_0_1_0.h"

namespace {

// VERSAODB has no ID column, so the helper's existence test cannot see it: the catalogue
// answers instead, which keeps a second start from logging a refused creation.
bool versaoDBExiste(TDBFuncoesFIB& db)
{
    if (const TCatalogoLido* catalogo = db.catalogo(); catalogo && catalogo->temTabela(QStringLiteral("VERSAODB"))) return true;
    const std::unique_ptr<qv::fb::DataSet> dataSet = db.getNovoDataSetSelectAberto(
        QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'VERSAODB'"), true);
    return dataSet && !dataSet->isEmpty();
}

}  // namespace

void TQVF_BuildDataBase::Build()
{
    const TTravaSchema trava(ctx());
    const TLoteEmUso lote(ctx());

    TDBFuncoesFIB& db = ctx().db;
    if (!versaoDBExiste(db)) {
        db.addTable(QStringLiteral("VERSAODB"), false, false);
        db.addField(QStringLiteral("VERSAODB"), QStringLiteral("NU_VERSAODB"), ftString, 10, true);
    }
    TUp_0_1_0(ctx()).execute();
}

void TQVF_BuildDataBase::BuildSeguranca() {}

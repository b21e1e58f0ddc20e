/*
 * Brings the database schema up to date when a program starts. construirBanco takes the schema
 * lock, reads the catalogue, runs the four builders in sequence and then calls
 * criarIndicesConsulta, with ctx.emLotes switched on for the run when the database is new. The
 * product builder walks kPassos, which yields one version step at a time, and ends with the
 * security catalogue. All of them work on the one TSchemaContext passed by reference.
 */
#include "schema/un_QVPBuildDataBase.h"

#include "schema/un_FINBuildDataBase.h"
#include "schema/un_QVFBuildDataBase.h"
#include "schema/un_catalogo_seguranca.h"
#include "schema/un_indices_consulta.h"
#include "schema/un_sessao_schema.h"
#include "schema/un_sessao_schema.h"
#include "schema/un_up_0_6_0.h"
#include "schema/un_up_0_7_5.h"
#include "schema/un_up_0_7_6.h"
#include "schema/un_up_0_7_7.h"
#include "schema/un_up_0_7_8.h"
#include "schema/un_up_0_8_0.h"
#include "schema/un_up_0_9_0.h"
#include "schema/un_up_0_9_5.h"
#include "schema/un_up_0_9_6.h"
#include "schema/un_up_0_9_7.h"
#include "schema/un_up_0_9_8.h"
#include "schema/un_up_0_9_8_2.h"
#include "schema/un_up_0_9_8_3.h"
#include "schema/un_up_0_9_8_5.h"
#include "schema/un_up_0_9_8_6.h"
#include "schema/un_up_1_1_0_0.h"
#include "schema/un_up_1_1_1_0.h"
#include "schema/un_up_1_1_2.h"
#include "schema/un_up_1_1_3.h"
#include "schema/un_up_1_1_5_0.h"
#include "schema/un_up_1_2_0_0.h"
#include "schema/un_up_1_2_0_1.h"
#include "schema/un_up_1_2_0_2.h"
#include "schema/un_up_1_2_0_3.h"
#include "schema/un_up_1_2_1_0.h"
#include "schema/un_up_1_2_2_0.h"
#include "schema/un_up_1_2_2_1.h"
#include "schema/un_up_1_2_4_0.h"
#include "schema/un_up_1_2_5_0.h"
#include "schema/un_up_1_2_6_0.h"
#include "schema/un_up_1_2_7_0.h"
#include "schema/un_up_1_2_7_3.h"
#include "schema/un_up_1_3_0_0.h"

#include <memory>
#include <vector>

namespace {

using TFabricaPasso = std::unique_ptr<TUpdate> (*)(TSchemaContext&);

// Each instantiation is a plain function with the signature of TFabricaPasso, so the table holds
// only pointers and no step object exists until Build calls its entry.
template <class TPasso>
std::unique_ptr<TUpdate> passo(TSchemaContext& ctx)
{
    return std::make_unique<TPasso>(ctx);
}

// ---- Version steps, in running order: one line per step ----------------------------------
const std::vector<TFabricaPasso> kPassos = {
    passo<TUp_0_6_0>,
    passo<TUp_0_7_5>,
    passo<TUp_0_7_6>,
    passo<TUp_0_7_7>,
    passo<TUp_0_7_8>,
    passo<TUp_0_8_0>,
    passo<TUp_0_9_0>,
    passo<TUp_0_9_5>,
    passo<TUp_0_9_6>,
    passo<TUp_0_9_7>,
    passo<TUp_0_9_8>,
    passo<TUp_0_9_8_2>,
    passo<TUp_0_9_8_3>,
    passo<TUp_0_9_8_5>,
    passo<TUp_0_9_8_6>,
    passo<TUp_1_1_0_0>,
    passo<TUp_1_1_1_0>,
    passo<TUp_1_1_2>,
    passo<TUp_1_1_3>,
    passo<TUp_1_1_5_0>,
    passo<TUp_1_2_0_0>,
    passo<TUp_1_2_0_1>,
    passo<TUp_1_2_0_2>,
    passo<TUp_1_2_0_3>,
    passo<TUp_1_2_1_0>,
    passo<TUp_1_2_2_0>,
    passo<TUp_1_2_2_1>,
    passo<TUp_1_2_4_0>,
    passo<TUp_1_2_5_0>,
    passo<TUp_1_2_6_0>,
    passo<TUp_1_2_7_0>,
    passo<TUp_1_2_7_3>,
    passo<TUp_1_3_0_0>,
};
// ---- End of the version steps ------------------------------------------------------------

}  // namespace

void TQVP_BuildDataBase::Build()
{
    const TTravaSchema trava(ctx());
    const TLoteEmUso lote(ctx());
    // A step is destroyed before the next one is made. If one throws, the later steps and
    // BuildSeguranca do not run.
    for (const TFabricaPasso criar : kPassos) criar(ctx())->execute();
    BuildSeguranca();
}

void TQVP_BuildDataBase::BuildSeguranca()
{
    registrarCatalogoSeguranca(ctx().db, ctx().addLog);
}

void construirBanco(TSchemaContext& ctx)
{
    const TTravaSchema trava(ctx);
    // Read once the lock is held, so that no other program changes the schema meanwhile.
    const TCatalogoEmUso catalogo(ctx);
    if (catalogo.bancoNovo() && ctx.progresso) ctx.progresso(QStringLiteral("Criando o banco de dados"));
    // Only this build of a new database goes in batches.
    const std::unique_ptr<bool, void (*)(bool*)> emLotes(&ctx.emLotes, [](bool* valor) { *valor = false; });
    // The guard above is already in place, so the flag returns to false even when a builder
    // throws, and does so before the catalogue and the lock are released.
    ctx.emLotes = catalogo.bancoNovo();
    TZTK_BuildDataBase(ctx).Build();
    TQVF_BuildDataBase(ctx).Build();
    TFIN_BuildDataBase(ctx).Build();
    TQVP_BuildDataBase(ctx).Build();
    criarIndicesConsulta(ctx);
}

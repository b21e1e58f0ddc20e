#include "schema/un_sessao_schema.h"

#include "core/un_dbfuncoesFIB.h"
#include "platform/fb/database.h"
#include "schema/un_update.h"

// TCatalogoEmUso ---------------------------------------------------------------------------

TCatalogoEmUso::TCatalogoEmUso(TSchemaContext& ctx) : FCtx(ctx)
{
    const std::shared_ptr<qv::fb::Database> database = ctx.db.getDatabase();
    if (!database || !database->isAttached()) return;
    try {
        FCatalogo = TCatalogoLido::ler(*database);
    } catch (const std::exception&) {
        return;  // the tests ask the server, as without it
    }
    FBancoNovo = FCatalogo->semTabelas({TTravaSchema::tabela()});
    ctx.db.setCatalogo(FCatalogo);
    ctx.conn.setCatalogo(FCatalogo);
}

TCatalogoEmUso::~TCatalogoEmUso()
{
    if (!FCatalogo) return;
    FCtx.db.setCatalogo(nullptr);
    FCtx.conn.setCatalogo(nullptr);
}

// TLoteEmUso -------------------------------------------------------------------------------

TLoteEmUso::TLoteEmUso(TSchemaContext& ctx) : FCtx(ctx), FAnterior(ctx.db.lote())
{
    if (!ctx.emLotes) return;
    const std::shared_ptr<qv::fb::Database> database = ctx.db.getDatabase();
    if (!database || !database->isAttached()) return;
    if (FAnterior) FAnterior->confirmar();
    TDBFuncoesFIB& db = ctx.db;
    FLote = std::make_unique<TLoteEsquema>(*database, [&db] {
        if (TCatalogoLido* catalogo = db.catalogo()) catalogo->invalidar();
    });
    ctx.db.setLote(FLote.get());
    ctx.conn.setLote(FLote.get());
}

TLoteEmUso::~TLoteEmUso()
{
    if (!FLote) return;
    FLote->confirmar();
    FCtx.db.setLote(FAnterior);
    FCtx.conn.setLote(FAnterior);
}

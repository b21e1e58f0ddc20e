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

#pragma once
// What a program's schema work holds for its duration: the catalogue read at its start.

#include "core/un_catalogo_lido.h"
#include "core/un_lote_esquema.h"

#include <memory>

struct TSchemaContext;

// Reads the catalogue and lends it to the database helper and the connection until the
// end of the scope. When it cannot be read, every test goes to the server as before.
class TCatalogoEmUso {
public:
    explicit TCatalogoEmUso(TSchemaContext& ctx);
    ~TCatalogoEmUso();
    TCatalogoEmUso(const TCatalogoEmUso&) = delete;
    TCatalogoEmUso& operator=(const TCatalogoEmUso&) = delete;

    // The database holds none of the application's tables yet.
    bool bancoNovo() const { return FBancoNovo; }

private:
    TSchemaContext& FCtx;
    std::shared_ptr<TCatalogoLido> FCatalogo;
    bool FBancoNovo = false;
};

// The batch of one builder or version step, lent to the database helper and the connection
// until the end of the scope and committed there. A batch lent before (an enclosing
// builder's) is committed first and lent again afterwards. Without an attachment, or when the
// context does not ask for batches, nothing is lent and every statement stands alone.
class TLoteEmUso {
public:
    explicit TLoteEmUso(TSchemaContext& ctx);
    ~TLoteEmUso();
    TLoteEmUso(const TLoteEmUso&) = delete;
    TLoteEmUso& operator=(const TLoteEmUso&) = delete;

private:
    TSchemaContext& FCtx;
    TLoteEsquema* FAnterior;
    std::unique_ptr<TLoteEsquema> FLote;
};

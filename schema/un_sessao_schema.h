#pragma once
// What a program's schema work holds for its duration: the catalogue read at its start.

#include "core/un_catalogo_lido.h"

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

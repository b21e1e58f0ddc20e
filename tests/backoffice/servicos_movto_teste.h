#pragma once
// The services the movement window prices and settles through, wired over a test database
// as the window programs wire them; every cash question is answered No.

#include "core/un_QVFSegSistema.h"
#include "services/un_BaixaSaida.h"
#include "services/un_FuncoesAcesso.h"
#include "services/un_FuncoesCaixa.h"
#include "services/un_FuncoesFaturamento.h"
#include "services/un_FuncoesFinanceiro.h"
#include "services/un_FuncoesVoran.h"
#include "services/un_MovtoManual.h"
#include "services/un_SaidaTerminal.h"
#include "tests/backoffice/caixa_sem_perguntas.h"

#include <cstdint>

namespace qv::test {

struct ServicosMovtoTeste {
    ServicosMovtoTeste(TDBFuncoesFIB& db, const TFuncoes& funcoes, const TParametros& parametros, TQVFSecSistema& seg,
                       std::int64_t usuario)
        : acesso(db, funcoes),
          voran(db, funcoes, parametros, acesso),
          financeiro(db, parametros, prompts, [usuario] { return usuario; }),
          faturamento(db),
          caixa(db, parametros, prompts),
          baixa(db, parametros, financeiro, faturamento, caixa, acesso, voran),
          consulta(db),
          manual(db, financeiro, acesso, voran, baixa,
                 [&seg](const QString& t, const QString& f) { return seg.permiteFuncao(t, f); }, usuario)
    {
    }

    CaixaSemPerguntas prompts;
    TFuncoesAcesso acesso;
    TQVP_FuncoesVORAN voran;
    TFuncoesFinanceiro financeiro;
    TFuncoesFaturamento faturamento;
    TFuncoesCaixa caixa;
    qv::terminal::TBaixaSaida baixa;
    qv::terminal::TConsultaSaida consulta;
    qv::voran::TMovtoManual manual;
};

}  // namespace qv::test

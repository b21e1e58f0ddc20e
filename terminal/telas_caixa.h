#pragma once
// The opening screen of an operator register and its note screen, as the launchers that the
// on-screen cash prompts (TCaixaPromptsJanela) run.

#include "backoffice/cash/fm_cad_CAIXA.h"
#include "services/un_CaixaOperador.h"
#include "terminal/caixa_prompts_janela.h"

#include <QDateTime>

#include <functional>

class TQVFSecSistema;

using NomeUsuarioFn = std::function<QString(std::int64_t codOperador)>;
using AgoraFn = std::function<QDateTime()>;

// The opening screen writes the new register into the general register `caixaGeral` answers,
// once the logged profile holds its right; the note screen and the silent note write through
// the same register functions.
TCaixaPromptsJanela::Telas telasCaixa(TDBFuncoesFIB& db, TQVFSecSistema& seguranca, TCaixaOperador::CaixaGeralFn caixaGeral,
                                      NomeUsuarioFn nomeUsuario, AgoraFn agora);

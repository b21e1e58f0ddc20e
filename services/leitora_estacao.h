#pragma once
// The station's card reader as CONFIG.INI section SMARTCARD asks for it: the one set-up of
// both window programs, whose main window owns the reader it answers.

#include <functional>
#include <memory>

#include <QString>

class TACSSMARTCARD;
class TFuncoes;
class TParametros;

using TCriarLeitora = std::function<std::unique_ptr<TACSSMARTCARD>()>;

// "Ocorreu algum erro ao carregar a leitora de cartão.\r" and the support sentence.
QString msgErroCarregarLeitora();

// When USASMARTCARD is true and SMARTCARDMODELO is "PUA310V0": the reader that `criar` makes
// (the PC/SC one when not given), with `ligar` run on it before it starts. Null otherwise.
// A reader that cannot be made or started is told to the user and answers null.
std::unique_ptr<TACSSMARTCARD> iniciarLeitoraEstacao(const TParametros& parametros, const TFuncoes& funcoes,
                                                     const TCriarLeitora& criar = {},
                                                     const std::function<void(TACSSMARTCARD&)>& ligar = {});

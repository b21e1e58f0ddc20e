/*
 * Sets up the receipt printer from the settings file and reads how many copies of the entry and
 * exit receipts to print. Model, columns, answer time and port are put on the printer first and
 * activation comes last, so a setting that fails to convert throws before the printer is
 * activated.
 */
#include "services/un_ConfigImpressora.h"

#include "core/un_conversao.h"
#include "core/un_funcoes.h"
#include "platform/escpos/impressora.h"
#include "platform/ini/path_case.h"

TConfigImpressora configurarImpressora(const TFuncoes& funcoes, qv::escpos::Impressora& impressora)
{
    TConfigImpressora c;
    c.modeloImpressora = funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("MODELNAME"), QString());
    c.nomeImpressora = funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("PRINTNAME"), QString());
    c.portaImpressora = funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("PORT"), QStringLiteral("COM1"));
    c.usaGavetaImpressora =
        qv::textToBoolean(funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("GAVETA"), QStringLiteral("FALSE")));
    // Without a model the printer object is left untouched and not activated, and the caller still
    // gets the values read so far.
    if (c.modeloImpressora.isEmpty()) return c;

    QString porta = c.portaImpressora;
    // An unknown model name is not an error: the printer keeps its current model and uses the
    // configured port.
    if (const auto modelo = qv::escpos::modeloPorNome(c.modeloImpressora)) {
        impressora.setModelo(*modelo);
        if (*modelo == qv::escpos::Modelo::Texto) {
            // For the text model a file path takes the place of the port, but only in the local
            // variable; the returned settings still carry the port as configured.
            const auto pasta = qv::ini::makeFolderCase(funcoes.getPathLogApplication(), qv::ini::CreateLevels::All);
            porta = pasta.path + (pasta.path.endsWith(u'/') ? QString() : QStringLiteral("/")) + QStringLiteral("log_impressora.txt");
        }
    }
    impressora.setColunas(
        qv::textToInteger(funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("COLUMNS"), QStringLiteral("48"))));
    // Starts from the printer's current limits so that only the answer time changes. STATUS true
    // restores the default wait, false sets it to zero.
    qv::escpos::LimitesTempo limites = impressora.limites();
    limites.resposta = qv::textToBoolean(funcoes.getINIParam(QStringLiteral("PRINT"), QStringLiteral("STATUS"), QStringLiteral("TRUE")))
                           ? qv::escpos::LimitesTempo{}.resposta
                           : std::chrono::milliseconds{0};
    impressora.setLimites(limites);
    impressora.setPorta(porta);
    impressora.ativar();
    return c;
}

QString msgErroAtivacaoImpressora()
{
    return QStringLiteral("Ocorreu algum erro durante a ativação da impressora.\r") + TFuncoes::getMsgContateSuporte();
}

int getQtdeViasReciboEntrada(const TFuncoes& funcoes)
{
    return qv::textToInteger(funcoes.getINIParam(QStringLiteral("USER"), QStringLiteral("QTDEVIASRECIBOENTRADA"), QStringLiteral("1")));
}

int getQtdeViasReciboSaida(const TFuncoes& funcoes)
{
    // Kept under a separate key from the entry count, so the two can differ. Text that is not a
    // whole number throws to the caller instead of falling back to one copy.
    return qv::textToInteger(funcoes.getINIParam(QStringLiteral("USER"), QStringLiteral("QTDEVIASRECIBOSAIDA"), QStringLiteral("1")));
}

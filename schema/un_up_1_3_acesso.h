#pragma once
// The access-control and equipment sub-steps of version 1.3 (1.3.1.3-1 to 1.3.8.5-3): forms
// and periods of credentialed persons, manufacturers, work modes and equipment models,
// the equipment's settings folded into its parameter text, situation columns of the access
// tables, the agreement receivables of past stays, the movement's snapshot columns, the
// indexes of the movement's searches and the revenue account of every hour band.
// Each sub-step has a guard and record of its own; TUp_1_3_0_0 runs them after its own.

#include "platform/fb/value.h"
#include "schema/un_update.h"

#include <QString>
#include <QStringList>

class TUp_1_3_acesso : public TUpdate {
public:
    using TUpdate::TUpdate;

    // Runs every sub-step not yet recorded, in order, up to the first one that stops before
    // its record; answers whether any of them ran.
    bool execute() override;

    // The step strings in running order.
    static const QStringList& versoes();

    // Gives ACS_SMARTCARD its GEN_SITUACAO_ID where missing and, while the old FL_STATUS
    // column is still there, carries each card's state into it (1, blocked, becomes 2;
    // anything else 1). Leaves FL_STATUS in place. A sub-step that drops FL_STATUS calls
    // this first, so that blocked cards stay blocked.
    static void levarSituacaoCartoes(TSchemaContext& ctx);

    // The columns of ACS_EQUIPAMENTO that 1.3.7.0_2 folds into TX_PARAMS.
    struct TEquipamentoAntigo {
        qv::fb::Value modoTrabalho;         // TP_MODOTRABALHO
        qv::fb::Value portaServico;         // NU_SRVPORTA
        qv::fb::Value ipEquipamento;        // NU_IPEQUIPAMENTO
        qv::fb::Value porta;                // NU_PORTA
        qv::fb::Value tipoLeitorAcesso;     // NU_TIPOLEITORACESSO
        qv::fb::Value leitoraAcesso;        // NU_LEITORAACESSO
        qv::fb::Value leitoraCredenciado;   // NU_LEITORACREDENCIADO
    };
    // The Henry 8X parameter text of an equipment, in the text form the parameter sets
    // read. Values are taken in column order; the first number that is null or no whole
    // number ends them there, and the parameters not reached keep their defaults.
    static QString paramsHenry8X(const TEquipamentoAntigo& equipamento);
};

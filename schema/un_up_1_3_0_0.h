#pragma once
// Version step 1.3.0.0: the financial tables move from text keys to ID keys, the parking
// movements, persons and contracts get their IDs and the billing module comes into being.
// Each sub-step has a guard and record of its own; the access-control sub-steps
// (TUp_1_3_acesso) run after these.

#include "schema/un_update.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TTransacaoMigracao;

// Day of the month on which a contract falls due and the date of its first billing.
struct TVencimento {
    int dia = 0;
    QDate data;
};

class TUp_1_3_0_0 : public TUpdate {
public:
    explicit TUp_1_3_0_0(TSchemaContext& ctx);

    // Runs, in order, every sub-step the database has not recorded. A sub-step whose data
    // migration stopped stays unrecorded, and the sub-steps after it wait for the next
    // start, since each builds on what the ones before it moved. Answers whether any ran.
    bool execute() override;

    // The step strings of this unit's own sub-steps, in running order.
    static const QStringList& versoes();

    // The first due date of an active contract that started on `inicio`, billed on `hoje`.
    static TVencimento primeiroVencimento(QDate inicio, QDate hoje);

    // The moment the first billing movements of the contracts are dated from; the
    // server's clock unless set.
    void setRelogio(std::function<QDateTime()> relogio) { FRelogio = std::move(relogio); }

private:
    struct TSubPasso {
        const char* versao;
        bool (TUp_1_3_0_0::*corpo)();
    };
    static const std::vector<TSubPasso>& subPassos();

    // One data migration of the running sub-step in a transaction of its own; false, with
    // the reason logged and nothing of it kept, when it stopped.
    bool migrarDados(const std::function<void(TTransacaoMigracao&)>& corpo);

    void reconectar();
    bool passoFinanceiro();
    bool passoMovimento();
    bool passoTabelasAntigas();
    bool passoPessoa();
    bool passoPessoaCredenciado();
    bool passoFaturamento();
    bool passoContratos();
    bool passoProdutoDoContrato();
    bool passoPrimeirosFaturamentos();
    bool passoGeradorContrato();
    bool passoGeradorFormaPgto();

    std::function<QDateTime()> FRelogio;
    QString FVersao;  // the sub-step running
};

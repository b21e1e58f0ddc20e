/*
 * Declares the entry form and the set of replaceable dialogs it calls. The form extends the base
 * editing steps, and its list buttons and settlement go through those dialogs, then reload the
 * entry. The lists share the record owned by the base form.
 */
#pragma once
// Hand-made receipts and expenses of the user's open operator register: the entry, its
// apportionments over the plan of accounts and its settlement by payment method.

#include "backoffice/framework/fm_FormBasicoEdicao3.h"
#include "backoffice/framework/listas_registro.h"
#include "services/payment_grid.h"

#include <functional>

class QTabWidget;
class QTableView;
class TRegistroLancamento;

// The dialogs the entry screen opens; absent ones are the real launchers.
struct TTelasLancamento {
    // For the three apportionment dialogs, true means something changed; the form's button
    // handlers then reread the entry.
    std::function<bool(TAmbienteCadastro&, const QString& prCodMovto)> novoRateio;
    std::function<bool(TAmbienteCadastro&, const QString& prCod)> alterarRateio;
    std::function<bool(TAmbienteCadastro&, const QString& prCod)> excluirRateio;
    // Returns the key of the chosen entry, empty when none was chosen.
    std::function<QString(TAmbienteCadastro&)> pesquisar;
    // Fills pagamentos with the payments for valorReceber; false leaves the entry unsettled.
    std::function<bool(TAmbienteCadastro&, qv::PaymentGrid& pagamentos, qv::Currency valorReceber)> baixar;
};

class Tfrm_cad_CAIXA_LANCAMENTO : public Tfrm_FormBasicoEdicao3 {
public:
    static inline const QString kMsgSemRateio = QStringLiteral("Lançamento sem rateio. Deseja cancelar a operação?");

    Tfrm_cad_CAIXA_LANCAMENTO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, TTelasLancamento telas = {},
                              QWidget* parent = nullptr);

    bool Novo() override;
    bool alterar() override;
    bool Gravar() override;
    bool Excluir() override;
    void Pesquisar() override;
    void atualizarBotoes() override;

    void novoRateio();
    void alterarRateio();
    void excluirRateio();
    void baixar();

protected:
    void depoisMudarRegistro() override;

private:
    TRegistroLancamento& lancamento();
    void recarregarRateios();
    bool semRateio();
    QString rateioSelecionado();
    void reler();

    TTelasLancamento FTelas;
    QTabWidget* cxPageControl;
    QTableView* grdRateio;
    QTableView* grdPagamento;
    QPushButton* btnBaixar;
    QPushButton* btnNovoRateio;
    QPushButton* btnExcluirRateio;
    // The base class is built before the members, so registro() can already be used in this
    // initializer.
    TListasRegistro FListas{registro()};
};

namespace fm_cad_CAIXA_LANCAMENTO {
bool execute(TAmbienteCadastro& ambiente);
}

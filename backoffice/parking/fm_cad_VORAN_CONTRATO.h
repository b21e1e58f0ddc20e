#pragma once
// The monthly-customer window: the contract with its credentialed person (form of control,
// validity, accesses), its vehicles, its cards (block and unblock) and its billing (generate,
// settle, delete), and "Definir nova validade". Docked in a panel of the terminal, modal in
// the administration program.

#include "backoffice/framework/listas_registro.h"
#include "backoffice/parking/fm_cad_CONTRATO.h"
#include "services/payment_grid.h"
#include "services/un_FuncoesFaturamento.h"

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QStackedWidget;
class QTableView;
class TRegistroContrato;

class Tfrm_cad_VORAN_CONTRATO : public Tfrm_cad_CONTRATO {
public:
    // Fills the grid for its amount; whether the operator confirmed.
    using PagamentoFn = std::function<bool(const std::vector<qv::PaymentMethod>&, qv::PaymentGrid&)>;

    Tfrm_cad_VORAN_CONTRATO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    bool GetSQL(const QString& prCod) override;
    bool Novo() override;
    bool Gravar() override;
    bool Cancelar() override;
    void Pesquisar() override;
    void atualizarBotoes() override;

    // The payment dialog; the real one unless a test sets another.
    void setPagamento(PagamentoFn pagamento) { FPagamento = std::move(pagamento); }

    // Operations of the tabs, on the grids' current rows.
    void novoVeiculo();
    void excluirVeiculo();
    void alterarVeiculo();
    void novoCartao();
    void excluirCartao();
    void bloquearCartao(bool bloquear);
    void gerarFaturamento();
    void baixarFaturamento();
    void excluirFaturamento();
    void definirNovaValidade();

    // The form of control shown: 0 none (hidden), else ACS_FCA_ID.
    int formaExibida() const;

protected:
    void depoisMudarRegistro() override;

private:
    TRegistroContrato& contrato();
    bool contratoCarregado() const;
    void recarregar(const QString& lista);
    void aplicarFormaControle();
    void mostrarSituacao();
    void atualizarBotoesListas();

    TFuncoesFaturamento FFaturamento;
    PagamentoFn FPagamento;
    QComboBox* cbxSituacao;
    QGroupBox* cxGrpFormaControle;
    QStackedWidget* cxPgFormaControle;
    QTabWidget* cxPgListas;
    TListasRegistro FListas{registro()};
    QPushButton* btnNovoVeiculo;
    QPushButton* btnExcluirVeiculo;
    QPushButton* btnNovoCartao;
    QPushButton* btnExcluirCartao;
    QPushButton* btnOpcoesCartao;
    QAction* actBloquearCartao;
    QAction* actDesbloquearCartao;
    QPushButton* btnGerarFaturamento;
    QPushButton* btnBaixarFaturamento;
    QPushButton* btnExcluirFaturamento;
    QAction* actDefinirValidade;
};

namespace fm_cad_VORAN_CONTRATO {
// Modal (administration program).
bool execute(TAmbienteCadastro& ambiente);
// Docked in the panel, which owns it; on the contract of that ID when it is above 0. A window
// already docked there is replaced.
Tfrm_cad_VORAN_CONTRATO* abrirEmPainel(const TAmbienteCadastro& ambiente, QWidget& painel, std::int64_t prCod = 0);
}  // namespace fm_cad_VORAN_CONTRATO

#pragma once
// Search of monthly-customer contracts by customer, driver, document, phone, district, plate
// or card, with the current contract's vehicles and cards below the grid and the rows painted
// by how near their validity is.

#include "backoffice/framework/fm_FormBasicoPesquisa.h"

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;

class Tfrm_pesq_CONTRATO : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_CONTRATO(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
    ~Tfrm_pesq_CONTRATO() override;

protected:
    TConsultaPesquisa getSQLPesquisa() override;
    void showEvent(QShowEvent* event) override;

private:
    // The typed value, or for "Cartão" at a station whose reader gives the number, the card read.
    QString valorPesquisa();
    void atualizarDetalhes();

    TAmbienteCadastro& FAmbiente;
    QComboBox* cbxChave;
    QLineEdit* edtValor;
    QTabWidget* cxPgDetalhes;
    std::unique_ptr<TExecutorPesquisa> FVeiculos;
    std::unique_ptr<TExecutorPesquisa> FCartoes;
    TDataSetTableModel* FModeloVeiculos;
    TDataSetTableModel* FModeloCartoes;
};

const TDescricaoPesquisa& pesquisaContrato();

namespace fm_pesq_CONTRATO {
// The chosen contract's ID as text; empty when none.
QString pesquisar(TAmbienteCadastro& ambiente);
}

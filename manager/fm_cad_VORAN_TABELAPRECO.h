#pragma once
// The price-table registration with its bands page, its search, and the hour-band window.

#include "backoffice/framework/dataset_table_model.h"
#include "backoffice/framework/fm_FormBasicoEdicao3.h"
#include "backoffice/framework/fm_FormBasicoPesquisa.h"
#include "manager/cadastro_tabelapreco.h"
#include "manager/contexto_menu_adm.h"

#include <optional>

class QCheckBox;
class QLabel;
class QTableView;
class QTabWidget;

namespace qv::adm {

class Tfrm_cad_VORAN_TABELAPRECO : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_cad_VORAN_TABELAPRECO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    void Pesquisar() override;
    // The band buttons; each needs a loaded table and reloads the list when done.
    bool adicionarFaixa();
    bool removerFaixa();
    bool alterarFaixa(int linha);

protected:
    void depoisMudarRegistro() override;

private:
    void recarregarFaixas();
    QString faixaNaLinha(int linha) const;
    void aoMarcarConvenio(bool marcado);

    TDataSetTableModel FModeloFaixas;
    std::optional<QString> FListaSemTabela;  // the table left out of "Tabela Novo Acesso"
    QTabWidget* pgcTabela;
    QTableView* grdFaixas;
    QCheckBox* chkConvenio;
    QWidget* edtNumConvenio;
    QWidget* lkpEntidade;
    QLabel* lblEntidade = nullptr;
    QLabel* lblNumConvenio = nullptr;
};

class Tfrm_pesq_VORAN_TABELAPRECO : public Tfrm_FormBasicoPesquisa {
public:
    explicit Tfrm_pesq_VORAN_TABELAPRECO(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
};

class Tfrm_cad_VORAN_TABPRECOHORARIO : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_cad_VORAN_TABPRECOHORARIO(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    bool novaFaixa(const QString& tabela);
    bool excluirFaixa(const QString& faixa);
    void atualizarBotoes() override;
    // F5: the band search under this screen, then the chosen band.
    void Pesquisar() override;

private:
    TRegistroFaixaHorario& faixa();
};

// Launchers.
void executarCadastroTabelaPreco(TContextoMenuAdm& contexto);
QString pesquisarTabelaPreco(TAmbienteCadastro& ambiente, QWidget* parent = nullptr);
bool novaFaixaHorario(TAmbienteCadastro& ambiente, const QString& tabela, QWidget* parent = nullptr);
bool alterarFaixaHorario(TAmbienteCadastro& ambiente, const QString& faixa, QWidget* parent = nullptr);
bool excluirFaixaHorario(TAmbienteCadastro& ambiente, const QString& faixa, QWidget* parent = nullptr);

}  // namespace qv::adm

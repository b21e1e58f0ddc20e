#pragma once
// The two windows of every lookup table: its registration, laid out from its description,
// and its search; the make's registration adds the list of its models.

#include "backoffice/framework/dataset_table_model.h"
#include "backoffice/framework/fm_FormBasicoEdicao3.h"
#include "backoffice/framework/fm_FormBasicoPesquisa.h"
#include "manager/cadastros_genericos.h"
#include "manager/contexto_menu_adm.h"

class QTableView;

namespace qv::adm {

class Tfrm_cad_generico : public Tfrm_FormBasicoEdicao3 {
public:
    // Without an engine, the member's own.
    Tfrm_cad_generico(TAmbienteCadastro& ambiente, TMembroGenerico membro, TTipoForm prTipoForm,
                      std::unique_ptr<TRegistroCadastro> prRegistro = nullptr, QWidget* parent = nullptr);

    TMembroGenerico membro() const { return FMembro; }
    // F5: the member's search, then the row it answers.
    void Pesquisar() override;

protected:
    QVBoxLayout* layoutPrincipal;

private:
    TMembroGenerico FMembro;
};

class Tfrm_pesq_generico : public Tfrm_FormBasicoPesquisa {
public:
    Tfrm_pesq_generico(TAmbienteCadastro& ambiente, TMembroGenerico membro, QWidget* parent = nullptr);
};

// A make and its models: new, delete and (double click) change a model of the loaded make.
class Tfrm_cad_marca : public Tfrm_cad_generico {
public:
    Tfrm_cad_marca(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    bool incluirModelo();
    bool excluirModelo();
    bool alterarModelo();
    QTableView& gradeModelos() { return *grdModelos; }

protected:
    void depoisMudarRegistro() override;

private:
    std::int64_t modeloAtual() const;
    void recarregarModelos();

    TDataSetTableModel FModelos;
    QTableView* grdModelos;
    QPushButton* btnIncluirModelo;
    QPushButton* btnExcluirModelo;
};

// Launchers. The registration in the normal kind, shown modally; the search answers the
// chosen key or empty.
void executarCadastroGenerico(TAmbienteCadastro& ambiente, TMembroGenerico membro, QWidget* parent = nullptr);
QString pesquisarGenerico(TAmbienteCadastro& ambiente, TMembroGenerico membro, QWidget* parent = nullptr);

// The model window's operations, each in the simple kind: a new model of a make, a change
// or a delete of a model. Whether it was done.
bool novoModelo(TAmbienteCadastro& ambiente, std::int64_t marca, QWidget* parent = nullptr);
bool alterarModelo(TAmbienteCadastro& ambiente, std::int64_t modelo, QWidget* parent = nullptr);
bool excluirModelo(TAmbienteCadastro& ambiente, std::int64_t modelo, QWidget* parent = nullptr);

// The payment methods' registration, with the greatest order of the active methods.
void executarCadastroFormaPagamento(TAmbienteCadastro& ambiente, TRegistroFormaPagamento::MaiorOrdemFn maiorOrdem,
                                    QWidget* parent = nullptr);

// A menu entry for a member.
template <TMembroGenerico M>
void lancarGenerico(TContextoMenuAdm& contexto)
{
    executarCadastroGenerico(contexto.ambiente, M, &contexto.janela);
}

}  // namespace qv::adm

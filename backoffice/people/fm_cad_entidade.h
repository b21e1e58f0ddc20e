#pragma once
// Registration of people (customers, suppliers, employees): document data, spouse, workplace
// or legal-person data with contacts, history notes, kinds, addresses, phones and e-mails.

#include "backoffice/framework/fm_FormBasicoEdicao3.h"
#include "backoffice/framework/listas_registro.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class TRegistroEntidade;

class Tfrm_cad_entidade : public Tfrm_FormBasicoEdicao3 {
public:
    Tfrm_cad_entidade(TAmbienteCadastro& ambiente, TTipoForm prTipoForm, QWidget* parent = nullptr);

    bool GetSQL(const QString& prCod) override;
    bool Novo() override;
    bool Gravar() override;
    void Pesquisar() override;
    bool execute() override;

    // Which page of "Geral" shows: true for the natural person's.
    bool paginaPessoaFisica() const;
    bool abaEnderecoVisivel() const;

    static inline const QString kMsgFotoInvalida = QStringLiteral("O arquivo escolhido não é uma imagem válida.");
    // The picture file "Carregar foto" loads; empty when none was chosen. A file dialog
    // unless set.
    void setEscolherArquivoFoto(std::function<QString()> escolher) { FEscolherArquivoFoto = std::move(escolher); }

protected:
    void depoisMudarRegistro() override;
    bool transferirCampos() override;

private:
    TRegistroEntidade& entidade();
    void aplicarRegraPagina();
    void aplicarRegraEndereco();
    void marcarTiposGravados();
    void aoClicarTipo();
    // Runs a dialog launcher on the current row of a list (or on the person) and reloads
    // the list after a true answer.
    void abrirDialogo(const QString& lista, bool (*lancador)(TAmbienteCadastro&, const QString&), bool daPessoa);
    void mostrarFoto();
    void carregarFoto();
    void limparFoto();

    QTabWidget* cxPageControl;
    QStackedWidget* cxPaginasGeral;
    QWidget* cxTabDadosPessoaFisica;
    QWidget* cxTabDadosPessoaJuridica;
    QWidget* cxTabEndereco;
    QCheckBox* cxCbxCliente;
    QCheckBox* cxCbxFornecedor;
    QCheckBox* cxCbxFuncionario;
    QLabel* cxImgFoto;
    QPushButton* btnCarregarFoto;
    QPushButton* btnLimparFoto;
    std::function<QString()> FEscolherArquivoFoto;
    QPlainTextEdit* edtTX_EVENTO;
    TListasRegistro FListas{registro()};
};

namespace fm_cad_entidade {
bool execute(TAmbienteCadastro& ambiente);
}

#pragma once
// The registration window: the top bar's operations over the record engine (F5 Pesquisar,
// F6 Gravar, F7 Excluir, F8 Cancelar, F10 Novo, F11 alterar), the field area bound to the
// engine, and the public entry points that the launchers run.

#include "backoffice/framework/cadastro_registro.h"
#include "backoffice/framework/campos_tela.h"
#include "backoffice/framework/fm_FormBasicoBotoes.h"

#include <memory>

class QPushButton;

class Tfrm_FormBasicoEdicao : public Tfrm_FormBasicoBotoes {
public:
    Tfrm_FormBasicoEdicao(TAmbienteCadastro& ambiente, std::unique_ptr<TRegistroCadastro> registro,
                          QWidget* parent = nullptr);
    ~Tfrm_FormBasicoEdicao() override;

    TRegistroCadastro& registro() { return *FRegistro; }
    TAmbienteCadastro& ambiente() { return FAmbiente; }
    TFormEdicaoState estado() const { return FRegistro->estado(); }
    const TCamposTela& campos() const { return FCampos; }

    virtual bool GetSQL(const QString& prCod);
    virtual bool Novo();
    bool NovoExibir(bool prExibir);
    virtual bool alterar();
    bool AlterarCod(const QString& prCod);
    bool AlterarExibir(const QString& prCod, bool prExibir);
    virtual bool Gravar();
    virtual bool Cancelar();
    virtual bool Excluir();
    bool ExcluirCod(const QString& prCod);
    virtual bool visualizar();
    bool VisualizarCod(const QString& prCod);
    // F5: the screen's search, then GetSQL of the key it returns. Nothing by default.
    virtual void Pesquisar() {}
    void atualizarBotoes() override;

    // Entry points of the launchers.
    virtual bool execute();
    bool _Novo() { return NovoExibir(true); }
    bool _Alterar(const QString& prCod) { return AlterarExibir(prCod, true); }
    bool _Excluir(const QString& prCod) { return ExcluirCod(prCod); }
    bool _Visualizar(const QString& prCod) { return VisualizarCod(prCod); }

    QString getMensagensErro() const { return FRegistro->getMensagensErro(); }
    QString getHandle25Selecionado() const { return FRegistro->chave(); }

protected:
    virtual void antesVisualizar() {}
    virtual void depoisVisualizar() {}
    // After every change of the row or its state: editors, buttons and screen rules.
    virtual void depoisMudarRegistro();
    // Editors → engine before saving; false when a value was refused (already told).
    virtual bool transferirCampos();
    // Puts the focus on the field a refused check named.
    void focarCampoComErro();
    // Whether typing into a field of a loaded row puts it into edit.
    virtual bool digitarIniciaEdicao() const { return true; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    TCamposTela FCampos;
    QWidget* pnlCampos;
    QPushButton* btnPesquisar;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;

private:
    // Typing into a field: the row into edit through alterar, asked once per row refused.
    bool digitarParaAlterar();

    TAmbienteCadastro& FAmbiente;
    std::unique_ptr<TRegistroCadastro> FRegistro;
    QString FEdicaoRecusada;  // key of the row whose edit by typing was refused
};
